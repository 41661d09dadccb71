/*
 * Turns rings into horizontal runs with a scanline sweep. CollectEdges reduces the rings to edges
 * sorted by first row; Fill then walks the rows, keeps the edges that cross the current one in
 * active_, sorts their crossings and emits the runs between them that lie inside.
 */
#include "platform/gdi/PolygonFill.h"

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

void AddRun(double from, double to, std::int64_t row, const ClipBox& clip, std::vector<Span>& spans) {
    // Centres x with from <= x < to.
    const double x0 = std::max<double>(clip.left, std::ceil(from));
    // Rounding both ends up keeps the right end out: 2.5 to 5.0 gives x0 = 3 and x1 = 5, columns 3
    // and 4.
    const double x1 = std::min<double>(clip.right, std::ceil(to));
    if (x0 < x1) spans.push_back(Span{std::int32_t(row), std::int32_t(x0), std::int32_t(x1)});
}

}  // namespace

void PolygonFill::CollectEdges(std::span<const Ring> rings, const ClipBox& clip) {
    edges_.clear();
    for (const Ring& ring : rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const PointF p = ring[i];
            const PointF q = ring[(i + 1) % ring.size()];
            // A horizontal edge crosses no row, and its slope would divide by zero.
            if (p.y == q.y) continue;
            const PointF& upper = p.y < q.y ? p : q;
            const PointF& lower = p.y < q.y ? q : p;
            Edge edge;
            // Rows whose centre line y satisfies upper.y <= y < lower.y.
            edge.firstRow = std::max<std::int64_t>(clip.top, std::int64_t(std::ceil(upper.y)));
            // An edge from y = 0 to y = 10 gets rows 0 to 9; one going on from y = 10 starts at
            // row 10, so their common corner counts once.
            edge.lastRow = std::min<std::int64_t>(clip.bottom - 1, std::int64_t(std::ceil(lower.y)) - 1);
            if (edge.firstRow > edge.lastRow) continue;
            edge.topY = upper.y;
            edge.xAtTop = upper.x;
            edge.slope = (lower.x - upper.x) / (lower.y - upper.y);
            edge.winding = q.y > p.y ? 1 : -1;
            edges_.push_back(edge);
        }
    }
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
}

void PolygonFill::Fill(std::span<const Ring> rings, int fillMode, const ClipBox& clip, std::vector<Span>& spans) {
    spans.clear();
    if (clip.IsEmpty()) return;
    CollectEdges(rings, clip);
    // active_ points into edges_, which must not change until the sweep ends.
    active_.clear();
    std::size_t next = 0;
    std::int64_t row = edges_.empty() ? 0 : edges_.front().firstRow;
    while (next < edges_.size() || !active_.empty()) {
        // With nothing active, jumps over the empty rows to the next edge.
        if (active_.empty()) row = std::max(row, edges_[next].firstRow);
        while (next < edges_.size() && edges_[next].firstRow <= row) active_.push_back(&edges_[next++]);
        std::erase_if(active_, [row](const Edge* e) { return e->lastRow < row; });
        if (active_.empty()) continue;

        crossings_.clear();
        for (const Edge* e : active_) {
            // Worked out from the edge's true top, so edges cut off by the clip box start at the
            // right x and no rounding error builds up.
            crossings_.push_back(Crossing{e->xAtTop + (double(row) - e->topY) * e->slope, e->winding});
        }
        std::sort(crossings_.begin(), crossings_.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings_.size(); ++i) {
            // Crossings at 0, 2, 8 and 10 from two nested squares of the same direction count 1,
            // 2, 1 under WINDING and fill 0 to 10; ALTERNATE counts 1, 2, 3 and leaves out 2 to 8.
            winding += fillMode == WINDING ? crossings_[i].winding : 1;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding % 2) != 0;
            if (inside) AddRun(crossings_[i].x, crossings_[i + 1].x, row, clip, spans);
        }
        ++row;
    }
    NormalizeSpans(spans);
}

}  // namespace gdi
