/*
 * Checks the arc builders against geometry worked out by hand. MakeArcFromAngles and
 * MakeArcFromBulge return an arc that tests false when it is refused, so it is asserted before it
 * is read. The two Append functions add points to the caller's array and report success
 * separately. No state is shared between the tests.
 */
#include "commands/base/geometry/ArcBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrix {
namespace {

constexpr double kDeg = M_PI / 180.0;

// Angles are in degrees, and sweepDeg is the counter-clockwise turn from start to end. From 350 to
// 10 that is 20, not -340; equal angles mean a full circle of 360.
struct AnglesCase {
    double startDeg, endDeg;
    double sweepDeg;
    double throughDeg;  // an angle the arc must pass
};

TEST(MakeArcFromAngles, RunsCounterClockwiseFromStartToEnd) {
    const AnglesCase cases[] = {
        {350, 10, 20, 0}, {10, 350, 340, 180}, {0, 90, 90, 45}, {-90, 90, 180, 0}, {30, 30, 360, 210},
    };
    for (const AnglesCase& c : cases) {
        auto arc = MakeArcFromAngles(5, -3, 2, c.startDeg, c.endDeg);
        ASSERT_TRUE(arc) << c.startDeg << " to " << c.endDeg;
        EXPECT_FALSE(arc->isClockWise());
        // Length is radius times sweep in radians, about 0.698 for 350 to 10. The end points alone
        // could not tell this arc from the rest of the circle.
        EXPECT_NEAR(arc->length(), 2 * c.sweepDeg * kDeg, 1e-9) << c.startDeg << " to " << c.endDeg;
        const ge::Point2d start(5 + 2 * std::cos(c.startDeg * kDeg), -3 + 2 * std::sin(c.startDeg * kDeg));
        const ge::Point2d end(5 + 2 * std::cos(c.endDeg * kDeg), -3 + 2 * std::sin(c.endDeg * kDeg));
        const ge::Point2d through(5 + 2 * std::cos(c.throughDeg * kDeg), -3 + 2 * std::sin(c.throughDeg * kDeg));
        EXPECT_TRUE(arc->startPoint().isEqualTo(start, ge::Tol(1e-9, 1e-9))) << c.startDeg;
        EXPECT_TRUE(arc->endPoint().isEqualTo(end, ge::Tol(1e-9, 1e-9))) << c.endDeg;
        EXPECT_TRUE(arc->isOn(through, ge::Tol(1e-9, 1e-9))) << c.startDeg << " to " << c.endDeg;
    }
}

TEST(MakeArcFromAngles, RefusesArcsWithoutARadius) {
    // NaN compares false with every number, so a check such as radius <= 0 does not catch it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(MakeArcFromAngles(0, 0, 0, 0, 90));
    EXPECT_FALSE(MakeArcFromAngles(0, 0, -1, 0, 90));
    EXPECT_FALSE(MakeArcFromAngles(0, 0, nan, 0, 90));
    EXPECT_FALSE(MakeArcFromAngles(0, 0, 1, nan, 90));
}

// The bulge is the tangent of a quarter of the included angle. For tan(pi/8) that angle is 90
// degrees, so the chord of 2 gives radius 1 / sin(45 degrees) = sqrt(2) and centre (1, 1).
TEST(MakeArcFromBulge, SignOfTheBulgeChoosesTheSide) {
    struct Case {
        double bulge;
        ge::Point2d through;
        double radius;
    };
    const Case cases[] = {
        {1.0, {1, -1}, 1.0},  // half circle, counter-clockwise from (0,0) to (2,0)
        {-1.0, {1, 1}, 1.0},  // clockwise: the other half
        {std::tan(M_PI / 8), {1, 1 - std::sqrt(2.0)}, std::sqrt(2.0)},  // quarter circle below the chord
    };
    for (const Case& c : cases) {
        auto arc = MakeArcFromBulge({0, 0}, {2, 0}, c.bulge);
        ASSERT_TRUE(arc) << c.bulge;
        // This holds for the negative bulge too, so the ends are checked to lie on the arc, not
        // which of them is the start.
        EXPECT_FALSE(arc->isClockWise());
        EXPECT_NEAR(arc->radius(), c.radius, 1e-12);
        EXPECT_TRUE(arc->isOn(c.through, ge::Tol(1e-9, 1e-9))) << c.bulge;
        EXPECT_TRUE(arc->isOn({0, 0}, ge::Tol(1e-9, 1e-9)));
        EXPECT_TRUE(arc->isOn({2, 0}, ge::Tol(1e-9, 1e-9)));
    }
    EXPECT_FALSE(MakeArcFromBulge({0, 0}, {2, 0}, 0.0));
    EXPECT_FALSE(MakeArcFromBulge({1, 1}, {1, 1}, 1.0));
}

// Every point on the circle about the expected centre, turning the expected way, ending at A.
void ExpectLeadArc(const PointArray& points, size_t count, ge::Point2d centre, double radius, double turn) {
    ASSERT_EQ(points.size(), count);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].distanceTo(centre), radius, 1e-12) << i;
        if (i > 0) {
            // Successive radii have a positive cross product when turning counter-clockwise; a
            // turn of -1 flips the sign for clockwise arcs.
            EXPECT_GT(turn * (points[i - 1] - centre).crossProduct(points[i] - centre), 0.0) << i;
        }
    }
}

TEST(LeadArcs, QuarterArcArrivesAtAAlongTheDirectionToB) {
    PointArray left, right;
    ASSERT_TRUE(AppendQuarterArcPoints(0, 0, 10, 0, 2, 1, left));
    ASSERT_TRUE(AppendQuarterArcPoints(0, 0, 10, 0, 2, 0, right));
    // 90 degrees in steps of 2, both ends included, make 46 points. The flag 1 puts the centre
    // left of the direction from A to B, 0 right.
    ExpectLeadArc(left, 46, {0, 2}, 2, 1.0);
    ExpectLeadArc(right, 46, {0, -2}, 2, -1.0);
    EXPECT_NEAR(left.front().x, -2, 1e-12);
    EXPECT_NEAR(left.front().y, 2, 1e-12);
    EXPECT_NEAR(left.back().distanceTo({0, 0}), 0, 1e-12);
    EXPECT_NEAR(right.back().distanceTo({0, 0}), 0, 1e-12);
    // The last step runs along +x, the direction from A to B.
    const ge::Vector2d arrival = left.back() - left[left.size() - 2];
    EXPECT_GT(arrival.x, 0);
    // The last chord spans 2 degrees, so it is tilted by 1 degree: a slope of about 0.0175.
    EXPECT_NEAR(arrival.y / arrival.x, 0, 0.02);
}

TEST(LeadArcs, TangentArcStopsShortOfA) {
    // The count is (90 - angle) / 2 rounded down, plus 1: 31 degrees leaves 59, so 29 steps and 30
    // points. At 91 nothing is added, yet the call succeeds.
    const struct {
        double angle;
        size_t count;
    } cases[] = {{0, 46}, {30, 31}, {31, 30}, {90, 1}, {91, 0}, {-90, 91}};
    for (const auto& c : cases) {
        PointArray points{{7, 7}};  // appended to, never replaced
        ASSERT_TRUE(AppendTangentArcPoints(0, 0, 0, 10, 3, 1, points, c.angle));
        EXPECT_EQ(points.size(), c.count + 1) << c.angle;
        EXPECT_EQ(points.front().x, 7);
    }
}

TEST(LeadArcs, RefusesBadRadiusOrAngle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PointArray points;
    EXPECT_FALSE(AppendQuarterArcPoints(0, 0, 1, 0, 0, 1, points));
    EXPECT_FALSE(AppendQuarterArcPoints(0, 0, 1, 0, -2, 1, points));
    EXPECT_FALSE(AppendQuarterArcPoints(nan, 0, 1, 0, 2, 1, points));
    EXPECT_FALSE(AppendTangentArcPoints(0, 0, 1, 0, 2, 1, points, nan));
    // Would otherwise loop a trillion times round the circle.
    EXPECT_FALSE(AppendTangentArcPoints(0, 0, 1, 0, 2, 1, points, -1e12));
    // The refused calls share one array, so a point added before refusing would show here.
    EXPECT_TRUE(points.empty());
}

}  // namespace
}  // namespace kestrix
