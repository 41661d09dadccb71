// Trimmed offsets worked out by hand: the sign convention, the three corner types, collapsed
// pieces, trimming of self-crossings and the kinds of the curves that come back.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

namespace {
std::vector<CurvePtr> Offset(const Curve2d& curve, double distance,
                             OffsetCrvExtType corner = OffsetCrvExtType::kFillet) {
    std::vector<CurvePtr> result;
    curve.getTrimmedOffset(distance, result, corner);
    return result;
}

double TotalLength(const std::vector<CurvePtr>& curves) {
    double total = 0;
    for (const CurvePtr& c : curves) total += c->length();
    return total;
}

// Every member is sampled, so that no piece of a composite escapes the check.
std::vector<Point2d> Samples(const Curve2d& curve) {
    std::vector<Point2d> points = curve.getSamplePoints(64);
    if (curve.type() == EntityId::kCompositeCrv2d)
        for (const CurvePtr& member : static_cast<const CompositeCurve2d&>(curve).curves()) {
            const std::vector<Point2d> more = member->getSamplePoints(9);
            points.insert(points.end(), more.begin(), more.end());
        }
    return points;
}

// The distances of the offset's sample points from the source: smallest and largest.
std::pair<double, double> DistanceRange(const Curve2d& source, const std::vector<CurvePtr>& offsets) {
    double lo = INFINITY, hi = 0;
    for (const CurvePtr& c : offsets)
        for (const Point2d& p : Samples(*c)) {
            const double d = source.distanceTo(p);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    return {lo, hi};
}

Polyline2d Square(bool counterClockwise) {
    std::vector<Point2d> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    if (!counterClockwise) std::reverse(points.begin(), points.end());
    return Polyline2d(points);
}

int CountMembers(const Curve2d& curve, EntityId kind) {
    if (curve.type() != EntityId::kCompositeCrv2d) return curve.type() == kind ? 1 : 0;
    int n = 0;
    for (const CurvePtr& m : static_cast<const CompositeCurve2d&>(curve).curves()) n += m->type() == kind;
    return n;
}
}  // namespace

TEST(TrimmedOffsetTest, PositiveDistanceIsLeftOfTheDirection) {
    struct Case {
        const char* name;
        double distance;
        Point2d start;
    } cases[] = {{"left", 2.0, {0, 2}}, {"right", -2.0, {0, -2}}};
    for (const Case& c : cases) {
        const auto result = Offset(LineSeg2d({0, 0}, {10, 0}), c.distance);
        ASSERT_EQ(result.size(), 1u) << c.name;
        EXPECT_EQ(result[0]->type(), EntityId::kLineSeg2d);
        EXPECT_TRUE(result[0]->startPoint().isEqualTo(c.start)) << c.name;
        EXPECT_TRUE(result[0]->endPoint().isEqualTo(c.start + Vector2d(10, 0))) << c.name;
    }
}

TEST(TrimmedOffsetTest, ClosedCurvesShrinkOrGrowByWinding) {
    struct Case {
        const char* name;
        bool counterClockwise;
        double distance;
        double length;
    } cases[] = {
        {"ccw, positive shrinks", true, 2.0, 24.0},
        {"cw, negative shrinks", false, -2.0, 24.0},
        {"cw, positive grows", false, 2.0, 56.0},
        {"ccw, negative grows", true, -2.0, 56.0},
    };
    for (const Case& c : cases) {
        const auto result = Offset(Square(c.counterClockwise), c.distance, OffsetCrvExtType::kExtend);
        ASSERT_EQ(result.size(), 1u) << c.name;
        EXPECT_TRUE(result[0]->isClosed()) << c.name;
        EXPECT_NEAR(result[0]->length(), c.length, 1e-9) << c.name;
    }
    const auto circle = Offset(CircArc2d({0, 0}, 5), 2.0);
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_NEAR(static_cast<const CircArc2d&>(*circle[0]).radius(), 3.0, 1e-12);
    CircArc2d clockwise({0, 0}, 5);
    clockwise.reverseParam();
    const auto grown = Offset(clockwise, 2.0);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_NEAR(static_cast<const CircArc2d&>(*grown[0]).radius(), 7.0, 1e-12);
    EXPECT_TRUE(static_cast<const CircArc2d&>(*grown[0]).isClockWise());
}

TEST(TrimmedOffsetTest, CornerTypesOnTheOutsideOfASquare) {
    struct Case {
        OffsetCrvExtType corner;
        EntityId kind;
        double length;
        int arcs;
    } cases[] = {
        {OffsetCrvExtType::kFillet, EntityId::kCompositeCrv2d, 40 + 4 * kPi, 4},
        {OffsetCrvExtType::kChamfer, EntityId::kPolyline2d, 40 + 8 * std::sqrt(2.0), 0},
        {OffsetCrvExtType::kExtend, EntityId::kPolyline2d, 56.0, 0},
    };
    for (const Case& c : cases) {
        const auto result = Offset(Square(true), -2.0, c.corner);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0]->type(), c.kind);
        EXPECT_NEAR(result[0]->length(), c.length, 1e-9);
        EXPECT_EQ(CountMembers(*result[0], EntityId::kCircArc2d), c.arcs);
        EXPECT_TRUE(result[0]->isClosed());
        // The closed offset starts where the source's start point was moved to.
        EXPECT_TRUE(result[0]->startPoint().isEqualTo({0, -2}, Tol(1e-9, 1e-9)));
    }
    const auto extended = Offset(Square(true), -2.0, OffsetCrvExtType::kExtend);
    const auto& corners = static_cast<const Polyline2d&>(*extended[0]);
    ASSERT_EQ(corners.numFitPoints(), 6);  // the start on the first side, four corners, back
    EXPECT_TRUE(corners.fitPointAt(1).isEqualTo({12, -2}, Tol(1e-9, 1e-9)));
}

TEST(TrimmedOffsetTest, RoundCornersLieExactlyAtTheDistance) {
    const Polyline2d zigzag({{0, 0}, {10, 0}, {10, 10}, {3, 12}, {0, 20}});
    for (double d : {2.0, -2.0, 0.7}) {
        const auto result = Offset(zigzag, d);
        ASSERT_EQ(result.size(), 1u);
        const auto [lo, hi] = DistanceRange(zigzag, result);
        EXPECT_NEAR(lo, std::fabs(d), 1e-9) << d;
        EXPECT_NEAR(hi, std::fabs(d), 1e-9) << d;
    }
}

TEST(TrimmedOffsetTest, ASlotNarrowerThanTwiceTheDistanceIsTrimmedAway) {
    // A 20 by 10 block with a slot 2 wide cut from the top down to y = 6.
    const Polyline2d block({{0, 0}, {20, 0}, {20, 10}, {11, 10}, {11, 6}, {9, 6}, {9, 10}, {0, 10}, {0, 0}});
    const auto result = Offset(block, 2.0);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(result[0]->isClosed());
    const auto [lo, hi] = DistanceRange(block, result);
    EXPECT_NEAR(lo, 2.0, 1e-9);
    EXPECT_NEAR(hi, 2.0, 1e-9);
    // What remains: the rectangle from (2, 2) to (18, 8) with the slot's neighbourhood bitten
    // out: walls at x = 7 and x = 13, quarter circles about the slot's bottom corners and the
    // line y = 4 below the slot.
    const Tol tol(1e-9, 1e-9);
    EXPECT_TRUE(result[0]->isOn({7, 7}, tol));
    EXPECT_TRUE(result[0]->isOn({10, 4}, tol));
    EXPECT_TRUE(result[0]->isOn({10, 2}, tol));
    EXPECT_FALSE(result[0]->isOn({10, 8}, tol));
    EXPECT_NEAR(result[0]->length(), 16 + 6 + 5 + 2 + 2 + 2 + 5 + 6 + 2 * kPi, 1e-9);
    // The loop begins where the source's start point moved to.
    EXPECT_TRUE(result[0]->startPoint().isEqualTo({2, 2}, tol));
    // A slot down to y = 3 cuts the inside in two.
    const Polyline2d deep({{0, 0}, {20, 0}, {20, 10}, {11, 10}, {11, 3}, {9, 3}, {9, 10}, {0, 10}, {0, 0}});
    const auto halves = Offset(deep, 2.0);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_TRUE(halves[0]->isClosed() && halves[1]->isClosed());
    // Each half: its bottom, a 30 degree arc about the slot's bottom corner, the wall, the top
    // and the outer side.
    EXPECT_NEAR(TotalLength(halves), 2 * ((7 - std::sqrt(3.0)) + kPi / 3 + 5 + 5 + 6), 1e-9);
    // Deeper than half the block's height, nothing is left.
    EXPECT_TRUE(Offset(block, 5.5).empty());
}

TEST(TrimmedOffsetTest, ACollapsedArcIsRemovedAndItsNeighboursMeet) {
    std::vector<CurvePtr> members;
    members.push_back(std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(10, 0)));
    members.push_back(std::make_unique<CircArc2d>(Point2d(10, 1), 1.0, -kPi / 2, 0.0));
    members.push_back(std::make_unique<LineSeg2d>(Point2d(11, 1), Point2d(11, 10)));
    const CompositeCurve2d bend(std::move(members));
    const auto inner = Offset(bend, 2.0);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(CountMembers(*inner[0], EntityId::kCircArc2d), 0);
    EXPECT_NEAR(inner[0]->length(), 9.0 + 8.0, 1e-9);
    EXPECT_TRUE(inner[0]->isOn({9, 2}, Tol(1e-9, 1e-9)));
    const auto outer = Offset(bend, -2.0);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(CountMembers(*outer[0], EntityId::kCircArc2d), 1);
    EXPECT_NEAR(outer[0]->length(), 10 + 9 + 1.5 * kPi, 1e-9);
}

TEST(TrimmedOffsetTest, AShortStepIsRoundedOverByItsNeighbours) {
    const Polyline2d step({{0, 0}, {10, 0}, {10, 0.5}, {20, 0.5}});
    const auto result = Offset(step, 2.0);
    ASSERT_EQ(result.size(), 1u);
    const auto [lo, hi] = DistanceRange(step, result);
    EXPECT_NEAR(lo, 2.0, 1e-9);
    EXPECT_NEAR(hi, 2.0, 1e-9);
    EXPECT_EQ(CountMembers(*result[0], EntityId::kCircArc2d), 1);
    EXPECT_TRUE(result[0]->startPoint().isEqualTo({0, 2}, Tol(1e-9, 1e-9)));
    EXPECT_TRUE(result[0]->endPoint().isEqualTo({20, 2.5}, Tol(1e-9, 1e-9)));
    // With extended corners the step's own offset reappears as a short wall up from y = 2.
    const auto extended = Offset(step, 2.0, OffsetCrvExtType::kExtend);
    ASSERT_EQ(extended.size(), 1u);
    EXPECT_NEAR(extended[0]->length(), 8 + 0.5 + 12, 1e-9);
}

// Extended corners are squared off across the bisector 5 times the distance from the corner.
constexpr double kMitreLimit = 5.0;

TEST(TrimmedOffsetTest, ExtendedTipOfASharpCornerIsCutAtTheMitreLimit) {
    const double half = 0.2 * kPi / 180;  // a 0.4 degree spike
    const Polyline2d spike(
        {{-100 * std::cos(half), 100 * std::sin(half)}, {0, 0}, {-100 * std::cos(half), -100 * std::sin(half)}});
    const auto result = Offset(spike, 1.0, OffsetCrvExtType::kExtend);
    ASSERT_FALSE(result.empty());
    double farthest = 0;
    for (const CurvePtr& c : result)
        for (const Point2d& p : Samples(*c)) farthest = std::max(farthest, p.x);
    EXPECT_NEAR(farthest, kMitreLimit, 1e-6);
}

TEST(TrimmedOffsetTest, NoSpikeOfANoisyContourReachesBeyondTheMitreLimit) {
    // A star of 60 spikes with random radii and angles: every corner, out and in, far sharper
    // than the limit allows, so that both sides are squared off everywhere.
    unsigned long long state = 99;
    auto next = [&state](double lo, double hi) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + (hi - lo) * static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    std::vector<Point2d> points;
    for (int i = 0; i < 120; ++i) {
        const double a = (i + next(-0.2, 0.2)) * kPi / 60;
        const double r = i % 2 == 0 ? next(8, 12) : next(2, 4);
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    points.push_back(points.front());
    const Polyline2d star(points);
    for (double d : {0.4, -0.4}) {
        SCOPED_TRACE(d);
        const auto result = Offset(star, d, OffsetCrvExtType::kExtend);
        ASSERT_FALSE(result.empty());
        // The cut's ends lie the limit along the bisector from the corner and at most the
        // distance over 0.98 (the cosine of the widest cut corner's half angle) across it.
        const auto [nearest, farthest] = DistanceRange(star, result);
        EXPECT_GE(nearest, std::fabs(d) - 1e-9);
        EXPECT_LE(farthest, std::hypot(kMitreLimit, 1 / 0.98) * std::fabs(d));
        EXPECT_GE(farthest, kMitreLimit * std::fabs(d));
    }
}

namespace {
// A slot: two half circles of radius 1, 10 apart, joined by straight sides, turned and moved off
// the origin so that its points carry rounding. Each half circle's sweep is widened by `kink` at
// both ends, so that every side meets its arcs at a tangent but for about that angle, turning the
// one way or the other with its sign.
CompositeCurve2d KinkedSlot(double kink, bool counterClockwise) {
    const double turn = 0.7;
    const Point2d origin(-17.3, 26.1);
    const CircArc2d right(origin + Vector2d(std::cos(turn), std::sin(turn)) * 10.0, 1.0, turn - kPi / 2 - kink,
                          turn + kPi / 2 + kink);
    const CircArc2d left(origin, 1.0, turn + kPi / 2 - kink, turn + 3 * kPi / 2 + kink);
    std::vector<CurvePtr> members;
    members.push_back(std::make_unique<CircArc2d>(right));
    members.push_back(std::make_unique<LineSeg2d>(right.endPoint(), left.startPoint()));
    members.push_back(std::make_unique<CircArc2d>(left));
    members.push_back(std::make_unique<LineSeg2d>(left.endPoint(), right.startPoint()));
    CompositeCurve2d slot(std::move(members));
    if (!counterClockwise) slot.reverseParam();
    return slot;
}
}  // namespace

TEST(TrimmedOffsetTest, SidesMeetingTheirArcsAtANearTangentJoinStraight) {
    // Offsets of 0.5 with a coincidence distance of 1e-8: the ends of two offsets lie 0.5 times the
    // kink apart, beyond that distance for all kinks here. Their crossings and mitre tips, worked
    // out from such nearly parallel pieces, once cut notches, ran out to tips 1e8 away or left
    // a loop of a few points.
    const Tol tol(1e-8, 1e-8);
    const OffsetCrvExtType corners[] = {OffsetCrvExtType::kFillet, OffsetCrvExtType::kChamfer,
                                        OffsetCrvExtType::kExtend};
    for (double kink : {3e-8, -3e-8, 1e-7, -1e-7, 1e-6, -1e-6})
        for (bool counterClockwise : {true, false})
            for (double d : {0.5, -0.5})
                for (OffsetCrvExtType corner : corners) {
                    SCOPED_TRACE(testing::Message() << "kink " << kink << (counterClockwise ? " ccw" : " cw") << " d "
                                                    << d << " corner " << static_cast<int>(corner));
                    const CompositeCurve2d slot = KinkedSlot(kink, counterClockwise);
                    std::vector<CurvePtr> result;
                    slot.getTrimmedOffset(d, result, corner, tol);
                    EXPECT_EQ(result.size(), 1u);
                    if (result.size() != 1) continue;
                    EXPECT_TRUE(result[0]->isClosed());
                    const bool inside = (d > 0) == counterClockwise;
                    EXPECT_NEAR(result[0]->length(), 20 + 2 * kPi * (inside ? 0.5 : 1.5), 1e-6);
                    const auto [lo, hi] = DistanceRange(slot, result);
                    EXPECT_NEAR(lo, 0.5, 1e-7);
                    EXPECT_NEAR(hi, 0.5, 1e-7);
                }
}

TEST(TrimmedOffsetTest, AShallowCornerKeepsItsMitreTip) {
    // A turn of 1e-3: its tip stands 2.5e-7 off the straight join, well past the coincidence distance.
    const double turn = 1e-3;
    const Polyline2d bend({{0, 0}, {10, 0}, {10 + 10 * std::cos(turn), 10 * std::sin(turn)}});
    const auto result = Offset(bend, -0.5, OffsetCrvExtType::kExtend);
    ASSERT_EQ(result.size(), 1u);
    const auto& points = static_cast<const Polyline2d&>(*result[0]);
    ASSERT_EQ(points.numFitPoints(), 3);
    ExpectPoint(points.fitPointAt(1), {10 + 0.5 * std::tan(turn / 2), -0.5}, 1e-12);
}

TEST(TrimmedOffsetTest, AMitreBetweenALineAndAnArcReachesWhereTheirOffsetsRunOnToMeet) {
    // A line along the x axis into the origin, and a quarter circle about (-5, 0) that leaves it
    // downwards: offset by 1 on the outside of the turn, the line's offset runs on along y = 1 and
    // the arc's back up x = 1 from its start, to meet at (1, 1). Either way along the curve.
    const Point2d lineEnd(-10, 0), corner(0, 0), arcMiddle(-5 + 2.5 * std::sqrt(2.0), -2.5 * std::sqrt(2.0)),
        arcEnd(-5, -5);
    for (bool lineFirst : {true, false}) {
        SCOPED_TRACE(lineFirst ? "line first" : "arc first");
        std::vector<CurvePtr> members;
        if (lineFirst) {
            members.push_back(std::make_unique<LineSeg2d>(lineEnd, corner));
            members.push_back(std::make_unique<CircArc2d>(corner, arcMiddle, arcEnd));
        } else {
            members.push_back(std::make_unique<CircArc2d>(arcEnd, arcMiddle, corner));
            members.push_back(std::make_unique<LineSeg2d>(corner, lineEnd));
        }
        const CompositeCurve2d bend(std::move(members));
        const auto result = Offset(bend, lineFirst ? 1.0 : -1.0, OffsetCrvExtType::kExtend);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_TRUE(result[0]->isOn({1, 1}, Tol(1e-9, 1e-9)));
        EXPECT_NEAR(result[0]->length(), 10 + 1 + 1 + 6 * kPi / 2, 1e-9);
        EXPECT_EQ(CountMembers(*result[0], EntityId::kCircArc2d), 1);
        EXPECT_EQ(CountMembers(*result[0], EntityId::kLineSeg2d), 2);
    }
}

TEST(TrimmedOffsetTest, AContourWhosePiecesShareOneStretchOfXIsTrimmedAsWhenTurned) {
    // A comb of 60 teeth 18 long and 1 thick, 1 apart, on a spine 2 wide, counter-clockwise.
    // Lying down, every tooth's long sides span the same stretch of x; stood up, none do.
    constexpr int kTeeth = 60;
    std::vector<Point2d> lying{{0, 0}};
    for (int k = 0; k < kTeeth; ++k) {
        if (k > 0) lying.push_back({2, 2.0 * k});
        lying.push_back({20, 2.0 * k});
        lying.push_back({20, 2.0 * k + 1});
        if (k + 1 < kTeeth) lying.push_back({2, 2.0 * k + 1});
    }
    lying.push_back({0, 2.0 * kTeeth - 1});
    lying.push_back({0, 0});
    std::vector<Point2d> standing;
    for (const Point2d& p : lying) standing.push_back({-p.y, p.x});
    // Inset by 0.25: each tooth's tip and two sides, the spine between teeth, the back.
    const double expected = kTeeth * 0.5 + (2 * kTeeth - 2) * 18 + 2 * 19.5 + (kTeeth - 1) * 1.5 + (2 * kTeeth - 1.5);
    for (const auto& points : {lying, standing}) {
        const Polyline2d comb(points);
        const auto result = Offset(comb, 0.25, OffsetCrvExtType::kExtend);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_TRUE(result[0]->isClosed());
        EXPECT_NEAR(result[0]->length(), expected, 1e-9);
        const auto [lo, hi] = DistanceRange(comb, result);
        EXPECT_NEAR(lo, 0.25, 1e-9);
        EXPECT_NEAR(hi, 0.25 * std::sqrt(2.0), 1e-9);  // the sharp corners where spine meets tooth
    }
}

TEST(TrimmedOffsetTest, APathPassingAnotherPieceAtAVertexCrossesItOnce) {
    // The zigzag block's inset: where two pieces of the path meet on another piece, each once counted a
    // crossing of its own, which put the winding numbers off by one for the rest of the path.
    const Polyline2d block(ZigzagBlockPoints());
    const auto result = Offset(block, -2.0);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(result[0]->isClosed());
    const auto [lo, hi] = DistanceRange(block, result);
    EXPECT_NEAR(lo, 2.0, 1e-9);
    EXPECT_NEAR(hi, 2.0, 1e-9);
    // What is left: x from 2 to 10, y from -18 up to the scallops of the valleys' arcs, each of
    // them 0.2 wide, which reach down to -2.
    EXPECT_NEAR(result[0]->length(), 8 + 2 * 16 + 40 * 2 * (2 * std::asin(0.05)), 1e-9);
}

TEST(TrimmedOffsetTest, CrossingsKeepTheWindingsOfStretchesThatRunAlongOthers) {
    // Extended, the valleys' corners reach 10 down into the block, squared off along y = -10, where
    // their tips lie along one another; the offset of the block's left side crosses them all at
    // one point. Past that point the stretches along the tips once lost the count of the tips
    // beside them, and with it a piece of the edge.
    const auto result = Offset(Polyline2d(ZigzagBlockPoints()), -2.0, OffsetCrvExtType::kExtend);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(result[0]->isClosed());
    EXPECT_NEAR(result[0]->length(), 4 * 8, 1e-9);  // x from 2 to 10, y from -18 to -10
    const Tol tol(1e-9, 1e-9);
    for (const Point2d& corner : {Point2d(2, -10), Point2d(10, -10), Point2d(10, -18), Point2d(2, -18)})
        EXPECT_TRUE(result[0]->isOn(corner, tol)) << corner.x << " " << corner.y;
}

TEST(TrimmedOffsetTest, ArcsStayArcsAndLinesStayLines) {
    const auto arc = Offset(CircArc2d({0, 0}, 4, 0.5, 2.0), -1.0);
    ASSERT_EQ(arc.size(), 1u);
    EXPECT_EQ(arc[0]->type(), EntityId::kCircArc2d);
    EXPECT_NEAR(static_cast<const CircArc2d&>(*arc[0]).radius(), 5.0, 1e-12);
    const auto polyline = Offset(Polyline2d({{0, 0}, {5, 0}, {5, 5}}), 1.0, OffsetCrvExtType::kChamfer);
    ASSERT_EQ(polyline.size(), 1u);
    EXPECT_EQ(polyline[0]->type(), EntityId::kPolyline2d);
    const auto ellipse = Offset(EllipArc2d({0, 0}, Vector2d(1, 0), Vector2d(0, 1), 6, 3), 1.0);
    ASSERT_EQ(ellipse.size(), 1u);
    EXPECT_EQ(ellipse[0]->type(), EntityId::kCompositeCrv2d);
    const auto& members = static_cast<const CompositeCurve2d&>(*ellipse[0]).curves();
    EXPECT_EQ(CountMembers(*ellipse[0], EntityId::kCircArc2d) + CountMembers(*ellipse[0], EntityId::kLineSeg2d),
              static_cast<int>(members.size()));
}

TEST(TrimmedOffsetTest, ZeroNonFiniteAndCollapsingDistances) {
    const CircArc2d circle({1, 1}, 3);
    const auto copy = Offset(circle, 0.0);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_TRUE(copy[0]->isEqualTo(circle));
    EXPECT_TRUE(Offset(circle, std::nan("")).empty());
    EXPECT_TRUE(Offset(circle, INFINITY).empty());
    EXPECT_TRUE(Offset(circle, 3.0).empty());  // shrinks to its centre
    EXPECT_TRUE(Offset(circle, 4.0).empty());
    EXPECT_TRUE(Offset(Square(true), 5.0).empty());
    // Inwards by exactly half its height a slot leaves nothing, a hair less its middle.
    const Polyline2d slot(std::vector<Point2d>{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}});
    for (const OffsetCrvExtType corner :
         {OffsetCrvExtType::kFillet, OffsetCrvExtType::kChamfer, OffsetCrvExtType::kExtend}) {
        EXPECT_TRUE(Offset(slot, 5.0, corner).empty());
        EXPECT_NEAR(TotalLength(Offset(slot, 4.9, corner)), 2 * (10.2 + 0.2), 1e-9);
    }
    // So does a circle drawn in short sides, by its radius.
    std::vector<Point2d> sides;
    for (int i = 0; i <= 720; ++i) sides.push_back({3 * std::cos(i * kPi / 360), 3 * std::sin(i * kPi / 360)});
    EXPECT_TRUE(Offset(Polyline2d(sides), 3.0).empty());
}

namespace {
// A contour far smaller than the distance: a 10 mm line, then three quarters of a circle of
// radius 10 mm in 1,200 short sides turning right, as a route reader hands over a G02 arc. On
// the right every raw piece crosses nearly every other one, and the offset lies more than the
// distance from nothing: it vanishes.
Polyline2d LineThenArc(bool closed) {
    std::vector<Point2d> points{{-10, 10}};
    constexpr int kSides = 1200;
    for (int i = 0; i <= kSides; ++i) {
        const double a = kPi / 2 - 1.5 * kPi * i / kSides;
        points.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    if (closed) points.push_back(points.front());
    return Polyline2d(points);
}
}  // namespace

TEST(TrimmedOffsetTest, ADistanceFarBeyondTheContourLeavesNothingOnTheInside) {
    constexpr double kDistance = 124.0;
    for (const bool closed : {false, true})
        for (const OffsetCrvExtType corner :
             {OffsetCrvExtType::kFillet, OffsetCrvExtType::kChamfer, OffsetCrvExtType::kExtend}) {
            const Polyline2d contour = LineThenArc(closed);
            const std::string label =
                std::string(closed ? "closed" : "open") + " corner " + std::to_string(static_cast<int>(corner));
            EXPECT_TRUE(Offset(contour, -kDistance, corner).empty()) << label;
            // On the outside the offset stays, all of it at the distance.
            const auto outside = Offset(contour, kDistance, corner);
            ASSERT_FALSE(outside.empty()) << label;
            const auto [lo, hi] = DistanceRange(contour, outside);
            // Chamfers cut the corners of the short sides by a few tenths of a micrometre.
            EXPECT_NEAR(lo, kDistance, 1e-3) << label;
            if (corner == OffsetCrvExtType::kFillet) {
                EXPECT_NEAR(hi, kDistance, 1e-6) << label;
            }
        }
}

namespace {
// An open spiral of three turns 3 apart, in 720 short sides turning left. Offset outwards by 2,
// each turn comes within 1 of the next and is cut away there; inwards, the offsets of the
// tightest turn cross one another. The sides bend one way all along, by far more than half a
// turn, so that the trimming's stretches end within the spiral.
Polyline2d Spiral() {
    std::vector<Point2d> points;
    constexpr int kSides = 720;
    for (int i = 0; i <= kSides; ++i) {
        const double a = 6 * kPi * i / kSides, r = 4.0 + 3.0 * a / (2 * kPi);
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return Polyline2d(points);
}
}  // namespace

// GEOS's offset curves of this spiral are longer by 2.0 mm inwards and 1.7 mm outwards: they run on
// past where ours stop, at the circles of the distance about the spiral's ends, to within 1 mm of
// those ends. A tool there would cut into the spiral.
TEST(TrimmedOffsetTest, AnOpenSpiralsOffsetKeepsTheDistanceFromEveryTurn) {
    const Polyline2d spiral = Spiral();
    constexpr double kDistance = 2.0;
    for (const double distance : {kDistance, -kDistance})
        for (const OffsetCrvExtType corner :
             {OffsetCrvExtType::kFillet, OffsetCrvExtType::kChamfer, OffsetCrvExtType::kExtend}) {
            const std::string label =
                "distance " + std::to_string(distance) + " corner " + std::to_string(static_cast<int>(corner));
            const auto result = Offset(spiral, distance, corner);
            ASSERT_FALSE(result.empty()) << label;
            // Of the innermost turn inwards, of the outermost outwards, most stays.
            EXPECT_GT(TotalLength(result), 15.0) << label;
            const auto [lo, hi] = DistanceRange(spiral, result);
            // Chamfers cut the corners of the short sides by a few tenths of a micrometre.
            EXPECT_NEAR(lo, kDistance, 1e-3) << label;
            if (corner == OffsetCrvExtType::kFillet) {
                EXPECT_NEAR(hi, kDistance, 1e-6) << label;
            }
        }
}

// A hook: a line, three quarters of a circle of radius 10 turning right and a tail back up towards
// the line, all joined at tangents, offset by 4. Where the tail stops 3.5 short of the line, its
// outside offset runs into the line's band across the chain at y = -4 and stops there: 40 +
// 3/4 · 2π · 14 + 6 (GEOS's offset curve: 111.973). Inside, the line's offset stops where the
// tail's band begins, at x = -14, and a loop closes round the curl: 26, and 6 + 3/4 · 2π · 6 + 6
// (GEOS's offset curve, one line, leaves the loop out). Where the tail stops 6 short, the line's
// inside offset passes within 4 of the tail's end between x = -10 ∓ √12, whatever the corners.
TEST(TrimmedOffsetTest, AHooksTailKeepsTheOffsetsOutOfTheBandsAcrossIt) {
    struct Case {
        double tailEnd;
        double distance;
        size_t curves;
        double length;
    } cases[] = {
        {-3.5, 4.0, 1, 46 + 21 * kPi},
        {-3.5, -4.0, 2, 38 + 9 * kPi},
        {-6.0, 4.0, 1, 44 + 21 * kPi},
        {-6.0, -4.0, 2, 44 - 4 * std::sqrt(3.0) + 9 * kPi},
    };
    for (const Case& c : cases) {
        std::vector<CurvePtr> members;
        members.push_back(std::make_unique<LineSeg2d>(Point2d(-40, 0), Point2d(0, 0)));
        members.push_back(std::make_unique<CircArc2d>(Point2d(0, -10), 10.0, -kPi / 2, kPi, Vector2d::kXAxis, true));
        members.push_back(std::make_unique<LineSeg2d>(Point2d(-10, -10), Point2d(-10, c.tailEnd)));
        const CompositeCurve2d hook(std::move(members));
        for (const OffsetCrvExtType corner :
             {OffsetCrvExtType::kFillet, OffsetCrvExtType::kChamfer, OffsetCrvExtType::kExtend}) {
            SCOPED_TRACE("tail to " + std::to_string(c.tailEnd) + ", distance " + std::to_string(c.distance) +
                         ", corner " + std::to_string(static_cast<int>(corner)));
            const auto result = Offset(hook, c.distance, corner);
            EXPECT_EQ(result.size(), c.curves);
            EXPECT_NEAR(TotalLength(result), c.length, 1e-9);
            const auto [lo, hi] = DistanceRange(hook, result);
            EXPECT_NEAR(lo, 4.0, 1e-9);
            EXPECT_NEAR(hi, 4.0, 1e-9);
        }
    }
}
