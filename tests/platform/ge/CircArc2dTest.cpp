// Circular arcs: the constructions, evaluation, point queries, crossings, cutting, transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/Line2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Matrix2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

// AngleRangeRules starts from this default too: it recognises an untouched arc by its radius of 1.
TEST(CircArc2dTest, DefaultIsCounterClockwiseUnitCircle) {
    const CircArc2d arc;
    EXPECT_EQ(arc.radius(), 1.0);
    EXPECT_FALSE(arc.isClockWise());
    EXPECT_TRUE(arc.isClosed());
    EXPECT_NEAR(arc.length(), 2 * kPi, 1e-14);
    EXPECT_EQ(arc.type(), EntityId::kCircArc2d);
}

TEST(CircArc2dTest, CentreRadiusAnglesReferenceVectorAndDirection) {
    struct Case {
        // Angles count from the reference vector in the arc's own direction, so the same 0 to 90
        // degrees ends at (0, 1) counter-clockwise and at (0, -1) clockwise. The reference vector
        // (0, 3) gives only a direction; the radius stays 1.
        const char* name;
        CircArc2d arc;
        Point2d start, end, middle;
    } cases[] = {
        {"ccw quarter", CircArc2d({1, 1}, 2, 0, kPi / 2), {3, 1}, {1, 3}, {1 + std::sqrt(2.0), 1 + std::sqrt(2.0)}},
        {"cw quarter",
         CircArc2d({0, 0}, 1, 0, kPi / 2, Vector2d::kXAxis, true),
         {1, 0},
         {0, -1},
         {std::sqrt(0.5), -std::sqrt(0.5)}},
        {"ref vector +y",
         CircArc2d({0, 0}, 1, 0, kPi / 2, Vector2d(0, 3)),
         {0, 1},
         {-1, 0},
         {-std::sqrt(0.5), std::sqrt(0.5)}},
        {"end below start wraps", CircArc2d({0, 0}, 1, 1.5 * kPi, 0.5 * kPi), {0, -1}, {0, 1}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPoint(c.arc.startPoint(), c.start);
        ExpectPoint(c.arc.endPoint(), c.end);
        // Halfway between the two angles shows which way round the arc goes, which its ends alone
        // cannot. For 1.5 pi to 0.5 pi the end is taken a turn later, at 2.5 pi, so the middle is
        // 2 pi, the point (1, 0).
        ExpectPoint(c.arc.evalPoint(0.5 * (c.arc.startAng() + c.arc.endAng())), c.middle);
    }
}

TEST(CircArc2dTest, AngleRangeRules) {
    // Equal angles mean an empty sweep, not a full circle.
    const CircArc2d equal({0, 0}, 1, 1.0, 1.0);
    EXPECT_EQ(equal.endAng() - equal.startAng(), 0.0);
    // A sweep of 5 pi is cut down to one full turn.
    const CircArc2d beyondFullTurn({0, 0}, 1, 0.0, 5 * kPi);
    EXPECT_NEAR(beyondFullTurn.endAng() - beyondFullTurn.startAng(), 2 * kPi, 1e-15);
    // The start of 710 degrees is brought back to 350, and the end of 10 degrees is raised to 370
    // to stay above it, which leaves a sweep of 20 degrees.
    const CircArc2d shifted({0, 0}, 1, 350.0 * kPi / 180 + 2 * kPi, 10.0 * kPi / 180);
    EXPECT_NEAR(shifted.startAng(), 350.0 * kPi / 180, 1e-12);
    EXPECT_NEAR(shifted.endAng() - shifted.startAng(), 20.0 * kPi / 180, 1e-12);
    ExpectPoint(shifted.evalPoint(2 * kPi), {1, 0});  // passes through angle 0
    CircArc2d arc;
    // A negative radius, a centre that is not a number and a reference vector without a direction
    // are each refused.
    EXPECT_FALSE(arc.set({0, 0}, -1.0));
    EXPECT_FALSE(arc.set({0, kNaN}, 1.0));
    EXPECT_FALSE(arc.set({0, 0}, 1.0, 0, 1, Vector2d(0, 0)));
    EXPECT_EQ(arc.radius(), 1.0);  // refused sets leave the arc as it was
}

TEST(CircArc2dTest, ThroughThreePoints) {
    // The order of the points decides the direction: going from (1, 0) by (0, 1) to (-1, 0) turns
    // left, so the arc is counter-clockwise.
    const CircArc2d ccw({1, 0}, {0, 1}, {-1, 0});
    ExpectPoint(ccw.center(), {0, 0});
    EXPECT_NEAR(ccw.radius(), 1.0, 1e-15);
    EXPECT_FALSE(ccw.isClockWise());
    ExpectPoint(ccw.startPoint(), {1, 0});
    ExpectPoint(ccw.endPoint(), {-1, 0});
    EXPECT_TRUE(ccw.isOn({0, 1}));
    EXPECT_FALSE(ccw.isOn({0, -1}));
    // The same half circle walked from the other end: the points on it are the same, only the
    // direction changes.
    const CircArc2d cw({-1, 0}, {0, 1}, {1, 0});
    EXPECT_TRUE(cw.isClockWise());
    ExpectPoint(cw.startPoint(), {-1, 0});
    ExpectPoint(cw.endPoint(), {1, 0});
    EXPECT_TRUE(cw.isOn({0, 1}));
    // A major arc: the middle point lies on the long way round.
    const CircArc2d major({1, 0}, {0, -1}, {0, 1});
    // From angle 0 the arc goes down through -90 degrees and on to -270, three quarters of a turn.
    // The short way to (0, 1) would miss the middle point.
    EXPECT_TRUE(major.isClockWise());
    EXPECT_NEAR(major.length(), 1.5 * kPi, 1e-12);
    CircArc2d arc;
    EXPECT_FALSE(arc.set(Point2d(0, 0), Point2d(1, 0), Point2d(2, 0)));  // collinear
    // Two different points lie on endlessly many circles, so a repeated point leaves the arc
    // undefined.
    EXPECT_FALSE(arc.set(Point2d(0, 0), Point2d(1, 1), Point2d(0, 0)));  // start = end
}

TEST(CircArc2dTest, FromTwoPointsAndBulge) {
    struct Case {
        const char* name;
        // In the tangent form this is the tangent of a quarter of the sweep, so 1 means 4 * 45 =
        // 180 degrees, and a negative value turns clockwise. In the height form it is the distance
        // from the middle of the chord to the middle of the arc.
        double bulge;
        bool heightForm;
        bool clockwise;
        Point2d centre;
        double radius;
        Point2d through;
    } cases[] = {
        {"tan form half circle ccw", 1.0, false, false, {0, 0}, 1.0, {0, -1}},
        {"tan form half circle cw", -1.0, false, true, {0, 0}, 1.0, {0, 1}},
        {"height form quarter",
         1.0 - std::sqrt(0.5),
         true,
         false,
         {0, std::sqrt(0.5) - 0.0},
         1.0,
         {0, std::sqrt(0.5) - 1}},
        {"height form three quarters",
         1.0 + std::sqrt(0.5),
         true,
         false,
         {0, -std::sqrt(0.5)},
         1.0,
         {0, -std::sqrt(0.5) - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Half the chord. A quarter circle of radius 1 has a chord of sqrt(2), and so does the
        // three-quarter one. With height h the radius is (half * half + h * h) / (2 * h); for h =
        // 0.293 that is 0.586 / 0.586 = 1.
        const double half = c.heightForm ? std::sqrt(0.5) : 1.0;
        const CircArc2d arc(Point2d(-half, 0), Point2d(half, 0), c.bulge, c.heightForm);
        EXPECT_EQ(arc.isClockWise(), c.clockwise);
        ExpectPoint(arc.center(), c.centre);
        EXPECT_NEAR(arc.radius(), c.radius, 1e-12);
        ExpectPoint(arc.startPoint(), {-half, 0});
        ExpectPoint(arc.endPoint(), {half, 0});
        EXPECT_TRUE(arc.isOn(c.through, Tol(1e-9, 1e-9)));
    }
    CircArc2d arc;
    // A bulge of zero describes the straight chord, which has no centre, and equal end points give
    // no chord at all.
    EXPECT_FALSE(arc.set(Point2d(0, 0), Point2d(1, 0), 0.0, false));
    EXPECT_FALSE(arc.set(Point2d(0, 0), Point2d(0, 0), 1.0, false));
}

TEST(CircArc2dTest, ClosestPointParamAndDistance) {
    const CircArc2d arc({0, 0}, 2, 0, kPi / 2);
    struct Case {
        Point2d query;
        Point2d nearest;
    } cases[] = {
        {{3, 3}, {std::sqrt(2.0), std::sqrt(2.0)}},
        {{1, 0.2}, {2 * std::cos(std::atan2(0.2, 1)), 2 * std::sin(std::atan2(0.2, 1))}},
        {{5, -1}, {2, 0}},
        {{-1, 5}, {0, 2}},
        {{-3, -0.1}, {0, 2}},  // outside the sweep: the end with the smaller turn
        {{0, 0}, {2, 0}},      // the centre: every point is nearest; the start is taken
    };
    // Within the sweep the nearest point lies on the ray from the centre, so (3, 3) goes to 45
    // degrees. Outside it an end is taken: (-3, -0.1) lies at about 182 degrees, 92 past the end
    // but 178 from the start.
    for (const Case& c : cases) {
        const Point2d p = arc.closestPointTo(c.query);
        ExpectPoint(p, c.nearest, 1e-12);
        EXPECT_NEAR(arc.distanceTo(c.query), c.query.distanceTo(c.nearest), 1e-12);
    }
    // Only the direction from the centre counts here, so points off the circle have a parameter
    // too.
    EXPECT_NEAR(arc.paramOf({0, 7}), kPi / 2, 1e-15);
    EXPECT_NEAR(arc.paramOf({1, 1}), kPi / 4, 1e-15);
    EXPECT_TRUE(arc.isInside({1, 1}));
    EXPECT_TRUE(arc.isInside({-1, -1}));  // inside the full circle
    // A point on the circle itself does not count as inside.
    EXPECT_FALSE(arc.isInside({2, 0}));
}

TEST(CircArc2dTest, IntersectWithLines) {
    const CircArc2d circle({0, 0}, 1);
    struct Case {
        const char* name;
        LineSeg2d line;
        int count;
    } cases[] = {
        {"through", LineSeg2d({-2, 0}, {2, 0}), 2},         {"tangent", LineSeg2d({-2, 1}, {2, 1}), 1},
        {"miss", LineSeg2d({-2, 1.5}, {2, 1.5}), 0},        {"ends inside", LineSeg2d({-0.5, 0}, {2, 0}), 1},
        {"short of it", LineSeg2d({-0.5, 0}, {0.5, 0}), 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the call writes the count even when there is no crossing.
        int n = -1;
        Point2d p1, p2;
        EXPECT_EQ(circle.intersectWith(c.line, n, p1, p2), c.count > 0) << c.name;
        EXPECT_EQ(n, c.count) << c.name;
        // The points are looked at only when the count says they were set.
        if (n >= 1) {
            EXPECT_NEAR(p1.distanceTo({0, 0}), 1.0, 1e-12) << c.name;
        }
    }
    const CircArc2d upperHalf({0, 0}, 1, 0, kPi);
    int n = 0;
    Point2d p1, p2;
    // The endless line x = 0 meets the full circle at (0, 1) and (0, -1), but only the first lies
    // on the upper half.
    EXPECT_TRUE(upperHalf.intersectWith(Line2d({0, -5}, Vector2d(0, 1)), n, p1, p2));
    EXPECT_EQ(n, 1);
    ExpectPoint(p1, {0, 1});
}

TEST(CircArc2dTest, IntersectWithArcs) {
    const CircArc2d a({0, 0}, 1);
    struct Case {
        const char* name;
        CircArc2d b;
        int count;
    } cases[] = {
        {"two points", CircArc2d({1, 0}, 1), 2},          {"touching outside", CircArc2d({2, 0}, 1), 1},
        {"touching inside", CircArc2d({0.5, 0}, 0.5), 1}, {"apart", CircArc2d({3, 0}, 1), 0},
        {"same circle", CircArc2d({0, 0}, 1), 0},         {"only the upper half", CircArc2d({1, 0}, 1, 0, kPi), 1},
    };
    for (const Case& c : cases) {
        int n = -1;
        Point2d p1, p2;
        // Circles of radius 1 whose centres are 1 apart cross at (0.5, 0.866) and (0.5, -0.866);
        // the half arc keeps just the upper one. Coinciding circles share endless points and are
        // reported as having none.
        a.intersectWith(c.b, n, p1, p2);
        EXPECT_EQ(n, c.count) << c.name;
        for (int i = 0; i < n; ++i) {
            const Point2d& p = i == 0 ? p1 : p2;
            EXPECT_TRUE(a.isOn(p, Tol(1e-9, 1e-9)) && c.b.isOn(p, Tol(1e-9, 1e-9))) << c.name;
        }
    }
}

TEST(CircArc2dTest, LengthsSplitAndReverse) {
    const CircArc2d arc({0, 0}, 2, 0, kPi);
    // Length is radius times angle: 2 * pi / 2 = pi.
    EXPECT_NEAR(arc.length(0, kPi / 2), kPi, 1e-14);
    EXPECT_NEAR(arc.paramAtLength(0, kPi), kPi / 2, 1e-14);
    // The false flag measures backwards: a length of pi on radius 2 is a quarter turn, from pi
    // down to pi / 2.
    EXPECT_NEAR(arc.paramAtLength(kPi, kPi, false), kPi / 2, 1e-14);
    CurvePtr first, second;
    arc.getSplitCurves(kPi / 2, first, second);
    // Both pieces are dereferenced below, so the test must stop here if either is null.
    ASSERT_TRUE(first && second);
    ExpectPoint(first->endPoint(), {0, 2});
    ExpectPoint(second->startPoint(), {0, 2});
    EXPECT_NEAR(first->length() + second->length(), arc.length(), 1e-12);
    CircArc2d reversed = arc;
    reversed.reverseParam();
    EXPECT_TRUE(reversed.isClockWise());
    ExpectPoint(reversed.startPoint(), {-2, 0});
    ExpectPoint(reversed.endPoint(), {2, 0});
    const auto forward = arc.getSamplePoints(9), backward = reversed.getSamplePoints(9);
    // Reversing keeps the points and changes only their order, so sample 0 of one matches sample 8
    // of the other.
    for (int i = 0; i < 9; ++i) ExpectPoint(forward[i], backward[8 - i]);
}

TEST(CircArc2dTest, TransformsFollowTheCircle) {
    CircArc2d arc({1, 0}, 1, 0, kPi / 2);
    EXPECT_TRUE(arc.rotateBy(kPi / 2, {0, 0}));
    ExpectPoint(arc.center(), {0, 1});
    ExpectPoint(arc.startPoint(), {0, 2});
    // After the rotation the arc runs from (0, 2) to (-1, 1) about (0, 1). Mirroring takes its end
    // to (1, 1) and turns its direction round.
    EXPECT_TRUE(arc.mirror(Line2d::kYAxis));
    EXPECT_TRUE(arc.isClockWise());
    ExpectPoint(arc.startPoint(), {0, 2});
    ExpectPoint(arc.endPoint(), {1, 1});
    EXPECT_TRUE(arc.scaleBy(3.0, {0, 0}));
    EXPECT_NEAR(arc.radius(), 3.0, 1e-14);
    ExpectPoint(arc.endPoint(), {3, 3});
    // Unequal scale factors would make an ellipse, which this type cannot hold, so the call is
    // refused and the radius stays 3.
    EXPECT_FALSE(arc.transformBy(Matrix2d::scaling(2.0, 1.0, {0, 0})));
    EXPECT_NEAR(arc.radius(), 3.0, 1e-14);
}

TEST(CircArc2dTest, BoundBlockTakesQuadrantPoints) {
    const BoundBlock2d quarter = CircArc2d({0, 0}, 1, 0, kPi / 2).orthoBoundBlock();
    ExpectPoint(quarter.minPoint(), {0, 0});
    ExpectPoint(quarter.maxPoint(), {1, 1});
    // Both ends are at a height of sqrt(0.5); the top of 1 comes from the quadrant point at 90
    // degrees between them. A box built from the ends alone would be too low.
    const BoundBlock2d top = CircArc2d({0, 0}, 1, kPi / 4, 3 * kPi / 4).orthoBoundBlock();
    EXPECT_NEAR(top.maxPoint().y, 1.0, 1e-15);
    EXPECT_NEAR(top.minPoint().y, std::sqrt(0.5), 1e-15);
    // Clockwise, the same angles run from (1, 0) down to (0, -1), so the box lies below the
    // centre.
    const BoundBlock2d clockwise = CircArc2d({0, 0}, 1, 0, kPi / 2, Vector2d::kXAxis, true).orthoBoundBlock();
    EXPECT_NEAR(clockwise.minPoint().y, -1.0, 1e-15);
}
