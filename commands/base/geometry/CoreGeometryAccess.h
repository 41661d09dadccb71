#pragma once
// Reading and making the core's geometry objects through their interfaces, as the library's
// geometry code does it everywhere: every call goes through CoreCalls.h, so a failing core call,
// or a null object where one is needed, raises the wrapper's error for the calling command's
// guard. Points cross as ge::Point2d values.
#include <vector>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

using CoreCurve = com::ComPtr<IUxGeCurve2d>;

// The object's interface I: E_NOINTERFACE is raised when it has none, E_POINTER when it is null.
template <class I, class Object>
com::ComPtr<I> As(Object* object) {
    return QueryCore<I>(com::ComPtr<Object>(object));
}

// The entity's UXGEOTYPE.
UXGEOTYPE KindOf(IUxGeEntity2d* entity);

ge::Point2d Coordinates(IUxGePoint2d* point);
com::ComPtr<IUxGePoint2d> NewPoint(ge::Point2d p);
// A new point array holding the points in order.
com::ComPtr<IUxGePoint2dArray> NewPointArray(const std::vector<ge::Point2d>& points);

// The curve's first and last point, as new core points and as values. A curve without them (an
// empty polyline) hands out null, which reading its coordinates raises as the wrapper's error.
com::ComPtr<IUxGePoint2d> StartPointOf(IUxGeCurve2d* curve);
com::ComPtr<IUxGePoint2d> EndPointOf(IUxGeCurve2d* curve);
ge::Point2d StartOf(IUxGeCurve2d* curve);
ge::Point2d EndOf(IUxGeCurve2d* curve);

// Members of a composite: their count, one of them, all of them in order (nulls left out).
LONG MemberCount(IUxGeCompositeCurve2d* composite);
CoreCurve Member(IUxGeCompositeCurve2d* composite, LONG index);
std::vector<CoreCurve> Members(IUxGeCompositeCurve2d* composite);
// AddCurve, whose answer the callers do not need: a member the composite refuses is left out.
void AddMember(IUxGeCompositeCurve2d* composite, IUxGeCurve2d* curve);
void NormalizeComposite(IUxGeCompositeCurve2d* composite);

// The pieces of the curve cut at the parameter (SplitCurveByParamOfPoint), in order; none when
// the cut gives nothing, and a piece that is not a curve is left out.
std::vector<CoreCurve> PiecesAt(IUxGeCurve2d* curve, double param);

// Every point of a polyline or a Bezier chain, in order. A list of more than kMaxSampleCount
// points is refused with E_INVALIDARG before a point is read.
std::vector<ge::Point2d> PolylinePoints(IUxGePolyline2d* polyline);
std::vector<ge::Point2d> BezierPoints(IUxGeBezier* bezier);

}  // namespace kestrix
