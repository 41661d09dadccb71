/*
 * Checks the plane geometry helpers of the commands against values worked out by hand, mostly as
 * tables of cases run through one loop. The cases fix the conventions callers depend on: signs,
 * which end a distance is measured from, the range of angles, and what is left untouched on
 * failure.
 */
#include "commands/base/geometry/PointMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrix {
namespace {

struct DeviationCase {
    const char* name;
    double x1, y1, x2, y2, px, py;
    double expected;
};

TEST(PointLineDeviation, SignedAcrossTheLineOrDistanceToTheNearerEnd) {
    // The sign does not mean left or right of travel: above the horizontal line is positive, yet
    // on the slanted and vertical lines the side of larger x is. Beyond an end in both x and y the
    // result is the plain distance to that end, so (12, 13) gives sqrt(4 + 9). The point (11, 9)
    // is beyond in x only and keeps the signed (11 - 9) / sqrt(2).
    const DeviationCase cases[] = {
        {"slanted line, point between the ends", 0, 0, 10, 10, 2, 8, -6 / std::sqrt(2.0)},
        {"slanted line, other side", 0, 0, 10, 10, 8, 2, 6 / std::sqrt(2.0)},
        {"horizontal line above", 0, 0, 10, 0, 5, 3, 3},
        {"horizontal line below", 0, 0, 10, 0, 5, -3, -3},
        {"vertical line", 0, 0, 0, 10, 2, 5, 2},
        {"beyond both ends in x and y", 0, 0, 10, 10, 12, 13, std::sqrt(13.0)},
        {"beyond the start", 0, 0, 10, 10, -1, -2, std::sqrt(5.0)},
        {"beyond in x only stays signed", 0, 0, 10, 10, 11, 9, std::sqrt(2.0)},
    };
    for (const DeviationCase& c : cases)
        EXPECT_NEAR(PointLineDeviation(c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.expected, 1e-12) << c.name;
}

struct PointOnLineCase {
    double bx, by;
    int32_t side;
    double ex, ey;
};

TEST(PointOnLineAtDistance, SidesMeasureFromTheRightEndInTheRightDirection) {
    // Side 0 measures from the first end towards the second, -1 from the first end away from it,
    // and 1 onwards from the second. With the second end at (3, 4) and distance 5 these give (3,
    // 4), (-3, -4) and (6, 8). The distance may pass the second end: (0, 4) with side 0 gives (0,
    // 5).
    const PointOnLineCase cases[] = {
        {3, 4, 0, 3, 4},    {3, 4, -1, -3, -4},  {3, 4, 1, 6, 8}, {-3, -4, 0, -3, -4},
        {-3, -4, -1, 3, 4}, {-3, -4, 1, -6, -8}, {0, 4, 0, 0, 5}, {-4, 0, 1, -9, 0},
    };
    for (const PointOnLineCase& c : cases) {
        ge::Point2d point(99, 99);
        ASSERT_TRUE(PointOnLineAtDistance(0, 0, c.bx, c.by, 5, c.side, point));
        EXPECT_NEAR(point.x, c.ex, 1e-12) << c.bx << "," << c.by << " side " << c.side;
        EXPECT_NEAR(point.y, c.ey, 1e-12) << c.bx << "," << c.by << " side " << c.side;
    }
}

TEST(PointOnLineAtDistance, UnknownSideOrCoincidentEndsLeaveThePoint) {
    // A value no case could produce, so finding it unchanged shows that both refused calls wrote
    // nothing.
    ge::Point2d point(99, 99);
    EXPECT_FALSE(PointOnLineAtDistance(0, 0, 3, 4, 5, 2, point));
    EXPECT_FALSE(PointOnLineAtDistance(1, 1, 1, 1, 5, 0, point));
    EXPECT_EQ(point.x, 99);
    EXPECT_EQ(point.y, 99);
}

TEST(PointMath, AnglesAndRotations) {
    EXPECT_DOUBLE_EQ(AngleDegrees(0, 0, 0, -1), 270.0);
    EXPECT_DOUBLE_EQ(AngleDegrees(0, 0, -1, 0), 180.0);
    EXPECT_DOUBLE_EQ(AngleDegrees(2, 2, 3, 3), 45.0);
    // The same direction as in the first check, but in radians and negative: AngleDegrees gives
    // 270 where this gives -pi / 2.
    EXPECT_DOUBLE_EQ(DirectionAngle(0, 0, 0, -1), -M_PI / 2);
    EXPECT_DOUBLE_EQ(PointDistance(1, 1, 4, 5), 5.0);

    // A zero vector has no direction to turn and must come back as exact zeros.
    const ge::Vector2d zero = RotateVector(0, 0, 1.234);
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    // The centre comes first: (1, 0) lies straight below (1, 1), and a quarter turn
    // counter-clockwise takes it to the right, to (2, 1).
    const ge::Point2d turned = RotatePointAbout(1, 1, 1, 0, M_PI / 2);
    EXPECT_NEAR(turned.x, 2.0, 1e-15);
    EXPECT_NEAR(turned.y, 1.0, 1e-15);
}

TEST(RemoveRepeatedPoints, ComparesEachPointWithItsPredecessorInTheList) {
    // A creeping run: each step is within the tolerance of the one before, so all of it goes.
    PointArray points{{0, 0}, {0.6e-8, 0}, {1.2e-8, 0}, {1, 0}, {1, 0}, {1, 1}};
    // The third point is 1.2e-8 from the first, beyond the tolerance, but only 0.6e-8 from the
    // second. Comparing with the last point kept would leave four points instead of three.
    RemoveRepeatedPoints(points, 1e-8);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 0.0);
    EXPECT_EQ(points[1].x, 1.0);
    EXPECT_EQ(points[2].y, 1.0);

    PointArray single{{5, 5}};
    RemoveRepeatedPoints(single, 1e-8);
    EXPECT_EQ(single.size(), 1u);
}

}  // namespace
}  // namespace kestrix
