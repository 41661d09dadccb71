/*
 * Flattens a chain of cubic Bezier spans into vertices whose kind tells straight ends from curve
 * points. Neighbouring spans share a point, so each span adds only what follows its start.
 */
#include "shell/settings/VertexList.h"

#include <cmath>

namespace shell {

namespace {

constexpr double kSamePointTolerance = 1e-6;

bool SamePoint(const Vertex& a, const Vertex& b) {
    return std::fabs(a.x - b.x) < kSamePointTolerance && std::fabs(a.y - b.y) < kSamePointTolerance;
}

// A span is straight when its control points sit on its ends, in either pairing.
bool SamePointPairs(const Vertex& p0, const Vertex& p1, const Vertex& p2, const Vertex& p3) {
    // In the crossed pairing, too, the curve never leaves the line between its ends.
    return (SamePoint(p0, p1) && SamePoint(p2, p3)) || (SamePoint(p0, p2) && SamePoint(p1, p3));
}

Vertex At(const Vertex& point, int16_t kind) { return Vertex{point.x, point.y, 0.0, kind}; }

}  // namespace

void BezierToVertexList(const VertexArray& controlPolygon, VertexArray& vertices) {
    if (&controlPolygon == &vertices) {
        // Clearing the output would empty the input when both are the same array, so the work is
        // done from a copy.
        const VertexArray source = controlPolygon;
        BezierToVertexList(source, vertices);
        return;
    }
    vertices.clear();
    if (controlPolygon.empty()) return;
    vertices.push_back(At(controlPolygon[0], 0));
    // Seven points give (7 - 1) / 3 = 2 spans, six points give 1. The empty case has returned
    // above, since 0 - 1 would wrap to a huge count.
    const size_t spans = (controlPolygon.size() - 1) / 3;
    for (size_t span = 0; span < spans; ++span) {
        const Vertex& p0 = controlPolygon[3 * span];
        const Vertex& p1 = controlPolygon[3 * span + 1];
        const Vertex& p2 = controlPolygon[3 * span + 2];
        const Vertex& p3 = controlPolygon[3 * span + 3];
        if (SamePointPairs(p0, p1, p2, p3)) {
            vertices.push_back(At(p3, 0));
        } else {
            vertices.push_back(At(p1, 1));
            vertices.push_back(At(p2, 1));
            vertices.push_back(At(p3, 1));
        }
    }
}

}  // namespace shell
