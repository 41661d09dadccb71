// Composite curves: ownership, the arc-length parameter, queries over members, cutting.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

namespace {
// A slot: a line, a half circle of radius 1 and a line back.
CompositeCurve2d Slot() {
    // Each member starts where the one before it ends: the arc runs from (4, 0) to (4, 2). By arc
    // length the first line covers 0 to 4, the arc 4 to 4 + pi, and the last line goes on to 8 +
    // pi.
    std::vector<CurvePtr> members;
    members.push_back(std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(4, 0)));
    members.push_back(std::make_unique<CircArc2d>(Point2d(4, 1), 1.0, -kPi / 2, kPi / 2));
    members.push_back(std::make_unique<LineSeg2d>(Point2d(4, 2), Point2d(0, 2)));
    // The composite takes over the members, so the list has to be moved in.
    return CompositeCurve2d(std::move(members));
}
}  // namespace

TEST(CompositeCurve2dTest, ParameterIsArcLengthAlongLinesAndArcs) {
    const CompositeCurve2d slot = Slot();
    EXPECT_EQ(slot.numCurves(), 3);
    EXPECT_NEAR(slot.length(), 8 + kPi, 1e-12);
    EXPECT_NEAR(slot.getInterval().upperBound(), 8 + kPi, 1e-12);
    ExpectPoint(slot.evalPoint(2.0), {2, 0});
    // Half the arc's length past the first line is angle 0 on the arc, its rightmost point.
    ExpectPoint(slot.evalPoint(4 + kPi / 2), {5, 1});
    ExpectPoint(slot.evalPoint(4 + kPi + 1), {3, 2});
    EXPECT_NEAR(slot.length(1.0, 4 + kPi + 1), 4 + kPi, 1e-12);
    // From 1.0 there are 3 left on the first line, and the remaining pi / 2 leads halfway round
    // the arc.
    EXPECT_NEAR(slot.paramAtLength(1.0, 3 + kPi / 2), 4 + kPi / 2, 1e-12);
    // A parameter that is arc length makes the derivative a unit vector, on the arc as well as on
    // the lines.
    EXPECT_NEAR(slot.evalDerivative(4 + kPi / 2).length(), 1.0, 1e-12);
    const auto samples = slot.getSamplePoints(5);
    ASSERT_EQ(samples.size(), 5u);
    ExpectPoint(samples.front(), {0, 0});
    ExpectPoint(samples.back(), {0, 2});
}

TEST(CompositeCurve2dTest, QueriesOverMembers) {
    const CompositeCurve2d slot = Slot();
    ExpectPoint(slot.closestPointTo({7, 1}), {5, 1});
    EXPECT_NEAR(slot.distanceTo({2, 1}), 1.0, 1e-12);
    EXPECT_NEAR(slot.paramOf({6, 1}), 4 + kPi / 2, 1e-12);
    EXPECT_TRUE(slot.isOn({1, 2}));
    EXPECT_FALSE(slot.isClosed());
    const BoundBlock2d box = slot.orthoBoundBlock();
    // The right edge of 5 comes from the bulge of the arc; no member ends beyond x = 4.
    ExpectPoint(box.maxPoint(), {5, 2});
    std::vector<const Curve2d*> members;
    // The list receives plain pointers; the members still belong to the slot.
    slot.getCurveList(members);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[1]->type(), EntityId::kCircArc2d);
}

TEST(CompositeCurve2dTest, SplitReverseCopyAndTake) {
    CompositeCurve2d slot = Slot();
    CurvePtr first, second;
    slot.getSplitCurves(4 + kPi / 2, first, second);
    ASSERT_TRUE(first && second);
    ExpectPoint(first->endPoint(), {5, 1});
    ExpectPoint(second->startPoint(), {5, 1});
    EXPECT_NEAR(first->length(), 4 + kPi / 2, 1e-12);
    // The cut falls inside the arc, so the second piece holds the rest of the arc and the last
    // line. The cast relies on the pieces being composites themselves.
    EXPECT_EQ(static_cast<const CompositeCurve2d&>(*second).numCurves(), 2);
    const CompositeCurve2d copy = slot;
    slot.reverseParam();
    ExpectPoint(slot.startPoint(), {0, 2});
    // Reversed, the curve starts along the upper line towards larger x.
    ExpectPoint(slot.evalPoint(1.0), {1, 2});
    ExpectPoint(copy.startPoint(), {0, 0});  // the copy owns its own members
    EXPECT_TRUE(slot.translateBy({1, 0}));
    ExpectPoint(slot.endPoint(), {1, 0});
    // Taking the members hands over ownership and leaves an empty composite, which has no start
    // point to give.
    std::vector<CurvePtr> taken = slot.takeCurves();
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_EQ(slot.numCurves(), 0);
    Point2d p;
    EXPECT_FALSE(slot.hasStartPoint(p));
}

TEST(CompositeCurve2dTest, ClosedLoopAndRefusedTransformChangesNothing) {
    std::vector<CurvePtr> members;
    members.push_back(std::make_unique<Polyline2d>(std::vector<Point2d>{{0, 0}, {2, 0}, {2, 2}}));
    members.push_back(std::make_unique<CircArc2d>(Point2d(2, 2), Point2d(1, 3), Point2d(0, 0)));
    // A null member is dropped, so two of the three entries remain.
    members.push_back(nullptr);
    CompositeCurve2d loop(std::move(members));
    EXPECT_EQ(loop.numCurves(), 2);
    EXPECT_TRUE(loop.isClosed());
    EXPECT_FALSE(loop.scaleBy(std::nan("")));
    const Matrix2d squash = Matrix2d::scaling(1.0, 0.5, {0, 0});
    EXPECT_FALSE(loop.transformBy(squash));  // the arc cannot follow
    // The polyline could take the squash by itself, which would move its end to (2, 1). Still
    // finding (2, 2) shows that a refusal by one member leaves the others unmoved.
    ExpectPoint(loop.curves()[0]->endPoint(), {2, 2});
}
