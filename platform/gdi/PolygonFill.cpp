#include "platform/gdi/PolygonFill.h"

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

struct Edge {
    std::int64_t firstRow = 0;  // rows firstRow .. lastRow cross the edge
    std::int64_t lastRow = 0;
    double xAtTop = 0;
    double topY = 0;
    double slope = 0;  // dx per dy
    int winding = 0;
};

struct Crossing {
    double x = 0;
    int winding = 0;
};

std::vector<Edge> CollectEdges(std::span<const std::vector<PointF>> rings, const ClipBox& clip) {
    std::vector<Edge> edges;
    for (const auto& ring : rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const PointF p = ring[i];
            const PointF q = ring[(i + 1) % ring.size()];
            if (p.y == q.y) continue;
            const PointF& upper = p.y < q.y ? p : q;
            const PointF& lower = p.y < q.y ? q : p;
            Edge edge;
            // Rows whose centre line y satisfies upper.y <= y < lower.y.
            edge.firstRow = std::max<std::int64_t>(clip.top, std::int64_t(std::ceil(upper.y)));
            edge.lastRow =
                std::min<std::int64_t>(clip.bottom - 1, std::int64_t(std::ceil(lower.y)) - 1);
            if (edge.firstRow > edge.lastRow) continue;
            edge.topY = upper.y;
            edge.xAtTop = upper.x;
            edge.slope = (lower.x - upper.x) / (lower.y - upper.y);
            edge.winding = q.y > p.y ? 1 : -1;
            edges.push_back(edge);
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
    return edges;
}

void AddRun(double from, double to, std::int64_t row, const ClipBox& clip,
            std::vector<Span>& spans) {
    // Centres x with from <= x < to.
    const double x0 = std::max<double>(clip.left, std::ceil(from));
    const double x1 = std::min<double>(clip.right, std::ceil(to));
    if (x0 < x1) spans.push_back(Span{std::int32_t(row), std::int32_t(x0), std::int32_t(x1)});
}

}  // namespace

std::vector<Span> FillPolygons(std::span<const std::vector<PointF>> rings, int fillMode,
                               const ClipBox& clip) {
    std::vector<Span> spans;
    if (clip.IsEmpty()) return spans;
    const std::vector<Edge> edges = CollectEdges(rings, clip);
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    std::int64_t row = edges.empty() ? 0 : edges.front().firstRow;
    while (next < edges.size() || !active.empty()) {
        if (active.empty()) row = std::max(row, edges[next].firstRow);
        while (next < edges.size() && edges[next].firstRow <= row) active.push_back(&edges[next++]);
        std::erase_if(active, [row](const Edge* e) { return e->lastRow < row; });
        if (active.empty()) continue;

        crossings.clear();
        for (const Edge* e : active) {
            crossings.push_back(Crossing{e->xAtTop + (double(row) - e->topY) * e->slope, e->winding});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += fillMode == WINDING ? crossings[i].winding : 1;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding % 2) != 0;
            if (inside) AddRun(crossings[i].x, crossings[i + 1].x, row, clip, spans);
        }
        ++row;
    }
    NormalizeSpans(spans);
    return spans;
}

}  // namespace gdi
