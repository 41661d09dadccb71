// Line segments, lines and rays: evaluation, point queries, crossing, cutting, transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/ge/Line2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/Ray2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

// The corners lie 4 apart in x and 3 in y, so the length is 5 and expected values can be read off
// by hand: parameter 0.25 gives (1 + 1, 1 + 0.75) = (2, 1.75).
TEST(LineSeg2dTest, EvaluatesOverZeroToOne) {
    const LineSeg2d seg({1, 1}, {5, 4});
    EXPECT_DOUBLE_EQ(seg.length(), 5.0);
    ExpectPoint(seg.evalPoint(0.5), {3, 2.5});
    ExpectPoint(seg.baryComb(0.25), {2, 1.75});
    ExpectPoint(seg.midPoint(), {3, 2.5});
    double lo, hi;
    seg.getInterval().getBounds(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 1.0);
    // The stretch from 0.2 to 0.6 is 0.4 of the length 5, hence 2.
    EXPECT_DOUBLE_EQ(seg.length(0.2, 0.6), 2.0);
    EXPECT_DOUBLE_EQ(seg.paramAtLength(0.0, 2.5), 0.5);
    // With false the length is walked back from the given parameter: 1 - 1/5 = 0.8.
    EXPECT_DOUBLE_EQ(seg.paramAtLength(1.0, 1.0, false), 0.8);
    EXPECT_DOUBLE_EQ(seg.paramAtLength(0.0, 99.0), 1.0);  // clamped to the end
    EXPECT_FALSE(seg.isClosed());
}

TEST(LineSeg2dTest, ClosestPointDistanceAndParam) {
    const LineSeg2d seg({0, 0}, {10, 0});
    struct Case {
        Point2d query;
        Point2d nearest;
        double param;
    } cases[] = {
        {{5, 3}, {5, 0}, 0.5},
        {{-4, 3}, {0, 0}, 0.0},
        {{13, -4}, {10, 0}, 1.0},
        {{7, 0}, {7, 0}, 0.7},
    };
    for (const Case& c : cases) {
        // Starting at -1, outside the segment's range, shows up a call that leaves the parameter
        // unwritten.
        double param = -1;
        ExpectPoint(seg.closestPointTo(c.query, param), c.nearest);
        EXPECT_NEAR(param, c.param, 1e-15);
        // For a point off the segment, paramOf must agree with the clamped parameter of the
        // closest point, 0 or 1 beyond the ends.
        EXPECT_NEAR(seg.paramOf(c.query), c.param, 1e-15);
        EXPECT_NEAR(seg.distanceTo(c.query), c.query.distanceTo(c.nearest), 1e-12);
    }
    // The default tolerance has to lie between the two offsets: 1e-11 counts as on the segment,
    // 1e-9 does not until a wider tolerance is passed.
    EXPECT_TRUE(seg.isOn({4, 1e-11}));
    EXPECT_FALSE(seg.isOn({4, 1e-9}));
    EXPECT_TRUE(seg.isOn({4, 1e-9}, Tol(1e-8, 1e-8)));
    EXPECT_FALSE(seg.isOn({kNaN, 0}));
}

TEST(LineSeg2dTest, IntersectWithOtherStraightEntities) {
    const LineSeg2d seg({0, 0}, {10, 0});
    // An overlap along the same line has no single crossing point, so it is reported as no
    // crossing, just as parallels are.
    struct Case {
        const char* name;
        LineSeg2d other;
        bool crosses;
        Point2d at;
    } cases[] = {
        {"crossing", LineSeg2d({5, -5}, {5, 5}), true, {5, 0}},
        {"touching end", LineSeg2d({10, 0}, {12, 4}), true, {10, 0}},
        {"short of it", LineSeg2d({5, 1}, {5, 5}), false, {}},
        {"parallel", LineSeg2d({0, 1}, {10, 1}), false, {}},
        {"colinear overlap", LineSeg2d({5, 0}, {15, 0}), false, {}},
        {"beyond the end", LineSeg2d({11, -1}, {11, 1}), false, {}},
    };
    for (const Case& c : cases) {
        Point2d p;
        EXPECT_EQ(seg.intersectWith(c.other, p), c.crosses) << c.name;
        if (c.crosses) ExpectPoint(p, c.at);
    }
    Point2d p;
    // The line x = 20 meets the segment's carrier at (20, 0), past the end at x = 10, so the
    // segment's bounds must be applied. The next line falls 3 while moving 3 across, which gives
    // (6, 0).
    EXPECT_FALSE(seg.intersectWith(Line2d({20, 3}, Vector2d(0, 1)), p));
    EXPECT_TRUE(seg.intersectWith(Line2d({3, 3}, Vector2d(1, -1)), p));
    ExpectPoint(p, {6, 0});
}

// Direction signs do not matter here: (-1, -1) is parallel to (2, 2). Colinear asks for more than
// parallel, since the last segment has the same direction but lies one unit higher.
TEST(LineSeg2dTest, ParallelPerpendicularColinear) {
    const LineSeg2d a({0, 0}, {2, 2});
    EXPECT_TRUE(a.isParallelTo(LineSeg2d({5, 0}, {4, -1})));
    EXPECT_TRUE(a.isPerpendicularTo(LineSeg2d({0, 0}, {1, -1})));
    EXPECT_TRUE(a.isColinearTo(Line2d({7, 7}, Vector2d(-1, -1))));
    EXPECT_FALSE(a.isColinearTo(LineSeg2d({0, 1}, {2, 3})));
}

TEST(LineSeg2dTest, SplitGivesEitherPieceOrBoth) {
    const LineSeg2d seg({0, 0}, {4, 0});
    CurvePtr first, second;
    seg.getSplitCurves(0.25, first, second);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->type(), EntityId::kLineSeg2d);
    ExpectPoint(first->endPoint(), {1, 0});
    ExpectPoint(second->startPoint(), {1, 0});
    ExpectPoint(second->endPoint(), {4, 0});
    // Both pointers still hold pieces from the cut before, so this also checks that a side without
    // a piece is reset to null. A cut at or past an end leaves one piece, and NaN leaves none.
    seg.getSplitCurves(0.0, first, second);
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isEqualTo(seg));
    seg.getSplitCurves(1.5, first, second);
    ASSERT_TRUE(first);
    EXPECT_FALSE(second);
    seg.getSplitCurves(kNaN, first, second);
    EXPECT_FALSE(first || second);
}

TEST(LineSeg2dTest, SamplePointsReverseAndTransforms) {
    LineSeg2d seg({0, 0}, {3, 0});
    // Both ends are among the samples, so four points over a length of 3 lie exactly 1 apart.
    const std::vector<Point2d> samples = seg.getSamplePoints(4);
    ASSERT_EQ(samples.size(), 4u);
    for (int i = 0; i < 4; ++i) ExpectPoint(samples[i], {double(i), 0});
    EXPECT_TRUE(seg.getSamplePoints(0).empty());
    ASSERT_EQ(seg.getSamplePoints(1).size(), 1u);
    seg.reverseParam();
    ExpectPoint(seg.startPoint(), {3, 0});
    ExpectPoint(seg.endPoint(), {0, 0});
    LineSeg2d turned({1, 0}, {2, 0});
    // Without a centre the turn is about the origin. The steps build on one another: mirroring in
    // y = x takes (0, 2) to (2, 0), and doubling about (1, 0) takes that to (3, 0).
    EXPECT_TRUE(turned.rotateBy(std::numbers::pi / 2));
    ExpectPoint(turned.startPoint(), {0, 1});
    ExpectPoint(turned.endPoint(), {0, 2});
    EXPECT_TRUE(turned.mirror(Line2d({0, 0}, Point2d(1, 1))));
    ExpectPoint(turned.startPoint(), {1, 0});
    EXPECT_TRUE(turned.scaleBy(2.0, {1, 0}));
    ExpectPoint(turned.endPoint(), {3, 0});
    // A NaN angle and an axis without direction are refused, and the segment must stay where the
    // last good transform left it.
    EXPECT_FALSE(turned.rotateBy(kNaN));
    EXPECT_FALSE(turned.mirror(Line2d({0, 0}, Vector2d(0, 0))));
    ExpectPoint(turned.endPoint(), {3, 0});
}

TEST(LineSeg2dTest, EqualityNeedsSameEndsInSameOrder) {
    const LineSeg2d seg({0, 0}, {1, 1});
    EXPECT_TRUE(seg.isEqualTo(LineSeg2d({0, 0}, {1, 1 + 1e-11})));
    EXPECT_FALSE(seg.isEqualTo(LineSeg2d({1, 1}, {0, 0})));
    // A line through the same two points is still a different type of entity, so it is not equal.
    EXPECT_FALSE(seg.isEqualTo(Line2d({0, 0}, Point2d(1, 1))));
    EXPECT_TRUE(seg.isKindOf(EntityId::kLinearEnt2d));
    EXPECT_TRUE(seg.isKindOf(EntityId::kCurve2d));
    EXPECT_FALSE(seg.isKindOf(EntityId::kPolyline2d));
}

// With both ends at (2, 2) there is no direction to divide by or to offset along. Queries fall
// back to the point itself, as in the 3-4-5 distance from (5, 6), and no crossing is reported even
// with a segment that passes through it.
TEST(LineSeg2dTest, DegenerateSegmentIsAPoint) {
    const LineSeg2d seg({2, 2}, {2, 2});
    EXPECT_EQ(seg.length(), 0.0);
    EXPECT_TRUE(seg.direction().isZeroLength());
    ExpectPoint(seg.closestPointTo({5, 6}), {2, 2});
    EXPECT_DOUBLE_EQ(seg.distanceTo({5, 6}), 5.0);
    EXPECT_EQ(seg.paramAtLength(0.0, 1.0), 0.0);
    Point2d p;
    EXPECT_FALSE(seg.intersectWith(LineSeg2d({0, 0}, {4, 4}), p));
    std::vector<CurvePtr> offsets;
    seg.getTrimmedOffset(1.0, offsets);
    EXPECT_TRUE(offsets.empty());
}

TEST(Line2dAndRay2dTest, UnboundedIntervalsAndQueries) {
    const Line2d line({0, 1}, Vector2d(2, 0));
    EXPECT_FALSE(line.getInterval().isBounded());
    EXPECT_TRUE(std::isinf(line.length()));
    ExpectPoint(line.closestPointTo({-50, 7}), {-50, 1});
    EXPECT_TRUE(line.getSamplePoints(5).empty());
    Point2d p;
    EXPECT_FALSE(line.hasStartPoint(p));
    const Ray2d ray({0, 0}, Point2d(1, 1));
    EXPECT_TRUE(ray.hasStartPoint(p));
    EXPECT_FALSE(ray.hasEndPoint(p));
    ExpectPoint(ray.closestPointTo({-3, -1}), {0, 0});
    // The projection of (4, 0) on (1, 1) is 4/2 = 2, giving (2, 2). For (-3, -1) it is negative,
    // so the ray's start is the nearest point.
    ExpectPoint(ray.closestPointTo({4, 0}), {2, 2});
    CurvePtr before, after;
    // The parameter counts in lengths of the direction vector as given, not in units: 3 times (2,
    // 0) from (0, 1) is (6, 1). Both pieces report the cut as their start, so the first one runs
    // backwards.
    line.getSplitCurves(3.0, before, after);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->type(), EntityId::kRay2d);
    ExpectPoint(before->startPoint(), {6, 1});
    ExpectPoint(after->startPoint(), {6, 1});
}

TEST(Line2dAndRay2dTest, OffsetIsTheParallelToTheLeft) {
    std::vector<CurvePtr> offsets;
    Line2d(Point2d(0, 0), Point2d(1, 0)).getTrimmedOffset(2.0, offsets);
    // Offsets are appended to what the vector already holds, which is why two calls leave two
    // entries. Left of (0, 1) is (-1, 0), so the ray starts at (-2, 0).
    Ray2d({0, 0}, Vector2d(0, 1)).getTrimmedOffset(2.0, offsets);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0]->type(), EntityId::kLine2d);
    EXPECT_NEAR(offsets[0]->distanceTo({5, 2}), 0.0, 1e-12);
    EXPECT_EQ(offsets[1]->type(), EntityId::kRay2d);
    ExpectPoint(offsets[1]->startPoint(), {-2, 0});
}
