#include "commands/base/geometry/CurveSmoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/commands/base/CoreCurves.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

constexpr double kDegree = std::numbers::pi / 180.0;

Points PositionsOf(const VertexArray& list) {
    Points points;
    for (const Vertex& v : list) {
        EXPECT_EQ(v.kind, 0);
        points.push_back({v.x, v.y});
    }
    return points;
}

// The index of the first point within 1e-9 of p, or -1. The smoother's spans end on their end
// vertices up to rounding.
ptrdiff_t IndexOf(const Points& points, XY p) {
    const auto found =
        std::find_if(points.begin(), points.end(), [p](XY q) { return std::hypot(q.x - p.x, q.y - p.y) < 1e-9; });
    return found == points.end() ? -1 : found - points.begin();
}

struct AngleCase {
    const char* what;
    double ux, uy, uz, vx, vy, vz;
    double degrees;
};

class VectorAngles : public testing::TestWithParam<AngleCase> {};

TEST_P(VectorAngles, UseTheStoredDrawingsFactor) {
    const auto& c = GetParam();
    EXPECT_NEAR(AngleBetweenVectorsDeg(c.ux, c.uy, c.uz, c.vx, c.vy, c.vz), c.degrees, 1e-9);
}

// 180 / 3.1415926 rather than 180 / π: a right angle is 90.0000015 degrees.
INSTANTIATE_TEST_SUITE_P(CurveSmoothing, VectorAngles,
                         testing::Values(AngleCase{"RightAngle", 1, 0, 0, 0, 3, 0, 90.0000015352345},
                                         AngleCase{"Opposite", 1, 0, 0, -2, 0, 0, 180.000003070469},
                                         AngleCase{"ThirdAxis", 0, 2, 0, 0, 0, 5, 90.0000015352345},
                                         AngleCase{"ParallelRoundsToNothing", 3, 4, 0, 6, 8, 0, 0},
                                         AngleCase{"NoLength", 0, 0, 0, 1, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CurveSmoothing, AStraightLineStaysItsTwoEnds) {
    EXPECT_EQ(PositionsOf(SmoothCurve(Line({1, 1}, {4, 5}).Get(), 10, 60)), (Points{{1, 1}, {4, 5}}));
}

TEST(CurveSmoothing, ASharpCornerEndsARunAndTheOutlineStaysClosed) {
    // Most of a circle of radius 10 in 10-degree steps, closed through a spike at (20, 0).
    Points outline;
    for (int a = 30; a <= 330; a += 10) outline.push_back({10 * std::cos(a * kDegree), 10 * std::sin(a * kDegree)});
    outline.push_back({20, 0});
    outline.push_back(outline.front());
    const Points smoothed = PositionsOf(SmoothCurve(Polyline(outline).Get(), 20, 60));
    ASSERT_GT(smoothed.size(), outline.size());
    ExpectNear(smoothed.front(), outline.front(), "start");
    ExpectNear(smoothed.back(), outline.front(), "closed");
    // The run ends on the spike; the segment from it back to the start stays straight.
    const ptrdiff_t spike = IndexOf(smoothed, {20, 0});
    ASSERT_EQ(spike, static_cast<ptrdiff_t>(smoothed.size()) - 2);
    // Between the runs' ends the points follow the circle, not the polygon's chords.
    const XY middle = smoothed[spike / 2];
    EXPECT_NEAR(std::hypot(middle.x, middle.y), 10, 0.1);
}

TEST(CurveSmoothing, ASegmentLongerThanTheMaximumStaysStraight) {
    const Points zigzag{{0, 0}, {1, 0.2}, {2, 0}, {3, 0.2}, {4, 0}, {20, 0}, {21, 0.2}, {22, 0}};
    const Points smoothed = PositionsOf(SmoothCurve(Polyline(zigzag).Get(), 5, 170));
    ExpectNear(smoothed.front(), {0, 0}, "start");
    ExpectNear(smoothed.back(), {22, 0}, "end");
    const ptrdiff_t before = IndexOf(smoothed, {4, 0});
    ASSERT_GE(before, 0);
    ExpectNear(smoothed[before + 1], {20, 0}, "the far end of the long segment");
    EXPECT_GT(before, 4);  // the first run was smoothed into more points than it had
}

TEST(CurveSmoothing, FailuresComeBackAsTheWrapperError) {
    const auto refused = [](IUxGeEntity2d* curve, double maxLen) {
        return com::GuardCall([&] {
            SmoothCurve(curve, maxLen, 170);
            return S_OK;
        });
    };
    EXPECT_EQ(refused(core_test::MakePoint(1, 2).As<IUxGeEntity2d>().Get(), 10), E_INVALIDARG);
    // A step of 0.15 over a million units is more points than any request may make.
    EXPECT_EQ(refused(Polyline({{0, 0}, {1e6, 0}, {1e6, 1}}).Get(), 1e7), E_INVALIDARG);
    EXPECT_TRUE(SmoothCurve(nullptr, 10, 60).empty());
}

}  // namespace
