/*
 * Checks the two entry points of the smoother by sample counts, end points and refusals. Point
 * lists go through SmoothPointList, which replaces corners by a cubic spline sampled at a given
 * step. SampleCubicSpan is then called directly for a single span in each of its two modes.
 * Expected counts follow from chord length over step, and expected positions from the uniform
 * cubic B-spline weights 1, 4, 1 over 6.
 */
#include "commands/base/geometry/PointSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrix {
namespace {

TaggedPointList Points(std::initializer_list<std::pair<double, double>> xy) {
    TaggedPointList list;
    // The tag of 5 tells copied records from computed ones: smoothed samples are expected with tag
    // 0, copied points with 5.
    for (const auto& [x, y] : xy) list.push_back({x, y, 5});
    return list;
}

TEST(SmoothPointList, OpenListFollowsTheSplineFromFirstToLastPoint) {
    PointSmoother smoother;
    TaggedPointList output;
    // Each chord is 10 long and 10 / 0.15 is 66.7, which is cut down to 66 steps.
    ASSERT_TRUE(smoother.SmoothPointList(Points({{0, 0}, {10, 0}, {10, 10}}), output, 0.15));
    // 66 steps per span, the joint shared: 67 + 66.
    ASSERT_EQ(output.size(), 133u);
    // B-spline weights alone would pull the ends inwards, so these checks pin that an open list
    // still starts and stops exactly on its outer points.
    EXPECT_NEAR(output.front().x, 0, 1e-12);
    EXPECT_NEAR(output.front().y, 0, 1e-12);
    EXPECT_NEAR(output.back().x, 10, 1e-12);
    EXPECT_NEAR(output.back().y, 10, 1e-12);
    // The joint of the two spans: (P0 + 4 P1 + P2) / 6, short of the corner.
    EXPECT_NEAR(output[66].x, 50.0 / 6, 1e-12);
    // Sample 66 ends the first span and starts the second. With (0,0), (10,0) and (10,10) the
    // formula gives x = (0 + 40 + 10) / 6 = 8.33 and y = (0 + 0 + 10) / 6 = 1.67.
    EXPECT_NEAR(output[66].y, 10.0 / 6, 1e-12);
    for (const TaggedPoint& p : output) EXPECT_EQ(p.tag, 0);
}

TEST(SmoothPointList, ClosedListClosesOnItself) {
    PointSmoother smoother;
    TaggedPointList output;
    // Repeating the first point at the end is what marks the list as closed. The curve then gets
    // no fixed ends and rounds the starting corner like the others.
    ASSERT_TRUE(smoother.SmoothPointList(Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), output, 0.15));
    EXPECT_EQ(output.size(), 4u * 66 + 1);
    EXPECT_NEAR(output.front().x, output.back().x, 1e-12);
    EXPECT_NEAR(output.front().y, output.back().y, 1e-12);
    // Rounded: the corners are cut, every point stays inside the square.
    for (const TaggedPoint& p : output) {
        EXPECT_GT(p.x, 0.0);
        EXPECT_LT(p.x, 10.0);
        EXPECT_GT(p.y, 0.0);
        EXPECT_LT(p.y, 10.0);
    }
}

// The counts cover the limits on steps per span. Two chords of 0.05 with a step of 0.15 would
// round down to zero steps, but each gets one, giving 3 points. Two chords of 10 with a step of
// 0.01 are held to 0.1 per step, so 2 * 100 + 1 = 201 points and not 2001.
TEST(SmoothPointList, SpanCounts) {
    const struct {
        const char* name;
        TaggedPointList input;
        double step;
        size_t count;
    } cases[] = {
        {"two points are copied", Points({{0, 0}, {3, 4}}), 0.15, 2},
        {"one point is copied", Points({{1, 1}}), 0.15, 1},
        {"nothing in, nothing out", {}, 0.15, 0},
        {"spans shorter than the step get one step", Points({{0, 0}, {0.05, 0}, {0.1, 0}}), 0.15, 3},
        {"fine steps stop at 0.1 along the chord", Points({{0, 0}, {10, 0}, {20, 0}}), 0.01, 201},
    };
    for (const auto& c : cases) {
        PointSmoother smoother;
        TaggedPointList output;
        ASSERT_TRUE(smoother.SmoothPointList(c.input, output, c.step)) << c.name;
        EXPECT_EQ(output.size(), c.count) << c.name;
    }
    // The loop above compares sizes only, so the tag of a copied record needs its own run.
    PointSmoother smoother;
    TaggedPointList copied;
    smoother.SmoothPointList(Points({{0, 0}, {3, 4}}), copied, 0.15);
    EXPECT_EQ(copied[1].tag, 5);  // copied records keep their tag
}

TEST(SmoothPointList, AppendsToWhatTheOutputHolds) {
    PointSmoother smoother;
    // One record is already present, so the 133 samples bring the total to 134 and must leave
    // index 0 alone.
    TaggedPointList output{{-1, -1, 9}};
    ASSERT_TRUE(smoother.SmoothPointList(Points({{0, 0}, {10, 0}, {10, 10}}), output, 0.15));
    ASSERT_EQ(output.size(), 134u);
    EXPECT_EQ(output[0].tag, 9);
    EXPECT_NEAR(output[1].x, 0, 1e-12);  // the smoothed list starts at its own first sample
}

// A refusal has to return false and leave the output empty. The last case is finite and well
// formed, yet 1e12 / 0.15 asks for about 6.7e12 samples per span, so the count itself must be
// bounded.
TEST(SmoothPointList, RefusesStepsAndPointsThatCannotEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        TaggedPointList input;
        double step;
    } cases[] = {
        {"zero step", Points({{0, 0}, {1, 0}, {1, 1}}), 0.0},
        {"negative step", Points({{0, 0}, {1, 0}, {1, 1}}), -0.15},
        {"NaN step", Points({{0, 0}, {1, 0}, {1, 1}}), nan},
        {"NaN point", Points({{0, 0}, {nan, 0}, {1, 1}}), 0.15},
        {"infinite point", Points({{0, 0}, {INFINITY, 0}, {1, 1}}), 0.15},
        {"absurdly many points", Points({{0, 0}, {1e12, 0}, {1e12, 1e12}}), 0.15},
    };
    for (const auto& c : cases) {
        PointSmoother smoother;
        TaggedPointList output;
        EXPECT_FALSE(smoother.SmoothPointList(c.input, output, c.step)) << c.name;
        EXPECT_TRUE(output.empty()) << c.name;
    }
}

TEST(SampleCubicSpan, ModesAndTheirEnds) {
    PointSmoother smoother;
    const TaggedPoint a{-1, 1, 0}, b{0, 0, 0}, c{4, 0, 0}, d{5, 1, 0};
    std::vector<double> xs, ys;

    // The return value is the number of steps, one less than the number of samples. The same
    // vectors serve all the calls below, so each call has to replace their contents, unlike
    // SmoothPointList, which appends.
    ASSERT_EQ(smoother.SampleCubicSpan(a, b, c, d, 8, xs, ys, kSpanBSpline), 8);
    ASSERT_EQ(xs.size(), 9u);
    EXPECT_NEAR(xs.front(), (a.x + 4 * b.x + c.x) / 6, 1e-12);
    EXPECT_NEAR(ys.front(), (a.y + 4 * b.y + c.y) / 6, 1e-12);
    EXPECT_NEAR(xs.back(), (b.x + 4 * c.x + d.x) / 6, 1e-12);
    EXPECT_NEAR(ys.back(), (b.y + 4 * c.y + d.y) / 6, 1e-12);

    // Through Pb and Pc, leaving along Pa->Pc.
    ASSERT_EQ(smoother.SampleCubicSpan(a, b, c, d, 8, xs, ys, kSpanTangentCubic), 8);
    EXPECT_NEAR(xs.front(), 0, 1e-12);
    EXPECT_NEAR(ys.front(), 0, 1e-12);
    EXPECT_NEAR(xs.back(), 4, 1e-12);
    EXPECT_NEAR(ys.back(), 0, 1e-12);
    // Pa to Pc runs from (-1,1) to (4,0), a slope of -1/5. The chord to the first of 8 samples
    // only approximates the tangent, hence the wide tolerance.
    const double slope = (ys[1] - ys[0]) / (xs[1] - xs[0]);
    EXPECT_NEAR(slope, -0.2, 0.05);

    // A span of no length stays on its point.
    ASSERT_EQ(smoother.SampleCubicSpan(a, b, b, d, 3, xs, ys, kSpanTangentCubic), 1);
    EXPECT_EQ(xs, (std::vector<double>{0, 0}));

    // Mode 3 is neither of the two named modes. It yields 0 steps and must also clear the samples
    // left by the call before.
    EXPECT_EQ(smoother.SampleCubicSpan(a, b, c, d, 8, xs, ys, 3), 0);
    EXPECT_TRUE(xs.empty());
    EXPECT_EQ(smoother.SampleCubicSpan(a, b, c, d, 0, xs, ys, kSpanBSpline), 0);
}

}  // namespace
}  // namespace kestrix
