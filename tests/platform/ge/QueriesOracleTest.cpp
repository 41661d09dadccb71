// Lengths, evaluation and nearest points checked against scipy and shapely: elliptical arc
// lengths by quadrature, NURBS points by scipy's B-spline evaluation, distances and nearest
// points of polylines by GEOS.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/platform/ge/GeTestSupport.h"
#include "tests/support/Oracle.h"

using namespace ge;
using namespace ge_test;
using testing_support::Num;
using testing_support::Points;

namespace {
// A fixed pseudo-random sequence, so that the cases are the same on every run.
class Sequence {
public:
    // The unsigned state wraps modulo 2^64. Its top 53 bits, as many as a double holds exactly,
    // are divided by 2^53 to give a fraction from 0 up to but not including 1, which is then
    // scaled to the range. Each call moves the state on, so an added draw changes all later ones.
    double next(double lo, double hi) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + (hi - lo) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

private:
    unsigned long long state_ = 12345;
};
}  // namespace

TEST(QueriesOracleTest, EllipticalArcLengthsAgreeWithQuadrature) {
    struct Case {
        // Radii, then start and end angles in radians. The cases include b larger than a, a
        // circle, a very flat ellipse, and a range that runs past a full turn (4 to 8).
        double a, b, t0, t1;
    } cases[] = {
        {20, 8, 0, 2 * kPi}, {5, 1, 0.3, 2.9}, {1, 5, 1.0, 5.5}, {3, 3, 0, kPi}, {100, 0.5, 6.0, 6.2}, {7, 2, 4.0, 8.0},
    };
    testing_support::Oracle oracle;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        oracle.Add("ellipse_length", std::to_string(i), Num(c.a) + " " + Num(c.b) + " " + Num(c.t0) + " " + Num(c.t1));
    }
    const auto answers = oracle.Run();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The arc is turned by 0.7 and moved off the origin. Neither changes its length, so the
        // script is sent only radii and angles.
        const Vector2d major(std::cos(0.7), std::sin(0.7));
        const EllipArc2d arc({2, -1}, major, major.perpVector(), c.a, c.b, c.t0, c.t1);
        // A missing answer ends the test here, before at() would throw.
        ASSERT_EQ(answers.count(std::to_string(i)), 1u);
        const double expected = answers.at(std::to_string(i)).at(0);
        // The tolerance is relative: the half circle of radius 3, about 9.42 long, may be off by
        // about 9.4e-9.
        EXPECT_NEAR(arc.length(), expected, 1e-9 * expected) << i;
        // Length between parameters and the parameter at a length invert one another.
        const double mid = arc.paramAtLength(arc.startAng(), 0.37 * expected);
        EXPECT_NEAR(arc.length(arc.startAng(), mid), 0.37 * expected, 1e-9 * expected) << i;
    }
}

TEST(QueriesOracleTest, NurbsPointsAgreeWithScipy) {
    struct Case {
        int degree;
        std::vector<double> knots;
        std::vector<Point2d> points;
        // Empty for a curve without weights. The second case needs them: its five points trace a
        // half circle from (1, 0) to (-1, 0) as two quarters joined at the double knot 1.
        std::vector<double> weights;
    } cases[] = {
        {3, {0, 0, 0, 0, 0.5, 1.7, 2, 2, 2, 2}, {{0, 0}, {1, 3}, {4, 3}, {5, 0}, {7, -2}, {9, 1}}, {}},
        {2,
         {0, 0, 0, 1, 1, 2, 2, 2},
         {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}},
         {1, 0.7071067811865476, 1, 0.7071067811865476, 1}},
        {5,
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
         {{0, 0}, {2, 5}, {4, -3}, {6, 6}, {8, -1}, {10, 2}},
         {1, 2, 0.5, 1, 3, 1}},
        {1, {0, 0, 1, 2, 3, 3}, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {}},
        {3, {-1, -0.5, 0, 0.5, 1, 1.5, 2, 2.5}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, {}},  // not clamped
    };
    testing_support::Oracle oracle;
    std::vector<std::vector<double>> params(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The curve is defined only from knot[degree] to knot[number of points]. For the unclamped
        // last case, degree 3 with 4 points, that is 0.5 to 1, not the whole knot range from -1 to
        // 2.5.
        const double t0 = c.knots[c.degree], t1 = c.knots[c.points.size()];
        // Twenty steps give 21 parameters with both ends included; in the second case k = 10 falls
        // on the double knot 1.
        for (int k = 0; k <= 20; ++k) params[i].push_back(t0 + (t1 - t0) * k / 20);
        std::string fields = "1\npart nurbs " + std::to_string(c.degree) + " " + std::to_string(c.knots.size());
        for (double k : c.knots) fields += " " + Num(k);
        // The weight count is sent even when it is 0, so the parameters that follow keep their
        // place.
        fields += " " + Points(c.points) + " " + std::to_string(c.weights.size());
        for (double w : c.weights) fields += " " + Num(w);
        fields += " " + std::to_string(params[i].size());
        for (double t : params[i]) fields += " " + Num(t);
        oracle.Add("nurbs_eval", std::to_string(i), fields);
    }
    const auto answers = oracle.Run();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const NurbCurve2d curve(c.degree, KnotVector(c.knots), c.points, c.weights);
        ASSERT_TRUE(curve.isValid()) << i;
        ASSERT_EQ(answers.count(std::to_string(i)), 1u);
        const std::vector<double>& expected = answers.at(std::to_string(i));
        // The answer is flat, x and y in turn: 21 parameters need 42 numbers. Checking the size
        // first keeps the indexing below in range.
        ASSERT_EQ(expected.size(), 2 * params[i].size());
        for (size_t k = 0; k < params[i].size(); ++k) {
            const Point2d p = curve.evalPoint(params[i][k]);
            EXPECT_NEAR(p.x, expected[2 * k], 1e-12) << i << " at " << params[i][k];
            EXPECT_NEAR(p.y, expected[2 * k + 1], 1e-12) << i << " at " << params[i][k];
        }
    }
}

TEST(QueriesOracleTest, PolylineDistancesAndNearestPointsAgreeWithShapely) {
    Sequence random;
    std::vector<Point2d> vertices;
    // Values in braces are evaluated left to right, so x is drawn before y with any compiler. The
    // queries continue the same sequence, so changing the vertex count changes them too.
    for (int i = 0; i < 40; ++i) vertices.push_back({random.next(0, 100), random.next(0, 100)});
    std::vector<Point2d> queries;
    for (int i = 0; i < 200; ++i) queries.push_back({random.next(-20, 120), random.next(-20, 120)});
    testing_support::Oracle oracle;
    oracle.Add("nearest", "poly", Points(vertices) + "\n" + Points(queries));
    const auto answers = oracle.Run();
    ASSERT_EQ(answers.count("poly"), 1u);
    const std::vector<double>& expected = answers.at("poly");
    // Each query has three numbers, distance, x and y, so 200 queries need 600.
    ASSERT_EQ(expected.size(), 3 * queries.size());
    const Polyline2d polyline(vertices);
    std::vector<CurvePtr> segments;
    for (size_t i = 0; i + 1 < vertices.size(); ++i)
        segments.push_back(std::make_unique<LineSeg2d>(vertices[i], vertices[i + 1]));
    // The composite takes over the 39 segments; the vector is not to be used afterwards.
    const CompositeCurve2d composite(std::move(segments));
    for (size_t i = 0; i < queries.size(); ++i) {
        // The casts give both list entries one pointer type, which the braced list needs. The same
        // path, as one polyline and as separate segments, must give the same answers.
        for (const Curve2d* curve : {static_cast<const Curve2d*>(&polyline), static_cast<const Curve2d*>(&composite)}) {
            EXPECT_NEAR(curve->distanceTo(queries[i]), expected[3 * i], 1e-12) << i;
            const Point2d nearest = curve->closestPointTo(queries[i]);
            // A small slip e along a segment changes a distance d by only about e * e / (2 * d),
            // so a nearest point is less sharply fixed than its distance; its tolerance is 1e-9
            // against 1e-12.
            EXPECT_NEAR(nearest.x, expected[3 * i + 1], 1e-9) << i;
            EXPECT_NEAR(nearest.y, expected[3 * i + 2], 1e-9) << i;
        }
    }
}
