/*
 * Translates paths both ways between curve objects and flat vertex lists. Reading a core curve
 * dispatches on its kind, brings lines, polylines, arcs and splines to chains of cubic spans, and
 * recurses into the members of a composite. Building goes the other way: the list is cut into runs
 * of equal kind, each run yields its curves, and the result is one curve or a composite. Both
 * directions rely on neighbouring spans sharing their joint vertex, which is stored once.
 */
#include "commands/base/geometry/VertexLists.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/NurbCurveInterfaces.h"
#include "platform/ge/CompositeCurve2d.h"

namespace kestrix {

namespace {

constexpr int16_t kStraightKind = 0;
constexpr int16_t kCubicKind = 1;

void RequireCountWithinLimit(size_t count, REFIID iid = GUID_NULL) {
    if (count > static_cast<size_t>(kMaxSampleCount))
        throw com::ComError(E_INVALIDARG, iid, "The vertex list holds too many vertices.");
}

ge::Point2d PointOf(const Vertex& v) { return {v.x, v.y}; }
Vertex VertexAt(const ge::Point2d& p, int16_t kind) { return {p.x, p.y, 0.0, kind}; }

// Vertex list to geometry-library curves ----------------------------------------------------------

// The run vertices[first .. last], which starts with the vertex before its own.
void AppendRunCurves(const VertexArray& vertices, size_t first, size_t last, int16_t kind,
                     std::vector<ge::CurvePtr>& curves) {
    if (kind == kStraightKind) {
        for (size_t i = first; i < last; ++i)
            curves.push_back(CubicSpanToAcGe(PointOf(vertices[i]), {}, {}, PointOf(vertices[i + 1]), true));
    } else if (kind == kCubicKind) {
        // Steps by three because the end of one span is the start of the next. With first 0 and
        // last 6 the spans start at 0 and 3; with last 5 only the one at 0 fits.
        for (size_t s = first; s + 3 <= last; s += 3) {
            const ge::Point2d p0 = PointOf(vertices[s]), p1 = PointOf(vertices[s + 1]), p2 = PointOf(vertices[s + 2]),
                              p3 = PointOf(vertices[s + 3]);
            curves.push_back(CubicSpanToAcGe(p0, p1, p2, p3, SamePointPairs(p0, p1, p2, p3)));
        }
    }
}

// Core curve to vertex list ----------------------------------------------------------------------

// A chain's points: the first of kind 0, the others of kind 1.
VertexArray ChainVertices(const std::vector<ge::Point2d>& points) {
    VertexArray vertices;
    vertices.reserve(points.size());
    for (const ge::Point2d& p : points) vertices.push_back(VertexAt(p, vertices.empty() ? kStraightKind : kCubicKind));
    return vertices;
}

std::vector<ge::Point2d> ChainPoints(const com::ComPtr<IUxGeBezier>& chain) {
    return chain ? BezierPoints(chain.Get()) : std::vector<ge::Point2d>{};
}

VertexArray ArcChainVertices(const com::ComPtr<IUxGeBezier>& chain) {
    const std::vector<ge::Point2d> points = ChainPoints(chain);
    return points.size() > 3 ? ChainVertices(points) : VertexArray{};
}

VertexArray PolylineVertices(const std::vector<ge::Point2d>& points) {
    VertexArray vertices;
    if (points.empty()) return vertices;
    // Checked before anything is allocated. The bound is slightly generous, since n points make 3n
    // - 2 vertices: 1,333,333 points pass, one more is refused.
    RequireCountWithinLimit(3 * points.size(), IID_IUxGePolyline2d);
    vertices.reserve(3 * points.size());
    vertices.push_back(VertexAt(points.front(), kStraightKind));
    for (size_t i = 1; i < points.size(); ++i) {
        const Vertex last = vertices.back();
        // A straight segment in cubic form: the first control lies on its start, the second on its
        // end. This matches the S, S, E, E pattern of a single line.
        vertices.insert(
            vertices.end(),
            {{last.x, last.y, 0.0, kCubicKind}, VertexAt(points[i], kCubicKind), VertexAt(points[i], kCubicKind)});
    }
    return vertices;
}

VertexArray CubicVertices(IUxGeEntity2d* curve);

VertexArray CompositeVertices(IUxGeCompositeCurve2d* composite) {
    NormalizeComposite(composite);
    VertexArray vertices;
    for (const CoreCurve& member : Members(composite)) {
        const VertexArray own = CubicVertices(member.Get());
        // A later member's first vertex repeats the joint and has kind 0. Dropping it keeps the
        // cubic vertices in threes: two lines give 4 + 3 = 7 vertices. This takes each member to
        // begin where the one before it ended.
        const size_t skip = vertices.empty() || own.empty() ? 0 : 1;
        RequireCountWithinLimit(vertices.size() + own.size(), IID_IUxGeCompositeCurve2d);
        vertices.insert(vertices.end(), own.begin() + static_cast<std::ptrdiff_t>(skip), own.end());
    }
    return vertices;
}

VertexArray CubicVertices(IUxGeEntity2d* curve) {
    // Every list made here starts with a kind 0 vertex followed by kind 1 vertices only, which the
    // composite case depends on when it joins members.
    switch (KindOf(curve)) {
    case UxLine2dType: {
        ge::Point2d s, e;
        Call(As<IUxGeLineSeg2d>(curve), &IUxGeLineSeg2d::get, &s.x, &s.y, &e.x, &e.y);
        return {VertexAt(s, kStraightKind), VertexAt(s, kCubicKind), VertexAt(e, kCubicKind), VertexAt(e, kCubicKind)};
    }
    case UxPolyline2dType:
        return PolylineVertices(PolylinePoints(As<IUxGePolyline2d>(curve).Get()));
    case UxCircArc2dType:
    case UxEllipArc2dType:
        return ArcChainVertices(As<IUxGeBezier>(ArcsToBeziers(As<IUxGeCurve2d>(curve).Get()).Get()));
    case UxNurbCurve2dType: {
        com::ComPtr<IUxGeBezier> chain;
        Call(As<IUxGeNurbCurve2d>(curve), &IUxGeNurbCurve2d::Convert2Beziers, chain.Put());
        return ChainVertices(ChainPoints(chain));
    }
    case UxBezierCurve2dType:
        return ChainVertices(BezierPoints(As<IUxGeBezier>(curve).Get()));
    case UxCompositeCurve2dType:
        return CompositeVertices(As<IUxGeCompositeCurve2d>(curve).Get());
    default:
        // Points and envelopes have no cubic form. The library asks nothing itself: the host
        // shows this text.
        throw com::ComError(E_INVALIDARG, IID_IUxGeEntity2d, "没有处理的类型!");
    }
}

}  // namespace

std::unique_ptr<ge::Curve2d> BuildCompositeFromVertexList(const VertexArray& vertices) {
    const size_t n = vertices.size();
    if (n < 2) return nullptr;
    RequireCountWithinLimit(n);
    std::vector<ge::CurvePtr> curves;
    // Starts at 1 because a vertex's kind describes the piece leading to it. Passing first - 1
    // hands each run its starting point: kinds 0, 0, 1, 1, 1, 0 give a line from vertex 0 to 1, a
    // cubic over 1 to 4 and a line from 4 to 5.
    for (size_t first = 1; first < n;) {
        const int16_t kind = vertices[first].kind;
        size_t last = first;
        while (last + 1 < n && vertices[last + 1].kind == kind) ++last;
        AppendRunCurves(vertices, first - 1, last, kind, curves);
        first = last + 1;
    }
    if (curves.empty()) return nullptr;
    if (curves.size() == 1) return std::move(curves.front());
    return std::make_unique<ge::CompositeCurve2d>(std::move(curves));
}

// Null is answered here, ahead of the dispatch, which asks the curve for its kind straight away.
VertexArray CurveToCubicVertexList(IUxGeEntity2d* curve) { return curve ? CubicVertices(curve) : VertexArray{}; }

}  // namespace kestrix
