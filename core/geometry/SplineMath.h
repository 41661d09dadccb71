#pragma once
// The spline helpers shared by the Bezier, NURBS and arc conversions: fitting one cubic Bezier
// segment through four points, B-spline point evaluation, and a cubic B-spline turned into a
// chain of Bezier control points.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "platform/ge/Point2d.h"

namespace ux {

// The control points P0..P3 of the cubic Bezier segment that runs from p0 to p3 and passes
// through q1 at parameter t1 and q2 at t2. Each coordinate solves its own 2×2 system; nothing
// when the parameters do not satisfy 0 < t1 < t2 < 1 (the system has no single answer then).
std::optional<std::array<ge::Point2d, 4>> FitCubicBezierThrough4Points(ge::Point2d p0, ge::Point2d p3, double t1,
                                                                       ge::Point2d q1, double t2, ge::Point2d q2);

// Σ N(i, degree + 1, u)·Pᵢ over the control points, with the basis of ge::BSplineBasis: the
// values of the plain Cox–de Boor recursion, worked out once per order (a high degree would make
// the recursion itself take exponential time).
ge::Point2d EvalBSplinePoint(std::span<const ge::Point2d> controlPoints, int degree, std::span<const double> knots,
                             double u);

// Whether n control points, the degree and the knots make a spline with a parameter range: a
// degree of at least 1, exactly n + degree + 1 knots that never decrease (and are numbers), and
// knot `degree` below knot n. The range from knot `degree` to knot n is where the basis
// functions sum to one; outside it the points that EvalBSplinePoint gives are not on the curve.
bool IsSplineDefinition(size_t pointCount, int degree, std::span<const double> knots);

// The point where a spline of IsSplineDefinition ends, at knot n: the limit from inside the
// range (the last control point when the last degree + 1 knots are equal). Evaluating at knot n
// itself would give 0 from every basis function of a clamped spline.
ge::Point2d EvalBSplineEnd(std::span<const ge::Point2d> controlPoints, int degree, std::span<const double> knots);

// The 3(n − 3) + 1 Bezier control points of a cubic B-spline with n ≥ 4 control points and
// n + 4 knots, one cubic segment per knot span of its range (from knot 3 to knot n); the chain
// starts at the spline's start and ends at its end. Fewer points or knots give an empty list.
std::vector<ge::Point2d> ConvertCubicBSplineToBezierPoints(std::span<const ge::Point2d> controlPoints,
                                                           std::span<const double> knots);

}  // namespace ux
