// Polylines: the vertex-index parameter, lengths, cutting, fit points, closure.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ge/Polyline2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

namespace {
const Polyline2d kBent({{0, 0}, {10, 0}, {10, 5}});
}  // namespace

TEST(Polyline2dTest, ParameterIsVertexIndexPlusFraction) {
    EXPECT_DOUBLE_EQ(kBent.length(), 15.0);
    EXPECT_EQ(kBent.getInterval().upperBound(), 2.0);
    ExpectPoint(kBent.evalPoint(1.5), {10, 2.5});
    ExpectPoint(kBent.evalPoint(2.0), {10, 5});
    // The first segment takes 10, leaving 2.5 of the second's 5, so the parameter is 1 + 2.5 / 5 =
    // 1.5.
    EXPECT_DOUBLE_EQ(kBent.paramAtLength(0.0, 12.5), 1.5);
    // With false the walk goes backwards: 5 back from the end uses up the second segment and stops
    // at vertex 1.
    EXPECT_DOUBLE_EQ(kBent.paramAtLength(2.0, 5.0, false), 1.0);
    EXPECT_DOUBLE_EQ(kBent.length(0.5, 1.5), 7.5);
    // The nearest point is (10, 4), four fifths along the second segment.
    EXPECT_NEAR(kBent.paramOf({12, 4}), 1.8, 1e-15);
    ExpectPoint(kBent.closestPointTo({5, -3}), {5, 0});
    EXPECT_TRUE(kBent.isOn({10, 3}));
    EXPECT_NEAR(kBent.tangentAt(1.2).angle(), std::acos(0.0), 1e-15);
}

TEST(Polyline2dTest, SplitInsideASegmentAndAtAVertex) {
    CurvePtr first, second;
    kBent.getSplitCurves(1.5, first, second);
    ASSERT_TRUE(first && second);
    const auto& a = static_cast<const Polyline2d&>(*first);
    const auto& b = static_cast<const Polyline2d&>(*second);
    ASSERT_EQ(a.numFitPoints(), 3);
    ExpectPoint(a.fitPointAt(2), {10, 2.5});
    ASSERT_EQ(b.numFitPoints(), 2);
    ExpectPoint(b.fitPointAt(0), {10, 2.5});
    // A cut at a vertex must not double it: each half is one whole segment with two points.
    kBent.getSplitCurves(1.0, first, second);
    EXPECT_EQ(static_cast<const Polyline2d&>(*first).numFitPoints(), 2);
    EXPECT_EQ(static_cast<const Polyline2d&>(*second).numFitPoints(), 2);
}

TEST(Polyline2dTest, FitPointsAndClosure) {
    Polyline2d poly({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_FALSE(poly.isClosed());
    poly.appendFitPoint({0, 0});
    EXPECT_TRUE(poly.isClosed());
    // The end now misses the start by 1e-11 and still counts as closed, so closure has a
    // tolerance.
    EXPECT_TRUE(poly.setFitPointAt(3, {0, 1e-11}));
    EXPECT_TRUE(poly.isClosed());
    // Four points make 3 the last index; 4 is refused, not appended.
    EXPECT_FALSE(poly.setFitPointAt(4, {9, 9}));
    EXPECT_TRUE(std::isnan(poly.fitPointAt(-1).x));
    EXPECT_FALSE(Polyline2d({{1, 1}, {1, 1}, {1, 1}}).isClosed());  // a point is not a loop
    // Reversal moves (1, 1) from index 2 of 0 to 3 to index 1.
    poly.reverseParam();
    ExpectPoint(poly.fitPointAt(1), {1, 1});
}

TEST(Polyline2dTest, EmptyAndSinglePoint) {
    const Polyline2d empty;
    Point2d p;
    EXPECT_FALSE(empty.hasStartPoint(p));
    EXPECT_EQ(empty.length(), 0.0);
    EXPECT_TRUE(std::isnan(empty.distanceTo({1, 1})));
    EXPECT_TRUE(empty.orthoBoundBlock().isEmpty());
    const Polyline2d single({{3, 4}});
    EXPECT_DOUBLE_EQ(single.distanceTo({0, 0}), 5.0);
    EXPECT_EQ(single.getSamplePoints(3).size(), 3u);
    std::vector<CurvePtr> offsets;
    single.getTrimmedOffset(1.0, offsets);
    // Both calls share one vector, so the check below covers the single point and the empty
    // polyline together.
    empty.getTrimmedOffset(1.0, offsets);
    EXPECT_TRUE(offsets.empty());
}
