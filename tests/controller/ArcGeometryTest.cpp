// Arcs by end point and radius: centre, sweep and the refused cases.
#include <gtest/gtest.h>

#include "controller/ArcGeometry.h"

namespace {

using kmx::ArcCentreFromEnd;

// The arc starts at the origin. The chord of 100 equals the diameter, so the centre is its
// midpoint (50, 0) for both directions and only the sign of the sweep changes.
TEST(ArcGeometryTest, HalfCircleBothWays) {
    auto forward = ArcCentreFromEnd(100, 0, 50, 1);
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->centreA, 50);
    EXPECT_EQ(forward->centreB, 0);
    EXPECT_DOUBLE_EQ(forward->sweepDegrees, 180.0);
    auto back = ArcCentreFromEnd(100, 0, 50, -1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->centreA, 50);
    EXPECT_DOUBLE_EQ(back->sweepDegrees, -180.0);
}

// Two circles of radius 100 pass through (0, 0) and (100, 100), centred on (100, 0) and (0, 100);
// the direction picks one.
TEST(ArcGeometryTest, QuarterCircleCentreSide) {
    auto arc = ArcCentreFromEnd(100, 100, 100, 1);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->centreA, 100);
    EXPECT_EQ(arc->centreB, 0);
    EXPECT_NEAR(arc->sweepDegrees, 90.0, 1e-9);
    arc = ArcCentreFromEnd(100, 100, 100, -1);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->centreA, 0);
    EXPECT_EQ(arc->centreB, 100);
    EXPECT_NEAR(arc->sweepDegrees, -90.0, 1e-9);
}

TEST(ArcGeometryTest, NegativeCentreRoundsAwayFromZero) {
    // Centre (-0.5, 0.87): adding a half and truncating would give 0 for the first coordinate.
    auto arc = ArcCentreFromEnd(-1, 0, 1, 1);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->centreA, -1);
    EXPECT_EQ(arc->centreB, 1);
    // An exact centre must stay at -50 and not be pushed outwards by the rounding.
    arc = ArcCentreFromEnd(-100, 0, 50, 1);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->centreA, -50);
}

TEST(ArcGeometryTest, RefusedArcs) {
    // A radius of 49 spans at most 98, less than the chord of 100.
    EXPECT_FALSE(ArcCentreFromEnd(100, 0, 49, 1));
    // With the end on the start, no single centre is defined.
    EXPECT_FALSE(ArcCentreFromEnd(0, 0, 10, 1));
    // The direction must be 1 or -1.
    EXPECT_FALSE(ArcCentreFromEnd(100, 0, 50, 0));
    EXPECT_FALSE(ArcCentreFromEnd(100, 0, 50, 2));
}

}  // namespace
