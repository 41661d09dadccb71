// The continuous-path planner on its own: corner speeds, curve grouping and the trapezoid plans.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "controller/BoardOpcodes.h"
#include "controller/PathPlanner.h"
#include "tests/controller/PathVertices.h"

namespace {

using namespace kmx;
using kmx::testing::PathPoint;
using kmx::testing::ReachesEveryVertexInOrder;
using kmx::testing::RunningSums;

// Builds a curve of one segment along x without going through the planner, so that PlanTrapezoid
// can be tested alone. The limit goes in as vp, which PlanTrapezoid lowers when the curve is too
// short to reach it. Use whole lengths, as dx drops any fraction.
PathCurve StraightCurve(double length, double v0, double v1, double a, double d, double maximum) {
    PathCurve curve;
    curve.v0 = v0;
    curve.v1 = v1;
    curve.a = a;
    curve.d = d;
    curve.vp = maximum;
    PathElement segment;
    segment.dx = static_cast<int>(length);
    // The length must be filled in before push_back, which stores a copy of the segment.
    segment.length = length;
    curve.elements.push_back(segment);
    curve.length = length;
    return curve;
}

// A planner that cuts (laser on) with the given profile and corner acceleration.
PathPlanner Cutting(double start, double maximum, double accel, double cornerAccel) {
    PathPlanner planner;
    planner.SetVectorProfile(start, maximum, accel);
    planner.SetMaxAccel(cornerAccel);
    planner.SetLaserMode(1);
    return planner;
}

// Each measurement is brought down to one double so that speeds, distances and counts fit in the
// same table. A tolerance of 0 asks for the exact number, as the counting rows do.
struct PlannerCase {
    const char* name;
    std::function<double()> measure;
    double expected;
    double tolerance;
};

class PlannerTable : public ::testing::TestWithParam<PlannerCase> {};

TEST_P(PlannerTable, Measures) { EXPECT_NEAR(GetParam().measure(), GetParam().expected, GetParam().tolerance); }

INSTANTIATE_TEST_SUITE_P(Table, PlannerTable,
                         ::testing::Values(PlannerCase{"StartBelowMaximum",
                                                       [] {
                                                           PathPlanner planner;
                                                           // The start speed of 500 lies above the maximum of
                                                           // 400 and is brought down to 360, nine tenths of the
                                                           // maximum.
                                                           planner.SetVectorProfile(500, 400, 1000);
                                                           return planner.StartSpeed();
                                                       },
                                                       360, 1e-9},
                                           PlannerCase{"RightAngleEndsTheCurveAtItsCornerSpeed",
                                                       [] {
                                                           // The path is left open on purpose: the corner
                                                           // closes the first curve while the second is still
                                                           // being described, so exactly one is finished. Its
                                                           // end speed is about 14.14, from 0.7071 times 200
                                                           // times 0.1. Any other number of curves gives -1,
                                                           // which fails the comparison.
                                                           PathPlanner planner = Cutting(10, 1000, 100000, 200);
                                                           planner.CurveBegin();
                                                           planner.FastLine2(2, 1000, 3, 0);
                                                           planner.FastLine2(2, 0, 3, 1000);
                                                           return planner.Curves().size() == 1 ? planner.Curves()[0].v1
                                                                                               : -1.0;
                                                       },
                                                       std::sqrt(0.5) * 200 * 0.1, 1e-3},
                                           PlannerCase{"ShortCurvePeak",
                                                       [] {
                                                           // With equal ramps from and to a standstill, the
                                                           // peak is the square root of acceleration times
                                                           // length: 1000 times 100 gives 316.23, well below
                                                           // the limit of 1000.
                                                           PathCurve curve = StraightCurve(100, 0, 0, 1000, 1000, 1000);
                                                           PlanTrapezoid(curve);
                                                           return curve.vp;
                                                       },
                                                       316.23, 0.01},
                                           PlannerCase{"ShortCurveAccelDistance",
                                                       [] {
                                                           // The ramp up covers the peak speed squared over
                                                           // twice the acceleration: 100000 / 2000 = 50, half
                                                           // of the curve.
                                                           PathCurve curve = StraightCurve(100, 0, 0, 1000, 1000, 1000);
                                                           PlanTrapezoid(curve);
                                                           return curve.Sa;
                                                       },
                                                       50, 1e-6},
                                           PlannerCase{"ShortCurveDecelDistance",
                                                       [] {
                                                           // The ramp down mirrors the ramp up because both
                                                           // rates are 1000 and both end speeds are 0, so it
                                                           // takes the other 50.
                                                           PathCurve curve = StraightCurve(100, 0, 0, 1000, 1000, 1000);
                                                           PlanTrapezoid(curve);
                                                           return curve.Sd;
                                                       },
                                                       50, 1e-6},
                                           PlannerCase{"CollinearSegmentsStayOneCurve",
                                                       [] {
                                                           PathPlanner planner = Cutting(10, 1000, 1000, 200);
                                                           planner.CurveBegin();
                                                           // Both segments point the same way, (100, 100) and
                                                           // then (50, 50), so there is no corner to end the
                                                           // curve between them.
                                                           planner.FastLine2(2, 100, 3, 100);
                                                           planner.FastLine2(2, 50, 3, 50);
                                                           planner.CurveEnd();
                                                           return static_cast<double>(planner.Curves().size());
                                                       },
                                                       1, 0},
                                           PlannerCase{"BeginThenEndLeavesNothing",
                                                       [] {
                                                           PathPlanner planner;
                                                           planner.CurveBegin();
                                                           planner.CurveEnd();
                                                           // An open curve adds one to the count, so 0 means
                                                           // both that no empty curve was stored and that none
                                                           // is still open.
                                                           return static_cast<double>(planner.Curves().size() +
                                                                                      (planner.CurveOpen() ? 1 : 0));
                                                       },
                                                       0, 0},
                                           PlannerCase{"LineWithoutBeginAddsNothing",
                                                       [] {
                                                           PathPlanner planner;
                                                           // Without a begin the line is refused through its
                                                           // return value. That value is added to the count, so
                                                           // the row fails if the line is either accepted or
                                                           // stored.
                                                           const bool added = planner.FastLine2(2, 10, 3, 0);
                                                           planner.CurveEnd();
                                                           return static_cast<double>(planner.Curves().size() +
                                                                                      (added ? 1 : 0));
                                                       },
                                                       0, 0}),
                         [](const auto& info) { return info.param.name; });

// Actions without a segment (the laser switched and a dwell where the head stands) make a curve of
// their own, whether the path is ended or a new one is begun over it.
TEST(PathPlanner, ActionsAloneMakeACurveOfTheirOwn) {
    for (const bool endedByABegin : {false, true}) {
        SCOPED_TRACE(endedByABegin);
        PathPlanner planner;
        planner.CurveBegin();
        planner.AppendAction(kOpSetLaserMode, 1);
        planner.AppendAction(kOpDelayTime, 200);
        if (endedByABegin) {
            // A second begin closes the open curve first, and its two actions are kept as a
            // finished curve. The line after it makes the other curve, hence two curves here and
            // one when the path simply ends.
            planner.CurveBegin();
            planner.FastLine2(2, 100, 3, 0);
        }
        planner.CurveEnd();
        ASSERT_EQ(planner.Curves().size(), endedByABegin ? 2U : 1U);
        const PathCurve& actions = planner.Curves().front();
        ASSERT_EQ(actions.elements.size(), 2U);
        EXPECT_TRUE(actions.elements[0].action);
        EXPECT_EQ(actions.elements[1].opcode, kOpDelayTime);
        EXPECT_EQ(actions.elements[1].value, 200);
        // Actions take no distance, so code that goes by the length of a curve must not take a
        // length of 0 for an empty curve.
        EXPECT_EQ(actions.length, 0);
    }
}

// The short curve is split where the ramp up ends: half accelerating, half decelerating.
TEST(PathPlanner, ShortCurveSplitsAtItsPeak) {
    PathCurve curve = StraightCurve(100, 0, 0, 1000, 1000, 1000);
    PlanTrapezoid(curve);
    // One segment of 100 becomes two of 50, because an element belongs to a single phase and the
    // peak falls in its middle.
    ASSERT_EQ(curve.elements.size(), 2u);
    EXPECT_EQ(curve.elements[0].dx, 50);
    EXPECT_EQ(curve.elements[0].phase, kPhaseAccelerate);
    EXPECT_EQ(curve.elements[1].dx, 50);
    EXPECT_EQ(curve.elements[1].phase, kPhaseDecelerate);
}

// A long curve: up, constant, down, each ramp ending inside a segment.
TEST(PathPlanner, LongCurveRampsAndCruises) {
    // Reaching 1000 at an acceleration of 1000 takes 1000 squared over 2000, or 500, at each end.
    // That leaves 9000 of the 10000 at constant speed.
    PathCurve curve = StraightCurve(10000, 0, 0, 1000, 1000, 1000);
    PlanTrapezoid(curve);
    ASSERT_EQ(curve.elements.size(), 3u);
    EXPECT_EQ(curve.elements[0].phase, kPhaseAccelerate);
    EXPECT_EQ(curve.elements[0].dx, 500);
    EXPECT_EQ(curve.elements[1].phase, kPhaseConstant);
    EXPECT_EQ(curve.elements[2].phase, kPhaseDecelerate);
    EXPECT_EQ(curve.elements[2].dx, 500);
    // The curve is long enough to reach its limit, so vp keeps the value it was given.
    EXPECT_DOUBLE_EQ(curve.vp, 1000);
}

// Random corners: whatever is merged or split, every pulse stays, every vertex is reached in order
// of the path, and no speed goes past the maximum.
TEST(PathPlanner, RandomPolylineKeepsEveryPulse) {
    // The fixed seed gives the same random numbers on each run, so a failure can be repeated.
    std::mt19937 random(41);
    std::uniform_int_distribution<int> step(-400, 400);
    PathPlanner planner = Cutting(50, 3000, 20000, 5000);
    planner.CurveBegin();
    long long sumX = 0, sumY = 0;
    std::vector<PathPoint> lines, planned;
    for (int i = 0; i < 5000; ++i) {
        // dx is drawn before dy, and the order matters for getting the same path again from the
        // seed.
        const int dx = step(random), dy = step(random);
        planner.FastLine2(2, dx, 3, dy);
        sumX += dx;
        sumY += dy;
        // The lines are kept as described, since the planner may merge or split them and its
        // elements need not match them one to one.
        lines.push_back({dx, dy});
    }
    planner.CurveEnd();
    long long playedX = 0, playedY = 0;
    for (const PathCurve& curve : planner.Curves()) {
        // The small factor allows for rounding in the floating-point speeds, not for a real
        // overshoot.
        EXPECT_LE(curve.vp, 3000 * (1 + 1e-9));
        for (const PathElement& e : curve.elements) {
            playedX += e.dx;
            playedY += e.dy;
            EXPECT_LE(e.target, 3000 * (1 + 1e-9));
            // Actions carry no move of their own, so they are left out of the path used for the
            // vertex check.
            if (!e.action) planned.push_back({e.dx, e.dy});
        }
    }
    // Equal sums show that splitting a segment into whole pulses neither drops nor adds one, even
    // over 5000 lines.
    EXPECT_EQ(playedX, sumX);
    EXPECT_EQ(playedY, sumY);
    // The sums alone would not notice two lines played in the wrong order, since they end at the
    // same point. Comparing running positions does, and it still allows extra points where a ramp
    // splits a line.
    EXPECT_TRUE(ReachesEveryVertexInOrder(RunningSums(lines), RunningSums(planned)));
}

}  // namespace
