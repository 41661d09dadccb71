#include "core/geometry/SplineMath.h"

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
    const double d = b2 * a1 - b1 * a2;
    return {(b2 * r1 - b1 * r2) / d, (r1 * a2 - r2 * a1) / -d};
}

}  // namespace

std::optional<std::array<plane::Xy, 4>> FitCubicBezierThrough4Points(plane::Xy p0, plane::Xy p3, double t1,
                                                                     plane::Xy q1, double t2, plane::Xy q2) {
    if (!(0.0 < t1 && t1 < t2 && t2 < 1.0)) return std::nullopt;
    const Solved x = SolveInner(p0.x, p3.x, t1, q1.x, t2, q2.x);
    const Solved y = SolveInner(p0.y, p3.y, t1, q1.y, t2, q2.y);
    return std::array<plane::Xy, 4>{p0, plane::Xy{x.c1, y.c1}, plane::Xy{x.c2, y.c2}, p3};
}

double EvalBSplineBasis(int i, int k, double u, std::span<const double> knots) {
    const auto knot = [&](int index) { return knots[static_cast<size_t>(index)]; };
    if (i < 0 || k < 1 || static_cast<size_t>(i) + static_cast<size_t>(k) >= knots.size()) return 0.0;
    if (k == 1) return knot(i) <= u && u < knot(i + 1) ? 1.0 : 0.0;
    double result = 0.0;
    const double left = knot(i + k - 1) - knot(i);
    if (left != 0.0) {
        const double alpha = (u - knot(i)) / left;
        if (alpha != 0.0) result += alpha * EvalBSplineBasis(i, k - 1, u, knots);
    }
    const double right = knot(i + k) - knot(i + 1);
    if (right != 0.0) {
        const double beta = (knot(i + k) - u) / right;
        if (beta != 0.0) result += beta * EvalBSplineBasis(i + 1, k - 1, u, knots);
    }
    return result;
}

plane::Xy EvalBSplinePoint(std::span<const plane::Xy> controlPoints, int degree, std::span<const double> knots,
                           double u) {
    plane::Xy point;
    for (size_t i = 0; i < controlPoints.size(); ++i) {
        const double n = EvalBSplineBasis(static_cast<int>(i), degree + 1, u, knots);
        point.x += n * controlPoints[i].x;
        point.y += n * controlPoints[i].y;
    }
    return point;
}

std::vector<plane::Xy> ConvertCubicBSplineToBezierPoints(std::span<const plane::Xy> controlPoints,
                                                         std::span<const double> knots) {
    const size_t n = controlPoints.size();
    if (n < 4 || knots.size() < n + 4) return {};
    const auto curveAt = [&](double u) { return EvalBSplinePoint(controlPoints, 3, knots, u); };
    std::vector<plane::Xy> result{curveAt(knots[0])};
    for (size_t j = 0; j + 3 < n; ++j) {
        const double u0 = knots[3 + j], u1 = knots[4 + j], h = u1 - u0;
        const plane::Xy a = curveAt(u0);
        // The last knot is outside every half-open span; the curve ends at the last control point.
        const plane::Xy b = j + 4 == n ? controlPoints.back() : curveAt(u1);
        const auto segment = FitCubicBezierThrough4Points(a, b, 0.25, curveAt(u0 + h / 4), 0.5, curveAt(u0 + h / 2));
        result.insert(result.end(), segment->begin() + 1, segment->end());
    }
    return result;
}

}  // namespace ux
