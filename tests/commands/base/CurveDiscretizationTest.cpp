/*
 * Checks how curves are turned into point lists and polylines, how nearly collinear points are
 * thinned, and what happens to requests that are refused. Curves with known geometry go into
 * DiscretizeCurve or one of the polyline converters, and the result is compared with exact
 * vertices, with a sample count worked out from length over step, or with distances back to the
 * source curve. A return of 1 means points were produced and 0 means the request was refused with
 * the output left as it was. The thinning rule is written out a second time as a reference, and
 * both versions run on the same random points near its thresholds.
 */
#include "commands/base/geometry/CurveDiscretization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "commands/base/geometry/PointMath.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/LineSeg2d.h"

namespace kestrix {
namespace {

// Used for end points, which have to land on the curve's own ends; interior samples and vertex
// lists are compared at the looser 1e-9.
const ge::Tol kExact(1e-12, 1e-12);

// Takes the members over by move, so the caller's vector is spent afterwards. The returned
// unique_ptr converts to the shared_ptr that the case tables hold.
std::unique_ptr<ge::CompositeCurve2d> Chain(std::vector<ge::CurvePtr> members) {
    return std::make_unique<ge::CompositeCurve2d>(std::move(members));
}

ge::CurvePtr Line(ge::Point2d a, ge::Point2d b) { return std::make_unique<ge::LineSeg2d>(a, b); }

// The size check is fatal because the loop indexes both arrays by the same i. A fatal failure
// leaves just this helper, so the calling loop still goes on to its next case.
void ExpectPoints(const PointArray& actual, const PointArray& expected, const char* name) {
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].isEqualTo(expected[i], ge::Tol(1e-9, 1e-9)))
            << name << " point " << i << ": " << actual[i].x << ", " << actual[i].y;
}

struct VertexCase {
    const char* name;
    std::shared_ptr<ge::Curve2d> curve;
    PointArray expected;
};

// Vertices of straight pieces must come out as they are, with neither samples between them nor
// repeats at the joints. The nested chain shows the joint rule: its members list 2 + 2 + 2 + 3 = 9
// points, three of them repeat the end of the member before, and six remain. A diagonal run loses
// its middle vertex, while a horizontal one keeps it, because thinning asks for movement in both x
// and y.
TEST(DiscretizeCurve, StraightCurvesKeepTheirVertices) {
    const PointArray square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    std::vector<ge::CurvePtr> inner;
    inner.push_back(Line({10, 0}, {10, 10}));
    inner.push_back(Line({10, 10}, {0, 10}));
    std::vector<ge::CurvePtr> outer;
    outer.push_back(Line({0, 0}, {10, 0}));
    outer.push_back(Chain(std::move(inner)));
    outer.push_back(std::make_unique<ge::Polyline2d>(PointArray{{0, 10}, {-5, 5}, {0, 0}}));
    std::vector<ge::CurvePtr> squareSides;
    for (size_t i = 0; i + 1 < square.size(); ++i) squareSides.push_back(Line(square[i], square[i + 1]));

    const VertexCase cases[] = {
        {"line segment", std::make_shared<ge::LineSeg2d>(ge::Point2d(1, 2), ge::Point2d(3, 5)), {{1, 2}, {3, 5}}},
        {"closed polyline keeps one repeat", std::make_shared<ge::Polyline2d>(square), square},
        {"open polyline keeps its ends",
         std::make_shared<ge::Polyline2d>(PointArray{{0, 0}, {5, 1}, {9, 0}}),
         {{0, 0}, {5, 1}, {9, 0}}},
        {"collinear diagonal reduces to its ends",
         std::make_shared<ge::Polyline2d>(PointArray{{0, 0}, {1, 1}, {2, 2}}),
         {{0, 0}, {2, 2}}},
        {"horizontal run keeps its middle",
         std::make_shared<ge::Polyline2d>(PointArray{{0, 0}, {1, 0}, {2, 0}}),
         {{0, 0}, {1, 0}, {2, 0}}},
        {"right angle keeps its corner",
         std::make_shared<ge::Polyline2d>(PointArray{{0, 0}, {1, 0}, {1, 1}}),
         {{0, 0}, {1, 0}, {1, 1}}},
        {"composite of sides keeps its corners", Chain(std::move(squareSides)), square},
        {"nested composite and polyline members are walked in order",
         Chain(std::move(outer)),
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}, {0, 0}}},
        {"zero-length segment is one point",
         std::make_shared<ge::LineSeg2d>(ge::Point2d(4, 4), ge::Point2d(4, 4)),
         {{4, 4}}},
        {"one-vertex polyline", std::make_shared<ge::Polyline2d>(PointArray{{3, 3}}), {{3, 3}}},
        {"repeated vertices collapse",
         std::make_shared<ge::Polyline2d>(PointArray{{0, 0}, {0, 0}, {5, 0}, {5, 0}}),
         {{0, 0}, {5, 0}}},
    };
    for (const VertexCase& c : cases) {
        // The stale point shows that DiscretizeCurve replaces the contents of the list: had it
        // appended, the size would be one too large.
        PointArray points{{99, 99}};
        ASSERT_EQ(DiscretizeCurve(c.curve.get(), 0.2, 6, points), 1) << c.name;
        ExpectPoints(points, c.expected, c.name);
    }
}

// A count of 0 stands for a refused request. Otherwise centre and radius describe the circle on
// which the samples must lie.
struct SampleCase {
    const char* name;
    std::shared_ptr<ge::Curve2d> curve;
    double step;
    int32_t minCount;
    size_t count;
    ge::Point2d centre;
    double radius;
};

// The number of samples is the length over the step, rounded down, but at least minCount. The
// short arc has length 10 * 0.1 = 1, which gives 5 samples at step 0.2 and is raised to 6. The
// unit circle has length 6.28, which gives 0 samples at step 10, and with no minimum to raise it
// the call returns 0.
TEST(DiscretizeCurve, CurvedPiecesAreSampledByStepWithAMinimum) {
    const SampleCase cases[] = {
        // 62.83 / 0.2 = 314 samples; the last coincides with the first, so nothing is appended.
        {"circle of radius 10", std::make_shared<ge::CircArc2d>(ge::Point2d(1, 1), 10.0), 0.2, 6, 314, {1, 1}, 10},
        {"1 mm arc takes the minimum",
         std::make_shared<ge::CircArc2d>(ge::Point2d(0, 0), 10.0, 0.0, 0.1),
         0.2,
         6,
         6,
         {0, 0},
         10},
        {"step longer than the circle, no minimum",
         std::make_shared<ge::CircArc2d>(ge::Point2d(0, 0), 1.0),
         10.0,
         0,
         0,
         {0, 0},
         1},
    };
    for (const SampleCase& c : cases) {
        PointArray points;
        const int32_t result = DiscretizeCurve(c.curve.get(), c.step, c.minCount, points);
        if (c.count == 0) {
            EXPECT_EQ(result, 0) << c.name;
            continue;
        }
        ASSERT_EQ(result, 1) << c.name;
        EXPECT_EQ(points.size(), c.count) << c.name;
        for (const ge::Point2d& p : points) EXPECT_NEAR(p.distanceTo(c.centre), c.radius, 1e-9) << c.name;
    }
}

// The sides end at (10, 0) and (0, 4), exactly where the half circles begin, so each joint is
// reached from two members. The outline closes at (0, 0), which therefore appears both first and
// last.
TEST(DiscretizeCurve, CompositeWithArcsClosesAndStaysOnItsMembers) {
    // A slot: two half circles joined by straight sides.
    std::vector<ge::CurvePtr> members;
    members.push_back(Line({0, 0}, {10, 0}));
    members.push_back(std::make_unique<ge::CircArc2d>(ge::Point2d(10, 2), 2.0, -M_PI / 2, M_PI / 2));
    members.push_back(Line({10, 4}, {0, 4}));
    members.push_back(std::make_unique<ge::CircArc2d>(ge::Point2d(0, 2), 2.0, M_PI / 2, 3 * M_PI / 2));
    const auto slot = Chain(std::move(members));
    PointArray points;
    ASSERT_EQ(DiscretizeCurve(slot.get(), 0.1, 6, points), 1);
    EXPECT_TRUE(points.front().isEqualTo(points.back(), kExact));
    // Starts at 1 because each point is also compared with the one before it. The first check
    // catches samples that leave the outline, the second a joint written once by either member.
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_LT(points[i].distanceTo(slot->closestPointTo(points[i])), 1e-9);
        EXPECT_GT(points[i].distanceTo(points[i - 1]), 1e-8) << "repeated point at " << i;
    }
    // 62.83 / 0.1 samples per half circle, all but the joints distinct, plus the two corners.
    EXPECT_GT(points.size(), 120u);
}

// The radius check is what proves the weights are used. At the middle parameter the unweighted
// curve would pass through (0.75, 0.75), 1.06 from the origin, whereas the weight sqrt(0.5) pulls
// that point back to (0.707, 0.707) at distance 1.
TEST(DiscretizeCurve, RationalSplineIsEvaluatedWithItsWeights) {
    // The quarter of the unit circle as a rational quadratic.
    const ge::KnotVector knots({0, 0, 0, 1, 1, 1});
    const ge::NurbCurve2d quarter(2, knots, {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1});
    ASSERT_TRUE(quarter.isValid());
    PointArray points;
    ASSERT_EQ(DiscretizeCurve(&quarter, 0.01, 6, points), 1);
    // 157 samples (length pi/2 over 0.01), thinned where the chord stays within 0.0001.
    EXPECT_GT(points.size(), 50u);
    // Thinning can only remove samples, so the unthinned count of 157 is the upper limit.
    EXPECT_LE(points.size(), 157u);
    EXPECT_TRUE(points.front().isEqualTo({1, 0}, kExact));
    EXPECT_TRUE(points.back().isEqualTo({0, 1}, kExact));
    for (const ge::Point2d& p : points) EXPECT_NEAR(p.distanceTo({0, 0}), 1.0, 1e-12);
}

TEST(DiscretizeCurve, PeriodicSplineIsEvaluatedAsGiven) {
    // A closed uniform cubic B-spline: the square's corners with the first three repeated.
    const ge::KnotVector knots({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Seven control points of degree 3 need 7 + 3 + 1 = 11 knots, which is why the knot vector
    // runs from 0 to 10. Changing the number of points means changing the knots as well.
    const ge::NurbCurve2d loop(3, knots, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}, {}, true);
    ASSERT_TRUE(loop.isValid());
    PointArray points;
    ASSERT_EQ(DiscretizeCurve(&loop, 0.2, 6, points), 1);
    EXPECT_GT(points.size(), 100u);
    EXPECT_TRUE(points.front().isEqualTo(points.back(), kExact));
    for (const ge::Point2d& p : points) EXPECT_LT(loop.distanceTo(p), 1e-9);
    // The spline of a square's corners keeps (P0 + 4 P1 + P2) / 6 = (25/3, 5/3) on it.
    EXPECT_LT(loop.distanceTo({25.0 / 3, 5.0 / 3}), 1e-9);
}

// The circle itself is valid, so its refusals come from the numbers alone. A step of 1e-12 on a
// length of 62.83 would ask for about 6e13 samples, far beyond what an int32_t can count. The
// other cases have no usable step, no vertices, or a vertex that is not a number.
TEST(DiscretizeCurve, RefusesRequestsThatCannotEnd) {
    const ge::CircArc2d circle({0, 0}, 10.0);
    const ge::Polyline2d empty;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ge::Polyline2d broken(PointArray{{0, 0}, {nan, 1}, {2, 2}});
    const struct {
        const char* name;
        const ge::Curve2d* curve;
        double step;
        int32_t minCount;
    } cases[] = {
        {"null curve", nullptr, 0.2, 6},         {"zero step", &circle, 0.0, 6},
        {"negative step", &circle, -0.2, 6},     {"NaN step", &circle, nan, 6},
        {"infinite step", &circle, INFINITY, 6}, {"step far too small", &circle, 1e-12, 6},
        {"negative minimum", &circle, 0.2, -1},  {"absurd minimum", &circle, 0.2, std::numeric_limits<int32_t>::max()},
        {"empty polyline", &empty, 0.2, 6},      {"polyline with a NaN vertex", &broken, 0.2, 6},
    };
    for (const auto& c : cases) {
        // Holds one known point so that a refusal can be seen to leave the caller's list
        // untouched, neither cleared nor partly filled.
        PointArray points{{1, 2}};
        EXPECT_EQ(DiscretizeCurve(c.curve, c.step, c.minCount, points), 0) << c.name;
        ASSERT_EQ(points.size(), 1u) << c.name;
        EXPECT_EQ(points[0].x, 1) << c.name;
    }
}

// In both lists the middle point lies 0.0005 / sqrt(2) = 0.00035 from the line between its
// neighbours, too far for the unconditional limit of 0.0001. The caller's tolerance decides when
// those neighbours are at most 0.5 apart: the close pair is 0.42 apart, the wide pair 0.85, so the
// wide one keeps its point even at tolerance 0.001.
TEST(RemoveCollinearPoints, ToleranceAppliesOnlyBetweenCloseNeighbours) {
    const PointArray nearlyStraight{{0, 0}, {0.15, 0.1505}, {0.3, 0.3}};
    const PointArray wideSpan{{0, 0}, {0.3, 0.3005}, {0.6, 0.6}};
    const struct {
        const char* name;
        PointArray points;
        double tolerance;
        size_t kept;
    } cases[] = {
        {"close neighbours, within the tolerance", nearlyStraight, 0.001, 2},
        {"close neighbours, beyond the tolerance", nearlyStraight, 0.0001, 3},
        {"neighbours more than 0.5 apart", wideSpan, 0.001, 3},
        {"two points stay", {{0, 0}, {1, 1}}, 1.0, 2},
        {"long straight diagonal", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 0.0001, 2},
    };
    for (const auto& c : cases) {
        PointArray points = c.points;
        RemoveCollinearPoints(c.tolerance, points);
        EXPECT_EQ(points.size(), c.kept) << c.name;
        EXPECT_TRUE(points.front().isEqualTo(c.points.front())) << c.name;
        EXPECT_TRUE(points.back().isEqualTo(c.points.back())) << c.name;
    }
}

// The rule as RemoveCollinearPoints states it, through PointLineDeviation itself: its answer on
// points placed right at the thresholds must be the same list, point for point (imported outlines
// are pinned bit for bit).
PointArray CollinearReference(double tolerance, const PointArray& points) {
    // Without an interior point there is nothing to drop. The early return also keeps front() and
    // back() from being called on an empty list.
    if (points.size() < 3) return points;
    PointArray kept{points.front()};
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        // Two different predecessors are in play: `before` is the original neighbour and decides
        // the direction of travel, while `last` is the last point kept and anchors the line that
        // the deviation is measured from. After a drop the two differ.
        const ge::Point2d &before = points[i - 1], &p = points[i], &next = points[i + 1], &last = kept.back();
        // Each product is positive when that coordinate keeps moving the same way through p. A
        // horizontal or vertical run gives a product of 0, fails the strict comparison and keeps
        // its points; so does a point where the path turns back.
        if ((before.x - p.x) * (p.x - next.x) > 0.0 && (before.y - p.y) * (p.y - next.y) > 0.0) {
            const double deviation = std::fabs(PointLineDeviation(last.x, last.y, next.x, next.y, p.x, p.y));
            // Below 0.0001 the distance between the neighbours does not matter. From there up to
            // the tolerance the point goes only if `last` and `next` are at most 0.5 apart,
            // compared as squares: a span of 0.7 gives 0.49, which is more than 0.25.
            if (deviation < 0.0001) continue;
            if (deviation <= tolerance && (next - last).lengthSqrd() <= 0.25) continue;
        }
        kept.push_back(p);
    }
    kept.push_back(points.back());
    return kept;
}

// The fixed seed makes a failure repeatable, and span, wanted and k in the message identify the
// case. The spans 0.3, 0.7 and 40 lie on both sides of the 0.5 limit, and the wanted distances lie
// at both thresholds and at twice their values.
TEST(RemoveCollinearPoints, DecidesAsTheDeviationDoesRightAtTheThresholds) {
    std::mt19937_64 random(78);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double tolerance = 0.01;
    size_t dropped = 0, checked = 0;
    for (const double span : {0.3, 0.7, 40.0}) {
        for (const double wanted : {0.0001, tolerance, 0.0002, 0.02}) {
            for (int k = 0; k < 2000; ++k) {
                // A middle point at `wanted` (nudged by a few units in the last place) from the line
                // between two neighbours of any direction, x and y running through it.
                const double angle = 0.05 + unit(random) * 1.4 + (k % 4) * 1.5707963267948966;
                // The angle stays between 0.05 and 1.45 within a quarter turn, so neither
                // coordinate stands still, which would keep the middle point whatever its
                // deviation. The k % 4 term turns the line through all four quadrants.
                const ge::Vector2d along(std::cos(angle), std::sin(angle));
                const ge::Point2d last(unit(random) * 100 - 50, unit(random) * 100 - 50);
                const ge::Point2d next = last + along * span;
                const double share = 0.2 + 0.6 * unit(random);
                // k % 9 - 4 runs from -4 to 4, so the distance is nudged to either side of the
                // threshold by a few rounding steps. The parity of k picks the side of the line.
                const double distance = wanted * (1.0 + (k % 9 - 4) * 2.2e-16) * (k % 2 ? 1.0 : -1.0);
                const ge::Point2d middle = last + along * (span * share) + along.perpVector() * distance;
                const PointArray points{last, middle, next};
                PointArray cleaned = points;
                RemoveCollinearPoints(tolerance, cleaned);
                const PointArray expected = CollinearReference(tolerance, points);
                // With three points in and both ends staying, equal sizes mean that the same
                // decision was made about the middle one.
                ASSERT_EQ(cleaned.size(), expected.size()) << span << " " << wanted << " " << k;
                dropped += cleaned.size() == 2 ? 1 : 0;
                ++checked;
            }
        }
    }
    // Both sides of both thresholds came up.
    EXPECT_GT(dropped, checked / 4);
    EXPECT_LT(dropped, checked * 3 / 4);
}

// The three converters share one list, so the size after each pair of calls shows that a success
// adds one polyline and a null curve returns 0 and adds none. The flags are summed to check that
// all four are on by default.
TEST(ToPolylines, EachConversionAppendsOnePolyline) {
    DiscretizeOptions options;
    EXPECT_EQ(options.tolerance, 0.2);
    EXPECT_EQ(options.MinPointNum, 6);
    EXPECT_EQ(
        options.discretizeArcs + options.discretizeEllipses + options.discretizeSplines + options.discretizeComposites,
        4);

    PolylineList polylines;
    const ge::CircArc2d circle({0, 0}, 10.0);
    EXPECT_EQ(CurveToPolylineByDiscretizing(&circle, options, polylines), 1);
    EXPECT_EQ(CurveToPolylineByDiscretizing(nullptr, options, polylines), 0);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0]->numFitPoints(), 314);

    std::vector<ge::CurvePtr> sides;
    sides.push_back(Line({0, 0}, {3, 0}));
    sides.push_back(Line({3, 0}, {3, 3}));
    sides.push_back(Line({3, 3}, {0, 0}));
    const auto triangle = Chain(std::move(sides));
    EXPECT_EQ(CompositeToPolylines(triangle.get(), options, polylines), 1);
    EXPECT_EQ(CompositeToPolylines(nullptr, options, polylines), 0);
    ASSERT_EQ(polylines.size(), 2u);
    // The first corner comes back at the end, so a closed triangle has four points.
    ExpectPoints(polylines[1]->points(), {{0, 0}, {3, 0}, {3, 3}, {0, 0}}, "triangle corners kept");

    const ge::KnotVector knots({0, 0, 0, 0, 1, 1, 1, 1});
    const ge::NurbCurve2d spline(3, knots, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    const double length = spline.length();
    EXPECT_EQ(SplineToPolyline(&spline, options, polylines), 1);
    EXPECT_EQ(SplineToPolyline(nullptr, options, polylines), 0);
    ASSERT_EQ(polylines.size(), 3u);
    // The cast rounds down just as the sampling does. Equality also means that thinning removed
    // none of this spline's samples.
    EXPECT_EQ(polylines[2]->numFitPoints(), static_cast<int>(length / 0.2));
}

// The angle step is the tolerance over the larger radius, and the end point is added after the
// last angle below it. The quarter has 0.2 / 4 = 0.05 per step, so 1.571 holds the 32 angles from
// 0 to 1.55, and the end makes 33. The tiny ellipse would step by 2 radians, so the minimum of 6
// applies and the end makes 7. Axes (0, 1) and (1, 0) make the second arc turn clockwise.
TEST(EllipArcToPolyline, PointsFollowTheAxesInBothTurningSenses) {
    const struct {
        const char* name;
        ge::EllipArc2d arc;
        size_t count;
    } cases[] = {
        // 2 pi over 0.2/10 gives 315 angles below the end, then the end point.
        {"full ellipse", ge::EllipArc2d({1, 2}, {1, 0}, {0, 1}, 10, 5), 316},
        {"clockwise quarter", ge::EllipArc2d({0, 0}, {0, 1}, {1, 0}, 4, 2, 0, M_PI / 2), 33},
        {"tiny ellipse keeps the minimum", ge::EllipArc2d({0, 0}, {1, 1}, {-1, 1}, 0.1, 0.05), 7},
    };
    for (const auto& c : cases) {
        PolylineList polylines;
        ASSERT_EQ(EllipArcToPolyline(&c.arc, DiscretizeOptions{}, polylines), 1) << c.name;
        const PointArray& points = polylines[0]->points();
        EXPECT_EQ(points.size(), c.count) << c.name;
        EXPECT_TRUE(points.front().isEqualTo(c.arc.startPoint(), kExact)) << c.name;
        EXPECT_TRUE(points.back().isEqualTo(c.arc.endPoint(), kExact)) << c.name;
        for (const ge::Point2d& p : points) EXPECT_TRUE(c.arc.isOn(p, ge::Tol(1e-9, 1e-9))) << c.name;
    }
    // All three refusals share this list, so the final empty() check covers a point-like ellipse,
    // a zero step and a null arc together.
    PolylineList polylines;
    const ge::EllipArc2d pointLike({0, 0}, {1, 0}, {0, 1}, 0, 0);
    EXPECT_EQ(EllipArcToPolyline(&pointLike, DiscretizeOptions{}, polylines), 0);
    DiscretizeOptions noStep;
    noStep.tolerance = 0;
    const ge::EllipArc2d ellipse({0, 0}, {1, 0}, {0, 1}, 10, 5);
    EXPECT_EQ(EllipArcToPolyline(&ellipse, noStep, polylines), 0);
    EXPECT_EQ(EllipArcToPolyline(nullptr, DiscretizeOptions{}, polylines), 0);
    EXPECT_TRUE(polylines.empty());
}

}  // namespace
}  // namespace kestrix
