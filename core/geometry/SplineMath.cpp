/*
 * Fits cubic Bezier segments and evaluates B-splines, then joins the two to turn a cubic B-spline
 * into a Bezier chain. The conversion samples each knot span at its ends, its quarter and its
 * middle and fits one segment through the four points, which is enough because a cubic B-spline is
 * a single cubic within a span. The functions keep no state. Spans are half-open, so the end of
 * the range needs its own evaluation.
 */
#include "core/geometry/SplineMath.h"

#include <algorithm>
#include <cmath>

#include "platform/ge/BSplineBasis.h"

namespace ux {

namespace {

// One coordinate of the two inner control points; a = 3t(1−t)², b = 3t²(1−t).
struct Solved {
    double c1, c2;
};

Solved SolveInner(double p0, double p3, double t1, double q1, double t2, double q2) {
    const auto cube = [](double v) { return v * v * v; };
    const double a1 = 3 * t1 * (1 - t1) * (1 - t1), b1 = 3 * t1 * t1 * (1 - t1);
    const double a2 = 3 * t2 * (1 - t2) * (1 - t2), b2 = 3 * t2 * t2 * (1 - t2);
    const double r1 = q1 - cube(1 - t1) * p0 - cube(t1) * p3;
    const double r2 = q2 - cube(1 - t2) * p0 - cube(t2) * p3;
    // The determinant equals 9·t1·t2·(1−t1)·(1−t2)·(t2−t1), so it is nonzero for 0 < t1 < t2 < 1;
    // at 0.25 and 0.5 it is about 0.105.
    const double d = b2 * a1 - b1 * a2;
    return {(b2 * r1 - b1 * r2) / d, (r1 * a2 - r2 * a1) / -d};
}

}  // namespace

std::optional<std::array<ge::Point2d, 4>> FitCubicBezierThrough4Points(ge::Point2d p0, ge::Point2d p3, double t1,
                                                                       ge::Point2d q1, double t2, ge::Point2d q2) {
    // Written as a negation so that a NaN parameter is refused too.
    if (!(0.0 < t1 && t1 < t2 && t2 < 1.0)) return std::nullopt;
    const Solved x = SolveInner(p0.x, p3.x, t1, q1.x, t2, q2.x);
    const Solved y = SolveInner(p0.y, p3.y, t1, q1.y, t2, q2.y);
    return std::array<ge::Point2d, 4>{p0, ge::Point2d{x.c1, y.c1}, ge::Point2d{x.c2, y.c2}, p3};
}

ge::Point2d EvalBSplinePoint(std::span<const ge::Point2d> controlPoints, int degree, std::span<const double> knots,
                             double u) {
    ge::Point2d point;
    if (degree < 0) return point;
    std::vector<double> basis(knots.size());
    ge::BSplineBasis(degree + 1, u, knots, basis);
    const size_t count = std::min(controlPoints.size(), basis.size());
    for (size_t i = 0; i < count; ++i) {
        point.x += basis[i] * controlPoints[i].x;
        point.y += basis[i] * controlPoints[i].y;
    }
    return point;
}

bool IsSplineDefinition(size_t pointCount, int degree, std::span<const double> knots) {
    // The degree is tested first: a negative one would wrap in the cast to size_t.
    if (degree < 1 || knots.size() != pointCount + static_cast<size_t>(degree) + 1) return false;
    for (size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
    // With no more points than the degree, this fails because the knots never decrease.
    return knots[static_cast<size_t>(degree)] < knots[pointCount];
}

// The spline run backwards (knots negated in reverse order, points reversed) starts where this
// one ends, and its start lies inside a half-open knot span, where the evaluation is exact.
ge::Point2d EvalBSplineEnd(std::span<const ge::Point2d> controlPoints, int degree, std::span<const double> knots) {
    const size_t used = controlPoints.size() + static_cast<size_t>(std::max(degree, 0)) + 1;
    if (degree < 0 || knots.size() < used) return {};
    std::vector<double> reversedKnots(used);
    // Only the first `used` knots count. For degree 3 and knots 0, 0, 0, 0, 1, 1, 1, 1 this gives
    // −1 four times, then 0 four times, and entry `degree` is −1, the negated knot n.
    for (size_t i = 0; i < used; ++i) reversedKnots[i] = -knots[used - 1 - i];
    const std::vector<ge::Point2d> reversedPoints(controlPoints.rbegin(), controlPoints.rend());
    return EvalBSplinePoint(reversedPoints, degree, reversedKnots, reversedKnots[static_cast<size_t>(degree)]);
}

std::vector<ge::Point2d> ConvertCubicBSplineToBezierPoints(std::span<const ge::Point2d> controlPoints,
                                                           std::span<const double> knots) {
    const size_t n = controlPoints.size();
    if (n < 4 || knots.size() < n + 4) return {};
    knots = knots.first(n + 4);
    const ge::Point2d end = EvalBSplineEnd(controlPoints, 3, knots);
    // The range ends at knot n, outside every half-open span: there the curve is its end point.
    const auto curveAt = [&](double u) { return u < knots[n] ? EvalBSplinePoint(controlPoints, 3, knots, u) : end; };
    std::vector<ge::Point2d> result{curveAt(knots[3])};
    // Five control points give two spans, knots 3 to 4 and 4 to 5. A span of zero length still
    // adds its three points, which coincide up to rounding, so the count stays 3(n − 3) + 1.
    for (size_t j = 0; j + 3 < n; ++j) {
        const double u0 = knots[3 + j], u1 = knots[4 + j], h = u1 - u0;
        const ge::Point2d b = j + 4 == n ? end : curveAt(u1);
        const auto segment =
            FitCubicBezierThrough4Points(curveAt(u0), b, 0.25, curveAt(u0 + h / 4), 0.5, curveAt(u0 + h / 2));
        // The fit always has a value, as 0.25 and 0.5 meet its condition. Its first point is
        // skipped because the previous segment already ended there.
        result.insert(result.end(), segment->begin() + 1, segment->end());
    }
    return result;
}

}  // namespace ux
