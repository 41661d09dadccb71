#pragma once
// Vertex lists: the library's flat form of a path of straight segments and cubic Bezier spans, as
// the Illustrator and EPS readers keep their paths and the smooth-lines command works on them.
//
// In a list, a vertex of kind 0 ends a straight segment and the vertices of kind 1 come in threes
// after the vertex before them: two control points and the end of a cubic span (V, C1, C2, E1,
// C3, C4, E2, ...). The kind of the first vertex is not used. The functions here write 0 into
// every vertex's third coordinate.
//
// Failures raise the wrapper's error (CoreCalls.h) for the calling command's guard: a failing core
// call; a kind of curve without a cubic form (the text "没有处理的类型!" goes with the error for
// the host to show); a list of more than kMaxSampleCount vertices to read or make (E_INVALIDARG).
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "commands/base/geometry/GeometryTypes.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

// Walking from the end, removes one of each two neighbours that lie closer than tol in x and in
// y: the later one, except that the last point of the list always stays and its neighbour goes.
// One pass over the list, for vertices and any other records with an x and a y.
template <class Point>
void RemoveNearDuplicates(std::vector<Point>& points, double tol) {
    if (points.size() < 2) return;
    // The kept points gather at the back of the list, from `kept` on, in place: the walk reads
    // each point before anything is written over it.
    size_t kept = points.size() - 1;
    for (size_t k = kept; k-- > 0;) {
        const Point p = points[k];
        const bool near = std::fabs(p.x - points[kept].x) < tol && std::fabs(p.y - points[kept].y) < tol;
        if (!near)
            points[--kept] = p;
        else if (kept < points.size() - 1)
            points[kept] = p;
    }
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(kept));
}

// The path as geometry-library curves: each run of kind 0 as one line segment per pair of
// neighbouring vertices, each run of kind 1 (with g vertices, counting the one before it) as
// (g − 1) / 3 cubic spans, leftover vertices ignored. A span whose controls lie on its ends
// (SamePointPairs) becomes a line segment, others a cubic NURBS curve with knots 0, 0, 0, 0, 1, 1,
// 1, 1. Runs of other kinds give nothing. The only curve when there is one, a composite when
// there are more, null for fewer than 2 vertices or no curve.
std::unique_ptr<ge::Curve2d> BuildCompositeFromVertexList(const VertexArray& vertices);

// The core curve in cubic form: a line as S, S, E, E of kinds 0, 1, 1, 1; a polyline as one
// straight span per segment; arcs, NURBS curves and Bezier chains through their chains (an arc
// whose chain has fewer than 4 points gives nothing); a composite, normalised in place, member
// by member, each joint once. An empty list for a null curve. A point or an envelope is refused
// with E_INVALIDARG and the text "没有处理的类型!".
VertexArray CurveToCubicVertexList(IUxGeEntity2d* curve);

}  // namespace kestrix
