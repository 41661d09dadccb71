#pragma once
// The work that the curve classes share in their IUxGeCurve2d slots: direction angles, the
// parameter snapping at the ends, sampled point arrays, Densify's point count and the offset.
#include <optional>

#include "core/geometry/CollectionInterfaces.h"
#include "core/geometry/GeometryInterfaces.h"
#include "core/geometry/PlaneMath.h"
#include "core/geometry/PointInterfaces.h"
#include "platform/ge/Curve2d.h"

namespace ux {

// Parameters this close to an end count as that end; lengths and distances below it count as
// zero in the parameter queries.
constexpr double kParamSnap = 1e-6;

// Direction angle in [0, 2π) of the way from one point to the other; 0 when they lie within
// kParamSnap of each other.
double DirectionAngle(plane::Xy from, plane::Xy to);

// The parameter, snapped to 0 or to `last` when within kParamSnap of it (0 first); nothing when
// it lies outside [0, last] otherwise.
std::optional<double> SnapParam(double param, double last);

// Where the point lies along the segment from a to b, as the fraction 0..1 of the way from a to
// the foot of its perpendicular: when the point lies within `tol` of the segment's line and the
// foot on the segment. Nothing for a segment shorter than kParamSnap in both x and y. (Worked
// with dot and cross products, which give the same values as the angles between directions
// without losing digits on nearly axis-parallel segments.)
std::optional<double> ParamOnSegment(plane::Xy a, plane::Xy b, plane::Xy point, double tol);

// A new point for the segment slots that report a failed creation as S_FALSE with a null point.
HRESULT CreatePointOrFalse(plane::Xy xy, IUxGePoint2d** result);

// A new point array holding numSample points spread over the curve by platform/ge's sampling.
HRESULT CreateSamplePoints(const ge::Curve2d& curve, LONG numSample, IUxGePoint2dArray** result);

// How many points Densify samples: length / step truncated towards zero, or 2 when that is not
// more than 1. A step that is not above zero (or NaN), or a count beyond a LONG, is refused
// with E_INVALIDARG: it would divide by zero or ask for more points than an array can hold.
HRESULT DensifyCount(double length, double step, LONG* count);

// The offset shared by the curve classes: platform/ge's trimmed offset by `dis` with the corner
// type (values other than chamfer and extend count as fillet) and the tolerance (the default
// for null); each offset curve that has a class here becomes a new curve in a new Set.
HRESULT BufferCurve(const ge::Curve2d& curve, double dis, BufferType type, IUxGeTol* tol, ISet** result);

}  // namespace ux
