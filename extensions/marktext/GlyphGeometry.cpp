/*
 * Measures and changes the curves of an outline set in place, through the core's COM interfaces.
 * The set operations share one walk, ForEachCurve, which fetches members by index and hands each
 * geometry to a small function. Moving, scaling and rotating are left to the curve itself, while a
 * shear is worked out here point by point and written back. A call that raises midway leaves the
 * curves before it already changed.
 */
#include "extensions/marktext/GlyphGeometry.h"

#include <algorithm>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"

namespace marrowby {

using kestrix::Call;

void Box::Unite(const Box& other) {
    xMin = std::min(xMin, other.xMin);
    xMax = std::max(xMax, other.xMax);
    yMin = std::min(yMin, other.yMin);
    yMax = std::max(yMax, other.yMax);
}

// The optional matters: a default Box is the point (0, 0), and uniting with it would stretch every
// bound to the origin.
void Unite(std::optional<Box>& into, const std::optional<Box>& box) {
    if (!box) return;
    if (into)
        into->Unite(*box);
    else
        into = box;
}

Box BoundOf(IUxGeEntity2d* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxGeEntity2d::boundBlock, bound.Put());
    Box box;
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

LONG CurveCount(ISet* set) {
    LONG count = 0;
    if (set) Call(set, &ISet::get_Count, &count);
    return count;
}

// A member that is no geometry comes back as null, so callers must test the result for each index
// below CurveCount.
com::ComPtr<IUxGeEntity2d> CurveAt(ISet* set, LONG index) {
    com::ComPtr<IUnknown> member;
    Call(set, &ISet::GetAt, index, member.Put());
    return member ? member.As<IUxGeEntity2d>() : nullptr;
}

namespace {

// Calls `body` with every curve of the set.
template <class Body>
void ForEachCurve(ISet* set, Body&& body) {
    // The count is read once, so `body` may change the curves but must not add or remove members.
    const LONG count = CurveCount(set);
    for (LONG i = 0; i < count; ++i) {
        if (const auto curve = CurveAt(set, i)) body(curve.Get());
    }
}

template <class Map>
void MapLineSeg(IUxGeLineSeg2d* line, Map& map) {
    ge::Point2d a, b;
    Call(line, &IUxGeLineSeg2d::get, &a.x, &a.y, &b.x, &b.y);
    a = map(a);
    b = map(b);
    Call(line, &IUxGeLineSeg2d::set, a.x, a.y, b.x, b.y);
}

// The points of a polyline (fit points) or a Bezier chain (control points), each through `map`.
template <class Curve, class Map>
void MapIndexedPoints(Curve* curve, HRESULT (Curve::*count)(LONG*), HRESULT (Curve::*get)(LONG, IUxGePoint2d**),
                      HRESULT (Curve::*set)(LONG, IUxGePoint2d*), Map& map) {
    LONG points = 0;
    Call(curve, count, &points);
    for (LONG i = 0; i < points; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        Call(curve, get, i, point.Put());
        const ge::Point2d moved = map(kestrix::Coordinates(point.Get()));
        Call(curve, set, i, kestrix::NewPoint(moved).Get());
    }
}

}  // namespace

std::optional<Box> BoundOfSet(ISet* set) {
    std::optional<Box> bound;
    ForEachCurve(set, [&](IUxGeEntity2d* curve) { Unite(bound, BoundOf(curve)); });
    return bound;
}

void MoveSet(ISet* set, double dx, double dy) {
    ForEachCurve(set, [&](IUxGeEntity2d* curve) { Call(curve, &IUxGeEntity2d::Move, dx, dy); });
}

// Positions scale along with sizes: a curve from x = 10 to 12 scaled by 2 ends up from 20 to 24.
void ScaleSet(ISet* set, double xFactor, double yFactor) {
    const auto origin = kestrix::NewPoint({0.0, 0.0});
    ForEachCurve(set,
                 [&](IUxGeEntity2d* curve) { Call(curve, &IUxGeEntity2d::Scale, origin.Get(), xFactor, yFactor); });
}

void RotateSet(ISet* set, double radians, ge::Point2d centre) {
    const auto point = kestrix::NewPoint(centre);
    ForEachCurve(set, [&](IUxGeEntity2d* curve) { Call(curve, &IUxGeEntity2d::Rotate, radians, point.Get()); });
}

// With base 0, extent 10 and amount 2, a point at y = 5 moves by 1 in x and one at y = 10 by 2;
// points on the base stay put. The extent divides, so it must be set to something other than its
// default 0.
ge::Point2d Shear::Apply(ge::Point2d p) const {
    if (horizontal)
        p.x += (p.y - base) / extent * amount;
    else
        p.y += (p.x - base) / extent * amount;
    return p;
}

// Moving the defining points is exact for these three kinds: a shear keeps straight lines
// straight, and a Bezier curve follows its control points.
void ShearSet(ISet* set, const Shear& shear) {
    auto map = [&](ge::Point2d p) { return shear.Apply(p); };
    ForEachCurve(set, [&](IUxGeEntity2d* curve) {
        switch (kestrix::KindOf(curve)) {
        case UxLine2dType:
            MapLineSeg(kestrix::As<IUxGeLineSeg2d>(curve).Get(), map);
            break;
        case UxPolyline2dType:
            MapIndexedPoints(kestrix::As<IUxGePolyline2d>(curve).Get(), &IUxGePolyline2d::numFitPoints,
                             &IUxGePolyline2d::fitPointAt, &IUxGePolyline2d::setFitPointAt, map);
            break;
        case UxBezierCurve2dType:
            MapIndexedPoints(kestrix::As<IUxGeBezier>(curve).Get(), &IUxGeBezier::GetCount, &IUxGeBezier::GetPoint,
                             &IUxGeBezier::SetPoint, map);
            break;
        default:
            break;
        }
    });
}

}  // namespace marrowby
