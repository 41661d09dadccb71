#pragma once
// The work that the curve classes share in their IUxGeCurve2d slots: direction angles, the
// parameter snapping at the ends, sampled point arrays, Densify's point count and the offset.
#include <optional>
#include <span>

#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/ge/Curve2d.h"
#include "platform/ge/Point2d.h"

namespace ux {

// Parameters this close to an end count as that end; lengths and distances below it count as
// zero in the parameter queries.
constexpr double kParamSnap = 1e-6;

double DistanceBetween(ge::Point2d a, ge::Point2d b);

// Direction angle in [0, 2π) of the way from one point to the other; 0 when they lie within
// kParamSnap of each other.
double DirectionAngle(ge::Point2d from, ge::Point2d to);

// The parameter, snapped to 0 or to `last` when within kParamSnap of it (0 first); nothing when
// it lies outside [0, last] otherwise.
std::optional<double> SnapParam(double param, double last);

// Whether the point lies in the box grown by `margin` on every side (border included).
bool InBoxGrownBy(const Box& box, ge::Point2d point, double margin);

// Where a point within `tol` of the segment from a to b lies along it, from 0 at a to 1 at b:
// nothing when the point lies outside the segment's box grown by tol; 0 within tol of a, else 1
// within tol of b; else the fraction of the way to the foot of its perpendicular, when the point
// lies within tol of the segment's line and the foot on the segment. A segment shorter than
// kParamSnap in both x and y has only its ends. (The perpendicular is worked with dot and cross
// products: the same values as the angles between the directions give, without losing digits on
// nearly axis-parallel segments.)
std::optional<double> ParamNearSegment(ge::Point2d a, ge::Point2d b, ge::Point2d point, double tol);

// A new point for the segment slots that report a failed creation as S_FALSE with a null point.
HRESULT CreatePointOrFalse(ge::Point2d xy, IUxGePoint2d** result);

// A new point array holding numSample points spread over the curve by platform/ge's sampling.
HRESULT CreateSamplePoints(const ge::Curve2d& curve, LONG numSample, IUxGePoint2dArray** result);

// How many points Densify samples: length / step truncated towards zero, or 2 when that is not
// more than 1. A step that is not above zero (or NaN), or a count beyond a LONG, is refused
// with E_INVALIDARG: it would divide by zero or ask for more points than an array can hold.
HRESULT DensifyCount(double length, double step, LONG* count);

// A new Set holding the objects in order (each as its IUnknown), handed out through `result`.
HRESULT CreateSetOf(std::span<const com::ComPtr<IUxGeCurve2d>> members, ISet** result);

// SplitCurveByLength through the curve's own GetParamByLength and SplitCurveByParamOfPoint, for
// the curves that cut themselves by parameter: both pieces null first; two new pieces when the
// length lies strictly inside the curve and the cut there gives two.
HRESULT SplitAtLength(IUxGeCurve2d* curve, double length, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2);

// The offset shared by the curve classes: platform/ge's trimmed offset by `dis` with the corner
// type (values other than chamfer and extend count as fillet) and the tolerance (the default
// for null); each offset curve that has a class here becomes a new curve in a new Set.
HRESULT BufferCurve(const ge::Curve2d& curve, double dis, BufferType type, IUxGeTol* tol, ISet** result);

}  // namespace ux
