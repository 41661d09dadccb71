#pragma once
// Cheap bounds that let callers skip an arc-length integration whose answer they do not need:
// an upper bound of a curve's length and a lower bound of its distance from a point, both from
// the curve's defining points. Each answers nothing for a kind of curve it cannot bound; a
// caller then computes the exact value.
//
// A B-spline without weights is never longer than its control polygon (knot insertion only cuts
// corners), and any B-spline with positive weights lies in the convex hull of its control points.
#include <optional>

#include "platform/ge/Curve2d.h"

namespace ge {

// At least the curve's length over its whole interval; none for curves other than line
// segments, polylines and B-splines without weights, or when a defining point is not finite.
std::optional<double> LengthUpperBound(const Curve2d& curve);

// At most the distance from `point` to any point of the curve over its whole interval; none for
// curves other than line segments, polylines and B-splines, or when a defining point is not finite.
std::optional<double> DistanceLowerBound(const Curve2d& curve, const Point2d& point);

}  // namespace ge
