/*
 * Checks the spline functions against two simple references written here: the Bernstein sum of a
 * cubic Bezier, and the textbook basis recursion, which is slow but easy to verify by eye. The fit
 * and the conversion to Bezier segments are compared within a tolerance, while point evaluation
 * must equal the recursion exactly. Throughout, a spline of degree d with n points runs from knot
 * d to knot n. Basis functions are half-open, so the end of a clamped spline needs its own
 * function, and the tests stay just short of it when they call the evaluator.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/geometry/SplineMath.h"

namespace {

ge::Point2d Bezier(const std::array<ge::Point2d, 4>& p, double t) {
    const double s = 1 - t;
    const double b[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    ge::Point2d point;
    for (int i = 0; i < 4; ++i) {
        point.x += b[i] * p[i].x;
        point.y += b[i] * p[i].y;
    }
    return point;
}

void ExpectNear(ge::Point2d actual, ge::Point2d expected, double tol, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
}

// Samples a known cubic at two parameters and expects the fit to return its control points. The
// ends are given, so the two inner points are the unknowns, and each sample supplies one equation
// per coordinate. The refused pairs show the precondition: 0 < t1 < t2 < 1. Equal, swapped,
// boundary and NaN parameters all give an empty result.
TEST(SplineMath, FitCubicBezierThroughFourPointsRecoversTheCubic) {
    const std::array<ge::Point2d, 4> cubic = {{{0, 0}, {1, 3}, {4, -2}, {6, 1}}};
    for (const auto& [t1, t2] : {std::pair{0.25, 0.75}, std::pair{0.25, 0.5}, std::pair{0.1, 0.9}}) {
        const auto fitted =
            ux::FitCubicBezierThrough4Points(cubic[0], cubic[3], t1, Bezier(cubic, t1), t2, Bezier(cubic, t2));
        // The result is dereferenced in the loop below, so an empty one has to end the test here.
        ASSERT_TRUE(fitted);
        for (int i = 0; i < 4; ++i) ExpectNear((*fitted)[i], cubic[i], 1e-12, "control point " + std::to_string(i));
    }
    // Parameters that do not give one answer.
    for (const auto& [t1, t2] : {std::pair{0.5, 0.5}, std::pair{0.75, 0.25}, std::pair{0.0, 0.5}, std::pair{0.5, 1.0},
                                 std::pair{double(NAN), 0.5}})
        EXPECT_FALSE(ux::FitCubicBezierThrough4Points({0, 0}, {1, 1}, t1, {0, 0}, t2, {1, 1})) << t1 << " " << t2;
}

// With four knots at 0 and four at 1 there is a single span, on which the B-spline basis is the
// Bernstein basis. Evaluation must then agree with Bezier, and the conversion must return the
// control points as they are. The parameters stop at 0.9 because the evaluator's half-open span
// leaves out 1.
TEST(SplineMath, AClampedCubicWithFourPointsIsItsBezier) {
    const std::vector<ge::Point2d> controls = {{0, 0}, {1, 3}, {4, -2}, {6, 1}};
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    const std::array<ge::Point2d, 4> cubic = {controls[0], controls[1], controls[2], controls[3]};
    for (const double u : {0.0, 0.3, 0.5, 0.9})
        ExpectNear(ux::EvalBSplinePoint(controls, 3, knots, u), Bezier(cubic, u), 1e-12, std::to_string(u));
    const auto bezier = ux::ConvertCubicBSplineToBezierPoints(controls, knots);
    ASSERT_EQ(bezier.size(), 4u);
    for (int i = 0; i < 4; ++i) ExpectNear(bezier[i], controls[i], 1e-12, "point " + std::to_string(i));
}

TEST(SplineMath, ACubicBSplineBecomesOneBezierSegmentPerSpan) {
    const std::vector<ge::Point2d> controls = {{0, 0}, {1, 4}, {3, 5}, {5, 1}, {7, 3}, {9, 0}};
    const std::vector<double> knots = {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1};
    const auto bezier = ux::ConvertCubicBSplineToBezierPoints(controls, knots);
    // Neighbouring segments share an end point, so s segments need 3s + 1 points: six control
    // points give 3 spans and 10 points.
    ASSERT_EQ(bezier.size(), 3u * (controls.size() - 3) + 1);
    ExpectNear(bezier.front(), controls.front(), 1e-12, "start");
    ExpectNear(bezier.back(), controls.back(), 1e-12, "end");
    for (size_t j = 0; j + 3 < controls.size(); ++j) {
        const std::array<ge::Point2d, 4> segment = {bezier[3 * j], bezier[3 * j + 1], bezier[3 * j + 2],
                                                    bezier[3 * j + 3]};
        // Span 1 runs from 0.2 to 0.7, so the local parameter 0.4 is compared with the spline at
        // 0.2 + 0.4 * 0.5 = 0.4.
        const double u0 = knots[3 + j], u1 = knots[4 + j];
        // Stops at 0.999, since 1 on the last span would be the last knot, where the basis
        // functions are all 0.
        for (const double s : {0.0, 0.1, 0.4, 0.8, 0.999}) {
            const ge::Point2d expected = ux::EvalBSplinePoint(controls, 3, knots, u0 + s * (u1 - u0));
            ExpectNear(Bezier(segment, s), expected, 1e-9, "span " + std::to_string(j) + " at " + std::to_string(s));
        }
    }
    // An unclamped spline: the chain runs over the spline's range, knot 3 to knot n.
    const std::vector<double> uniform = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto open = ux::ConvertCubicBSplineToBezierPoints(controls, uniform);
    ASSERT_EQ(open.size(), bezier.size());
    ExpectNear(open.front(), ux::EvalBSplinePoint(controls, 3, uniform, 3), 1e-12, "start of the range");
    // Evaluated 1e-9 before knot 6, the end of the range, so the tolerance is widened to 1e-8 to
    // cover that small step along the curve.
    ExpectNear(open.back(), ux::EvalBSplinePoint(controls, 3, uniform, 6 - 1e-9), 1e-8, "end of the range");
    const std::array<ge::Point2d, 4> middle = {open[3], open[4], open[5], open[6]};
    // Points 3 to 6 form the second segment, which covers knots 4 to 5; its parameter 0.3 is
    // therefore 4.3 on the spline.
    ExpectNear(Bezier(middle, 0.3), ux::EvalBSplinePoint(controls, 3, uniform, 4.3), 1e-12, "second span");
    // Too few points or knots give nothing, without reading past the arrays.
    EXPECT_TRUE(ux::ConvertCubicBSplineToBezierPoints({controls.data(), 3}, knots).empty());
    // Six points of a cubic need ten knots, and only nine are offered.
    EXPECT_TRUE(ux::ConvertCubicBSplineToBezierPoints(controls, {knots.data(), knots.size() - 1}).empty());
}

// N(i, k) at u by the plain Cox–de Boor recursion: a zero denominator makes its term 0 and a
// function that would need a knot beyond the array is 0.
double RecursiveBasis(int i, int k, double u, const std::vector<double>& knots) {
    const auto knot = [&](int index) { return knots[static_cast<size_t>(index)]; };
    // Here k is the order, one more than the degree, and the function uses knots i to i + k, so i
    // + k must be a valid index. With 6 knots and k = 4, functions 0 and 1 exist and function 2 is
    // 0.
    if (i < 0 || k < 1 || static_cast<size_t>(i) + static_cast<size_t>(k) >= knots.size()) return 0.0;
    // Half-open, so a parameter on an inner knot belongs to the span that starts there and is not
    // counted twice. At the last knot no span holds it.
    if (k == 1) return knot(i) <= u && u < knot(i + 1) ? 1.0 : 0.0;
    double result = 0.0;
    // Repeated knots make this 0; the term is then dropped instead of dividing by zero.
    const double left = knot(i + k - 1) - knot(i);
    if (left != 0.0) {
        const double alpha = (u - knot(i)) / left;
        if (alpha != 0.0) result += alpha * RecursiveBasis(i, k - 1, u, knots);
    }
    const double right = knot(i + k) - knot(i + 1);
    if (right != 0.0) {
        const double beta = (knot(i + k) - u) / right;
        if (beta != 0.0) result += beta * RecursiveBasis(i + 1, k - 1, u, knots);
    }
    return result;
}

// The plain recursion of Σ N(i, degree + 1, u)·Pᵢ.
ge::Point2d RecursiveSum(const std::vector<ge::Point2d>& points, int degree, const std::vector<double>& knots,
                         double u) {
    // Adds the terms in point order. Floating-point sums depend on the order, and the test
    // compares the result exactly.
    ge::Point2d sum;
    for (size_t i = 0; i < points.size(); ++i) {
        const double n = RecursiveBasis(static_cast<int>(i), degree + 1, u, knots);
        sum.x += n * points[i].x;
        sum.y += n * points[i].y;
    }
    return sum;
}

TEST(SplineMath, PointsAreTheBasisSumsBitForBit) {
    struct Case {
        int degree;
        std::vector<double> knots;
    };
    const Case cases[] = {
        {3, {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1}},
        {2, {0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}},
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        // Knots out of order are evaluated as the recursion does, without reading outside.
        {2, {0, 3, 1, 2, 5, 4, 6, 2, 7}},
        // Fewer knots than the points need: the functions that would need more are 0.
        {3, {0, 0, 0, 0, 1, 1}},
    };
    // All eight points go with every case. At degree 3 with ten knots only functions 0 to 5 exist,
    // so the last two points carry no weight.
    const std::vector<ge::Point2d> points = {{0, 0}, {1, 4}, {3, 5}, {5, 1}, {7, 3}, {9, 0}, {10, 2}, {12, -1}};
    for (const Case& c : cases) {
        // The step 0.125 is exact in binary, so the loop lands precisely on knots such as 0.5, 1
        // and 2, where the half-open rule matters. The range from -1 to 12 also covers parameters
        // outside the knots.
        for (double u = -1; u <= 12; u += 0.125) {
            const ge::Point2d expected = RecursiveSum(points, c.degree, c.knots, u);
            const ge::Point2d actual = ux::EvalBSplinePoint(points, c.degree, c.knots, u);
            EXPECT_EQ(actual.x, expected.x) << c.degree << " at " << u;
            EXPECT_EQ(actual.y, expected.y) << c.degree << " at " << u;
        }
    }
    // A high degree is worked in polynomial time (the recursion alone would take 2^41 calls).
    std::vector<double> knots(41, 0.0);
    // Makes 41 zeros followed by 41 ones: 82 knots, as 41 points of degree 40 require.
    knots.resize(82, 1.0);
    // All control points coincide, and the basis functions sum to 1 inside the range, so the curve
    // is (2, 3) at any parameter there.
    const std::vector<ge::Point2d> line(41, ge::Point2d{2, 3});
    ExpectNear(ux::EvalBSplinePoint(line, 40, knots, 0.37), {2, 3}, 1e-12, "degree 40");
}

// A valid definition has a degree of at least 1, exactly points + degree + 1 finite knots that
// never decrease, and knot degree strictly below knot n. The clamped cubic has 4 + 3 + 1 = 8 knots
// and runs from 0 to 1. Two points at degree 3 are refused even though their 6 knots match the
// count.
TEST(SplineMath, SplineDefinitionsNeedARange) {
    struct Case {
        const char* name;
        size_t points;
        int degree;
        std::vector<double> knots;
        bool valid;
    };
    const Case cases[] = {
        {"clamped cubic", 4, 3, {0, 0, 0, 0, 1, 1, 1, 1}, true},
        {"unclamped quadratic", 3, 2, {0, 1, 2, 3, 4, 5}, true},
        {"one knot too many", 4, 3, {0, 0, 0, 0, 1, 1, 1, 1, 1}, false},
        {"degree 0", 3, 0, {0, 1, 2, 3}, false},
        {"decreasing", 4, 3, {0, 0, 0, 1, 0.5, 1, 1, 1}, false},
        {"infinite knot", 4, 3, {0, 0, 0, 0, 1, 1, 1, INFINITY}, false},
        {"knot 3 equal to knot n", 4, 3, {0, 0, 0, 1, 1, 1, 1, 1}, false},
        {"range of zero length", 4, 3, {1, 1, 1, 1, 1, 1, 1, 1}, false},
        {"too few points for the degree", 2, 3, {0, 0, 0, 1, 1, 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ux::IsSplineDefinition(c.points, c.degree, c.knots), c.valid) << c.name;
}

TEST(SplineMath, TheEndIsTheLimitFromInsideTheRange) {
    const std::vector<ge::Point2d> points = {{0, 0}, {1, 4}, {3, 5}, {5, 1}, {7, 3}};
    // Clamped: exactly the last control point, where every basis function is 0 at the last knot.
    const std::vector<double> clamped = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
    const ge::Point2d end = ux::EvalBSplineEnd(points, 3, clamped);
    EXPECT_EQ(end.x, 7);
    EXPECT_EQ(end.y, 3);
    // Shows why the end has a function of its own: at the last knot no half-open span contains the
    // parameter, so the plain sum gives 0 where the curve ends at x = 7.
    const ge::Point2d atLastKnot = ux::EvalBSplinePoint(points, 3, clamped, 1);
    EXPECT_EQ(atLastKnot.x, 0);
    // Unclamped: the curve's value as the parameter reaches knot n from below.
    const std::vector<double> uniform = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Five points put the end of the range at knot 5, so the reference is taken 1e-10 below it.
    ExpectNear(ux::EvalBSplineEnd(points, 3, uniform), ux::EvalBSplinePoint(points, 3, uniform, 5 - 1e-10), 1e-8,
               "unclamped end");
    // Too few knots: nothing read outside.
    const ge::Point2d none = ux::EvalBSplineEnd(points, 3, {clamped.data(), 5});
    // Five points of degree 3 need nine knots; with five the answer is a zero point.
    EXPECT_EQ(none.x, 0);
}

}  // namespace
