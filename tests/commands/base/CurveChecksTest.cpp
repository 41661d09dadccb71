// The curve checks of the command helpers on core curves, with small hand-worked fixtures; the
// comparison with shapely is in CurveChecksOracleTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "commands/base/CommandHelpers.h"
#include "tests/commands/base/CoreCurves.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// The two expected values are independent: running back along itself gives 1 and 0, a figure of
// eight gives 0 and 1.
struct CheckCase {
    const char* name;
    Points points;
    LONG overlaps;  // CheckClosedSelfIntersection
    LONG crosses;   // CheckSelfIntersection
};

// Merely touching is no crossing, whether at a shared vertex or with an end on an edge. The two
// side tolerance rows bracket the limit: a last point 0.00009 off the first segment's line still
// runs back over it, one 0.0002 off does not. A closed contour's shared first and last point
// counts as neither.
const CheckCase kChecks[] = {
    {"RunsBackAlongItself", {{0, 0}, {10, 0}, {5, 0}}, 1, 0},
    {"Square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0, 0},
    {"FigureEight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 0, 1},
    {"TouchingAtAVertex", {{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, 0, 0},
    {"EndTouchingAnEdge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}}, 0, 0},
    {"ClosedAndFoldedBack", {{0, 0}, {10, 0}, {10, 5}, {10, 2}, {0, 0}}, 1, 0},
    {"BackOverWithinTheSideTolerance", {{0, 0}, {10, 0}, {4, 0.00009}}, 1, 0},
    {"BackOverBeyondTheSideTolerance", {{0, 0}, {10, 0}, {4, 0.0002}}, 0, 0},
    {"StraightOnIsNoOverlap", {{0, 0}, {10, 0}, {10, 5}, {10, 9}}, 0, 0},
    {"OnePoint", {{3, 3}}, 0, 0},
};

class CurveCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(CurveCheck, FindsOverlapsAndCrossings) {
    const Curve curve = Polyline(GetParam().points);
    EXPECT_EQ(CheckClosedSelfIntersection(curve.Get()), GetParam().overlaps);
    EXPECT_EQ(CheckSelfIntersection(curve.Get()), GetParam().crosses);
}

// The case name becomes part of the test name, so names in the table must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CommandHelpers, CurveCheck, testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

struct CleanCase {
    const char* name;
    Points points;
    Points kept;
};

// In the merged run the directions differ by about 0.01 at most, which counts as straight, whereas
// the arc steps of 0.02 further down are kept. In the westward row the two directions are about pi
// - 0.00001 and -pi + 0.00002.
const CleanCase kCleaned[] = {
    {"RepeatsWithinAMillionthGo", {{0, 0}, {0.0000005, 0.0000005}, {5, 5}, {5, 5.0000009}}, {{0, 0}, {5, 5}}},
    {"StraightRunsMerge", {{0, 0}, {1, 0}, {2, 0.005}, {3, 0}}, {{0, 0}, {3, 0}}},
    {"CornersStay", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
    // Westward, the directions lie on either side of the half turn: their plain difference is
    // nearly a whole turn, so the nearly straight run keeps its middle point.
    {"TheAngleIsNotReduced", {{0, 0}, {-10, 0.0001}, {-20, -0.0001}}, {{0, 0}, {-10, 0.0001}, {-20, -0.0001}}},
};

class CleanPolyline : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanPolyline, KeepsCornersOnly) {
    const auto polyline = CurveToCleanPolyline(Polyline(GetParam().points).Get());
    ASSERT_TRUE(polyline);
    Points kept;
    for (const ge::Point2d& p : polyline->points()) kept.push_back({p.x, p.y});
    // The comparison is exact: kept points must be the original ones, not averages of the points
    // they replace.
    EXPECT_EQ(kept, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(CommandHelpers, CleanPolyline, testing::ValuesIn(kCleaned),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterised tests above run under the prefix CommandHelpers, so this plain test forms a
// suite of its own despite the shared name.
TEST(CleanPolyline, IsNullBelowTwoPointsAndStepsAlongArcs) {
    // The two equal points collapse into one, which is too few for a polyline.
    EXPECT_FALSE(CurveToCleanPolyline(Polyline({{1, 1}, {1, 1}}).Get()));
    const auto arc = CurveToCleanPolyline(Arc({0, 0}, 5, 0, std::numbers::pi / 2).Get());
    ASSERT_TRUE(arc);
    // A quarter of a circle of radius 5 densified at 0.1 has about 79 steps, each turning by 0.02.
    EXPECT_GT(arc->numFitPoints(), 70);
    for (const ge::Point2d& p : arc->points()) EXPECT_NEAR(std::hypot(p.x, p.y), 5, 1e-9);
}

// The span's point at t with the Bernstein weights.
ge::Point2d SpanPoint(const double (&p)[8], double t) {
    // The array holds x and y in turn for the four control points. The weights add up to 1; at t =
    // 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const double s = 1 - t;
    const double w[] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    return {w[0] * p[0] + w[1] * p[2] + w[2] * p[4] + w[3] * p[6],
            w[0] * p[1] + w[1] * p[3] + w[2] * p[5] + w[3] * p[7]};
}

TEST(FitBezierSpan, BendsTheSpanThroughTheTargetInsideTheSpanOnly) {
    // The control points are (0,0), (1,3), (4,3) and (5,0). At t = 0.5 the span passes through
    // (2.5, 2.25) before it is bent to the target (2,4).
    const double span[8] = {0, 0, 1, 3, 4, 3, 5, 0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double t;
        // At 0 and 1 the inner control points have no weight, so moving them cannot bring the
        // curve to the target. NaN lies in no range and must be refused too.
        bool bent;
    } cases[] = {{0.5, true}, {0.1, true},   {0.93, true}, {0, false},
                 {1, false},  {-0.5, false}, {1.5, false}, {nan, false}};
    for (const auto& c : cases) {
        // No control point has a 9, so the refused cases show that the outputs are still written,
        // with the span's own inner points.
        double p1x = 9, p1y = 9, p2x = 9, p2y = 9;
        const bool bent = FitBezierSpanThroughPoint(span[0], span[1], span[2], span[3], span[4], span[5], span[6],
                                                    span[7], c.t, 2, 4, &p1x, &p1y, &p2x, &p2y);
        ASSERT_EQ(bent, c.bent) << c.t;
        if (!bent) {
            EXPECT_EQ((std::vector<double>{p1x, p1y, p2x, p2y}), (std::vector<double>{1, 3, 4, 3})) << c.t;
            continue;
        }
        // Only the inner points are replaced. Evaluating the new span independently at t checks
        // the result without repeating the formula that produced it.
        const double moved[8] = {span[0], span[1], p1x, p1y, p2x, p2y, span[6], span[7]};
        const ge::Point2d at = SpanPoint(moved, c.t);
        EXPECT_NEAR(at.x, 2, 1e-12) << c.t;
        EXPECT_NEAR(at.y, 4, 1e-12) << c.t;
    }
}

TEST(SortIndexList, SortsBothWays) {
    // The second argument picks the order: 1 sorts upwards, 0 downwards. The negative entry shows
    // that the values are compared as signed numbers.
    IdList list{5, -1, 9, 0};
    SortIndexList(list, 1);
    EXPECT_EQ(list, (IdList{-1, 0, 5, 9}));
    SortIndexList(list, 0);
    EXPECT_EQ(list, (IdList{9, 5, 0, -1}));
}

}  // namespace
