/*
 * Checks the functions that join curves into one composite, close outlines whose ends nearly meet,
 * drop tiny pieces and list characteristic points. The curves are reference-counted COM objects
 * and a composite shares its members with the test, so most tests keep a handle to a member, make
 * the call and then read the moved points through that handle. Which side of a joint gives way
 * depends on the kinds of the two curves, and the case tables spell that out. Exact comparison is
 * used where points are copied or shifted, ExpectNear where trigonometry is involved.
 */
#include "commands/base/geometry/CurveJoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/commands/base/CoreCurves.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;
using core_test::Make;

using core_test::kPi;
constexpr double kDegree = kPi / 180.0;

// ArcMidPoint ---------------------------------------------------------------------------------------

struct MidPointCase {
    // The angles are in degrees and converted in the test. Since points and not angles are
    // compared, an expected value may be negative or off by whole turns.
    const char* what;
    double startDegrees, endDegrees;
    bool clockwise;
    double expectedDegrees;
};

class ArcMidPoints : public testing::TestWithParam<MidPointCase> {};

TEST_P(ArcMidPoints, LieHalfWayRoundInTheArcsOwnDirection) {
    const auto& c = GetParam();
    const XY center{1, 2};
    const double radius = 3;
    const auto arc = CircArc(center, radius, c.startDegrees * kDegree, c.endDegrees * kDegree, c.clockwise);
    const XY mid = Read(ArcMidPoint(arc.Get()).Get());
    const double m = c.expectedDegrees * kDegree;
    ExpectNear(mid, {center.x + radius * std::cos(m), center.y + radius * std::sin(m)}, c.what);
}

// The sweep is first brought into one turn in the arc's own direction, and half of it is added to
// the start. From 350 to 10 counterclockwise the sweep is 20 and the middle 0; clockwise it is 340
// and the middle 350 - 170 = 180. An end 1160 ahead leaves a sweep of 80, so 10 becomes 50. Equal
// angles, or angles a whole turn apart, count as a full circle and not as an empty arc.
INSTANTIATE_TEST_SUITE_P(CurveJoints, ArcMidPoints,
                         testing::Values(MidPointCase{"CounterClockwiseAcrossZero", 350, 10, false, 0},
                                         MidPointCase{"ClockwiseTheLongWayRound", 350, 10, true, 180},
                                         MidPointCase{"EqualAnglesAreTheFullCircle", 30, 30, false, 210},
                                         MidPointCase{"EqualAnglesClockwise", 30, 30, true, -150},
                                         MidPointCase{"AWholeTurnApartIsTheFullCircle", 0, 360, false, 180},
                                         MidPointCase{"EndSeveralTurnsAhead", 10, 10 + 3 * 360 + 80, false, 50},
                                         MidPointCase{"ClockwiseEndBehind", 90, 0, true, 45},
                                         MidPointCase{"ClockwiseEndAheadWrapsBack", 0, 90, true, -135}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CurveJoints, ArcMidPointIsANewPointAndANullArcRaisesTheWrapperError) {
    const auto arc = CircArc({0, 0}, 1, 0, kPi, false);
    // Both temporaries live until the comparison is done, so different addresses really mean two
    // objects and not one address used twice.
    EXPECT_NE(ArcMidPoint(arc.Get()).Get(), ArcMidPoint(arc.Get()).Get());
    try {
        ArcMidPoint(nullptr);
        // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
        ADD_FAILURE() << "no error raised";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Result(), E_POINTER);
        EXPECT_EQ(e.InterfaceId(), IID_IUxGeCircArc2d);
    }
}

// AppendCurveToComposite ----------------------------------------------------------------------------

TEST(CurveJoints, ACurveAppendedToAnEmptyCompositeIsTakenAsItIs) {
    // With no member in place there is no end to join to, so the line must keep its start at (3,
    // 4).
    const auto composite = Composite({});
    const Curve line = Line({3, 4}, {5, 6});
    AppendCurveToComposite(composite.Get(), line.Get());
    EXPECT_EQ(Kinds(composite.Get()), std::vector<UXGEOTYPE>{UxLine2dType});
    EXPECT_EQ(Start(line.Get()), (XY{3, 4}));
}

// Each case appends one curve to a composite holding one member that ends at (10, 0).
struct AppendCase {
    // Both curves are given as functions, so they are created inside the running test and not
    // while the static table is initialised. Joining also moves points in place, and this way no
    // case sees curves changed by another.
    const char* what;
    Curve (*last)();
    Curve (*appended)();
    std::vector<UXGEOTYPE> kinds;  // the composite's members afterwards
    XY joint;                      // where the member before the appended one now ends
};

class Appends : public testing::TestWithParam<AppendCase> {};

// The two members around the joint are read back from the composite by index, and both must lie on
// the same expected point. This catches a gap as well as a joint closed at the wrong place.
TEST_P(Appends, MeetAtTheJoint) {
    const auto& c = GetParam();
    const Curve last = c.last();
    const auto composite = Composite({last});
    const Curve appended = c.appended();
    AppendCurveToComposite(composite.Get(), appended.Get());
    ASSERT_EQ(Kinds(composite.Get()), c.kinds);
    LONG count = 0;
    composite->GetCount(&count);
    Curve before, after;
    composite->GetCurve(count - 2, before.Put());
    composite->GetCurve(count - 1, after.Put());
    ExpectNear(End(before.Get()), c.joint, "end of the member before");
    ExpectNear(Start(after.Get()), c.joint, "start of the appended member");
}

Curve LineToTen() { return Line({0, 0}, {10, 0}); }
Curve ArcToTen() { return Arc({5, 0}, 5, kPi, 2 * kPi); }  // from (0, 0) round below to (10, 0)

// A line, polyline or Bezier chain gives way to what it meets: appended, it moves its start to
// (10, 0); followed by an arc, it moves its end to the arc's start. Between two circular arcs the
// one with the larger radius moves. After an elliptical arc it is the circular arc that moves. The
// joint column is therefore (10, 0) when the appended curve gives way and (11, 0) when the earlier
// member does.
const AppendCase kAppends[] = {
    {"LineStartsWhereTheCompositeEnds",
     LineToTen,
     [] {
         return Line({11, 1}, {20, 5});
     },
     {UxLine2dType, UxLine2dType},
     {10, 0}},
    {"PolylineFirstPointMoves",
     LineToTen,
     [] {
         return Polyline({{12, 0}, {15, 5}, {20, 0}});
     },
     {UxLine2dType, UxPolyline2dType},
     {10, 0}},
    {"BezierStartMoves",
     LineToTen,
     [] {
         return Bezier({{10, 1}, {12, 3}, {14, 3}, {16, 0}});
     },
     {UxLine2dType, UxBezierCurve2dType},
     {10, 0}},
    {"LineBendsOntoACircularArc",
     LineToTen,
     [] {
         // Starts at 15 - 4 = 11 on the x axis, so the line's end is pulled from (10, 0) to (11,
         // 0) and the arc stays as it is.
         return Arc({15, 0}, 4, kPi, 2 * kPi);
     },
     {UxLine2dType, UxCircArc2dType},
     {11, 0}},
    {"PolylineBendsOntoAnEllipticalArc",
     [] {
         return Polyline({{0, 0}, {5, 5}, {10, 0}});
     },
     [] {
         return Ellipse({16, 0}, 5, 2, kPi, 2 * kPi);
     },
     {UxPolyline2dType, UxEllipArc2dType},
     {11, 0}},
    {"TheLargerAppendedArcGivesWay",
     ArcToTen,
     [] {
         // Also starts at (11, 0), but its radius of 10 is larger than the 5 of the arc before, so
         // this arc moves back to (10, 0).
         return Arc({21, 0}, 10, kPi, 2 * kPi);
     },
     {UxCircArc2dType, UxCircArc2dType},
     {10, 0}},
    {"TheLargerLastArcGivesWay",
     ArcToTen,
     [] {
         // Here the radius is 1 against 5, so the earlier arc is the one that stretches to (11,
         // 0).
         return Arc({12, 0}, 1, kPi, 2 * kPi);
     },
     {UxCircArc2dType, UxCircArc2dType},
     {11, 0}},
    {"ACircularArcAfterAnEllipticalArcIsReset",
     [] {
         return Ellipse({5, 0}, 5, 2, kPi, 2 * kPi);
     },
     [] {
         // The radii would allow the same stretch as in the case before, but the earlier member is
         // an ellipse and keeps its end, so this start moves to (10, 0).
         return Arc({12, 0}, 1, kPi, 2 * kPi);
     },
     {UxEllipArc2dType, UxCircArc2dType},
     {10, 0}},
};

INSTANTIATE_TEST_SUITE_P(CurveJoints, Appends, testing::ValuesIn(kAppends),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CurveJoints, AnEndBezierNodeMovesWithItsControlPoint) {
    const Curve first = LineToTen();
    const auto composite = Composite({first});
    const Curve chain = Bezier({{12, 1}, {13, 4}, {15, 4}, {16, 0}});
    AppendCurveToComposite(composite.Get(), chain.Get());
    // The start moves by (-2, -1) onto (10, 0), and the control point next to it moves by the same
    // amount, from (13, 4) to (11, 3), which keeps the tangent there. The far half of the span is
    // untouched.
    EXPECT_EQ(BezierPoints(chain.Get()), (Points{{10, 0}, {11, 3}, {15, 4}, {16, 0}}));

    // Before an arc, the Bezier chain's last node and its neighbour give way.
    const Curve arc = Arc({18, 0}, 1, kPi, 2 * kPi);  // starts at (17, 0)
    AppendCurveToComposite(composite.Get(), arc.Get());
    // At the other end the shift is (1, 0): the node goes from (16, 0) to (17, 0) and its
    // neighbour from (15, 4) to (16, 4).
    ExpectNear(BezierPoints(chain.Get()), {{10, 0}, {11, 3}, {16, 4}, {17, 0}}, "chain before the arc");
}

// Merging two spans of four points gives 4 + 4 - 1 = 7, as the shared node (3, 0) is stored once.
// The result is read through `first`, so the existing member must grow in place.
TEST(CurveJoints, ABezierAfterABezierIsMergedIntoIt) {
    const Curve first = Bezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}});
    const auto composite = Composite({first});
    AppendCurveToComposite(composite.Get(), Bezier({{3, 0}, {4, -1}, {5, -1}, {6, 0}}).Get());
    EXPECT_EQ(Kinds(composite.Get()), std::vector<UXGEOTYPE>{UxBezierCurve2dType});
    EXPECT_EQ(BezierPoints(first.Get()), (Points{{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}, {6, 0}}));
}

TEST(CurveJoints, AnEllipticalArcAfterAnEllipticalArcTurnsTheLastOneIntoItsBezierChain) {
    const auto composite = Composite({Ellipse({5, 0}, 5, 2, kPi, 2 * kPi)});
    const Curve next = Ellipse({16, 0}, 5, 2, kPi, 2 * kPi);  // starts at (11, 0): this joint stays open
    AppendCurveToComposite(composite.Get(), next.Get());
    EXPECT_EQ(Kinds(composite.Get()), (std::vector<UXGEOTYPE>{UxBezierCurve2dType, UxEllipArc2dType}));
    Curve chain;
    // Fetched from the composite by index, because the member there is now of another kind than
    // the ellipse that was put in.
    composite->GetCurve(0, chain.Put());
    ExpectNear(End(chain.Get()), {10, 0}, "the chain ends where the ellipse did");
    ExpectNear(Start(next.Get()), {11, 0}, "the appended ellipse is not moved");
}

// The nested composite is flattened: three lines result and no composite among them. Its first
// line is moved from (10.5, 0) to (10, 0) in the shared object itself, which is why `second` shows
// the change.
TEST(CurveJoints, ACompositesFirstMemberJoinsAndTheOthersFollowAsTheyAre) {
    const auto composite = Composite({LineToTen()});
    const Curve second = Line({10.5, 0}, {20, 0}), third = Line({20, 0}, {20, 7});
    AppendCurveToComposite(composite.Get(), Composite({second, third}).As<IUxGeCurve2d>().Get());
    EXPECT_EQ(Kinds(composite.Get()), (std::vector<UXGEOTYPE>{UxLine2dType, UxLine2dType, UxLine2dType}));
    EXPECT_EQ(Start(second.Get()), (XY{10, 0}));
    EXPECT_EQ(End(composite.As<IUxGeCurve2d>().Get()), (XY{20, 7}));
}

// Unlike ArcMidPoint, which raises an error for a null arc, appending ignores a null on either
// side. A curve of a kind without a joint rule is skipped too, so the composite still has its one
// line.
TEST(CurveJoints, KindsTheJointsDoNotTakeAndNullsAreLeftAlone) {
    const auto composite = Composite({LineToTen()});
    auto nurbs = Make<IUxGeCurve2d>(CLSID_UxGeNurbCurve2d);
    AppendCurveToComposite(composite.Get(), nurbs.Get());
    AppendCurveToComposite(composite.Get(), nullptr);
    AppendCurveToComposite(nullptr, LineToTen().Get());
    EXPECT_EQ(Kinds(composite.Get()), std::vector<UXGEOTYPE>{UxLine2dType});
}

TEST(CurveJoints, ACompositeAppendedToItselfIsRefused) {
    const auto composite = Composite({LineToTen()});
    try {
        AppendCurveToComposite(composite.Get(), composite.As<IUxGeCurve2d>().Get());
        ADD_FAILURE() << "no error raised";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Result(), E_INVALIDARG);
    }
    // The refusal has to come before anything is appended, so the single line must still be alone.
    EXPECT_EQ(Kinds(composite.Get()), std::vector<UXGEOTYPE>{UxLine2dType});
}

// AppendCurvesToComposite --------------------------------------------------------------------------

// A random curve of any kind that joins, near the pen or away from it, sometimes too short to
// stay, sometimes running back over the one before; the generator makes the same curves again
// from the same seed.
class RandomCurves {
public:
    explicit RandomCurves(unsigned seed) : random_(seed) {}

    // The pen goes on to `to` whatever is drawn, even when the curve ends elsewhere, as the arcs
    // and the tiny line do; that is how gaps arise. The number of random draws differs between the
    // kinds, so two generators stay in step only as long as both have made the same number of
    // calls.
    Curve Next() {
        const XY from = Near(pen_), to = Near(from);
        pen_ = to;
        switch (random_() % 8) {
        case 0:
            return Arc({(from.x + to.x) / 2, (from.y + to.y) / 2}, 1 + Unit(), Unit() * 6, Unit() * 6, Unit() < 0.5);
        case 1:
            return Polyline({from, Near(from), to});
        case 2:
            return Bezier({from, Near(from), Near(to), to});
        case 3:
            // The start angle is below 3 and the end at least 3, so the sweep never runs
            // backwards.
            return Ellipse(from, 2, 1, Unit() * 3, 3 + Unit() * 3);
        case 4:
            return Line(from, {from.x + 1e-7, from.y});
        case 5:
            // Goes out and straight back, which covers nested composites and overlapping members
            // in one case.
            return Composite({Line(from, to), Line(to, from)}).As<IUxGeCurve2d>();
        default:
            return Unit() < 0.5 ? Line(from, to) : Line(to, from);
        }
    }

private:
    double Unit() { return std::uniform_real_distribution<double>(0, 1)(random_); }
    // Mostly the point itself, so that pieces meet, or a step away.
    XY Near(XY p) {
        // About one draw in three gives r = 0 and returns p itself; otherwise each coordinate
        // shifts by up to 2 either way. The two Unit calls run in both cases, so the same amount
        // of randomness is used.
        const double r = random_() % 3 == 0 ? 0.0 : 1.0;
        return {p.x + r * (Unit() * 4 - 2), p.y + r * (Unit() * 4 - 2)};
    }

    std::mt19937 random_;
    XY pen_{0, 0};
};

// Every member's kind and characteristic points, exactly.
std::pair<std::vector<UXGEOTYPE>, Points> Shape(IUxGeCompositeCurve2d* composite) {
    // Comparing these pairs uses no tolerance, so a difference in the last bit of a coordinate
    // counts as a different shape.
    return {Kinds(composite), PointsOf(CollectCurvePoints(composite).Get())};
}

// Appending changes the curves in place, so the two ways must not share objects. Two generators
// with the same seed supply equal but separate curves, and the lines put in front for every fourth
// seed are likewise created twice.
TEST(CurveJoints, AppendingManyGivesWhatAppendingOneByOneGives) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        RandomCurves forBatch(seed), forSingles(seed);
        // Two lines over each other first: each normalisation turns them round again.
        const bool loopFirst = seed % 4 == 0;
        std::vector<Curve> batch;
        const auto singles = Composite({});
        if (loopFirst) {
            batch = {Line({0, 0}, {1, 0}), Line({1, 0}, {0, 0}), Line({0, 0}, {1, 0})};
            for (const Curve& line : {Line({0, 0}, {1, 0}), Line({1, 0}, {0, 0}), Line({0, 0}, {1, 0})})
                AppendCurveToComposite(singles.Get(), line.Get());
        }
        for (int n = 0; n < 40; ++n) {
            batch.push_back(forBatch.Next());
            AppendCurveToComposite(singles.Get(), forSingles.Next().Get());
        }
        const auto joined = Composite({});
        // Takes the whole batch in one call; the result must match the composite grown curve by
        // curve, in both the kinds and the exact points.
        AppendCurvesToComposite(joined.Get(), batch);
        EXPECT_EQ(Shape(joined.Get()), Shape(singles.Get())) << "seed " << seed;
    }
}

// CloseNearlyClosedCurve ---------------------------------------------------------------------------

struct CloseCase {
    const char* what;
    double gap;  // the end lies this far right of the start, in tolerances
    bool closes;
};

class Closings : public testing::TestWithParam<CloseCase> {};

// The outline ends gap * tol to the right of its start. When it closes, it is the first line's
// start that moves onto the end, not the other way round. A gap of exactly one tolerance still
// closes, while 1.0000001 does not and leaves the start at (0, 0).
TEST_P(Closings, MoveTheStartOntoTheEndWithinTheTolerance) {
    const double tol = 0.1;
    const XY end{GetParam().gap * tol, 0};
    const Curve first = Line({0, 0}, {10, 0});
    const auto composite = Composite({first, Line({10, 0}, {10, 10}), Line({10, 10}, end)});
    CloseNearlyClosedCurve(composite.Get(), tol);
    EXPECT_EQ(Start(first.Get()), (GetParam().closes ? end : XY{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(CurveJoints, Closings,
                         testing::Values(CloseCase{"ExactlyTheTolerance", 1.0, true},
                                         CloseCase{"JustBeyond", 1.0000001, false}, CloseCase{"Within", 0.5, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// Which member gives way when a nearly closed outline is closed.
TEST(CurveJoints, ClosingBendsTheMemberThePartNames) {
    const double tol = 0.1;
    {  // A Bezier chain first: its start node and the control point after it.
        const Curve chain = Bezier({{0.05, 0}, {0, 3}, {10, 3}, {10, 0}});
        const auto composite = Composite({chain, Line({10, 0}, {0, 0})});
        CloseNearlyClosedCurve(composite.Get(), tol);
        // The start moves by -0.05 onto the line's end at (0, 0), and the control point after it
        // follows from (0, 3) to (-0.05, 3).
        EXPECT_EQ(BezierPoints(chain.Get()), (Points{{0, 0}, {-0.05, 3}, {10, 3}, {10, 0}}));
    }
    {  // A circular arc first and a polyline last: the polyline's last point.
        const Curve last = Polyline({{10, 0}, {10, -5}, {0.05, 0}});
        // The clockwise arc starts at (0, 0) and runs over the top to (10, 0). It stays put, so
        // the polyline's end has to move from (0.05, 0).
        const auto composite = Composite({Arc({5, 0}, 5, kPi, 0, true), last});
        CloseNearlyClosedCurve(composite.Get(), tol);
        ExpectNear(End(last.Get()), {0, 0}, "polyline end");
    }
    {  // An elliptical arc first and a circular arc last: the last arc through three points.
        // Stopping 0.01 radians early on radius 5 leaves a gap of about 0.05, inside the tolerance
        // of 0.1. The end must reach (0, 0) while the start stays at (10, 0).
        const Curve last = Arc({5, 0}, 5, 0, kPi - 0.01);
        const auto composite = Composite({Ellipse({5, 0}, 5, 2, kPi, 2 * kPi), last});
        CloseNearlyClosedCurve(composite.Get(), tol);
        ExpectNear(End(last.Get()), {0, 0}, "arc end");
        ExpectNear(Start(last.Get()), {10, 0}, "arc start");
    }
    {  // Two elliptical arcs: nothing moves.
        const Curve first = Ellipse({5, 0}, 5, 2, kPi, 2 * kPi);
        // The gap is about 2 * 0.001 = 0.002 and well within the tolerance, so it is the pair of
        // kinds and not the distance that leaves the outline open.
        const auto composite = Composite({first, Ellipse({5, 0}, 5, 2, 0, kPi - 0.001)});
        CloseNearlyClosedCurve(composite.Get(), tol);
        ExpectNear(Start(first.Get()), {0, 0}, "ellipse start");
    }
    CloseNearlyClosedCurve(nullptr, tol);
}

// RejoinCurve ---------------------------------------------------------------------------------------

TEST(CurveJoints, RejoinDropsShortMembersUntilTheirLengthsPassTheTolerance) {
    // The middle line is 0.05 long, below the tolerance of 0.1, and is dropped. That opens a gap,
    // which is closed by moving this line's start from (10.05, 0) to (10, 0).
    const Curve kept = Line({10.05, 0}, {20, 0});
    const auto composite = Composite({Line({0, 0}, {10, 0}), Line({10, 0}, {10.05, 0}), kept});
    RejoinCurve(composite.As<IUxGeCurve2d>().Get(), 0.1);
    EXPECT_EQ(Kinds(composite.Get()), (std::vector<UXGEOTYPE>{UxLine2dType, UxLine2dType}));
    EXPECT_EQ(Start(kept.Get()), (XY{10, 0}));
}

TEST(CurveJoints, RejoinCleansAPolylineInPlace) {
    const Curve polyline = Polyline({{0, 0}, {0.01, 0}, {5, 0}, {5, 0.01}, {10, 0}});
    RejoinCurve(polyline.Get(), 0.1);
    // (0.01, 0) and (5, 0.01) each lie 0.01 from the point kept before them and go; both ends
    // stay.
    EXPECT_EQ(PolylinePoints(polyline.Get()), (Points{{0, 0}, {5, 0}, {10, 0}}));

    // Points that all crowd round the last one leave the original ends.
    const Curve crowd = Polyline({{0, 0}, {0.09, 0}, {0, 0.09}, {0.09, 0.09}});
    RejoinCurve(crowd.Get(), 0.1);
    EXPECT_EQ(PolylinePoints(crowd.Get()), (Points{{0, 0}, {0.09, 0.09}}));

    RejoinCurve(nullptr, 0.1);
}

// CombineImportedCurves ------------------------------------------------------------------------------

// Gaps of at most the tolerance close and wider ones stay; ends that meet already, and closings that
// would fold a lone member onto itself, are left as they are.
TEST(CurveJoints, CombiningJoinsOnlyTheGapsWithinTheTolerance) {
    const double tol = 0.02;
    {  // Joints 0.01 and 0.03 apart, and a closing one 0.01 apart.
        // The first joint is 0.01 wide, so the second line's start moves down to (10, 0). The next
        // is 0.03 wide and stays open. The closing gap of 0.01 moves the first line's start onto
        // the last end at (0, 0).
        const Curve first = Line({0, 0.01}, {10, 0}), second = Line({10, 0.01}, {10, 10}),
                    third = Line({10, 10.03}, {0, 0});
        const auto composite = Composite({first, second, third});
        CombineImportedCurves(composite.As<IUxGeCurve2d>().Get(), tol);
        EXPECT_EQ(Start(second.Get()), (XY{10, 0}));
        EXPECT_EQ(Start(third.Get()), (XY{10, 10.03}));
        EXPECT_EQ(Start(first.Get()), (XY{0, 0}));
    }
    {  // Two Bezier chains that meet stay two; a chain after a gap within the tolerance moves its start node.
        // Appending would merge these two chains into one; combining must keep them apart.
        const Curve a = Bezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}}), b = Bezier({{3, 0}, {4, -1}, {5, -1}, {6, 0}});
        const auto meeting = Composite({a, b});
        CombineImportedCurves(meeting.As<IUxGeCurve2d>().Get(), tol);
        EXPECT_EQ(Kinds(meeting.Get()), (std::vector<UXGEOTYPE>{UxBezierCurve2dType, UxBezierCurve2dType}));
        const Curve line = Line({-3, 0}, {0, 0.01});
        const Curve chain = Bezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}});
        CombineImportedCurves(Composite({line, chain}).As<IUxGeCurve2d>().Get(), tol);
        // The start rises by 0.01 to meet the line, and the control point after it rises with it,
        // from (1, 1) to (1, 1.01).
        EXPECT_EQ(BezierPoints(chain.Get()), (Points{{0, 0.01}, {1, 1.01}, {2, 1}, {3, 0}}));
    }
    {  // A lone polyline is closed in place; a lone line or arc whose ends lie within the tolerance is not.
        const Curve polyline = Polyline({{0, 0.01}, {10, 0}, {10, 10}, {0, 0}});
        CombineImportedCurves(polyline.Get(), tol);
        EXPECT_EQ(PolylinePoints(polyline.Get()), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
        const Curve line = Line({0, 0}, {0.01, 0});
        CombineImportedCurves(line.Get(), tol);
        EXPECT_EQ(End(line.Get()), (XY{0.01, 0}));
        // The ends are about 0.002 apart, far less than the tolerance, yet a lone arc is not
        // closed, so both ends are compared exactly with their earlier values.
        const Curve arc = Arc({0, 0}, 1, 0.001, 2 * kPi - 0.001);
        const XY start = Start(arc.Get()), end = End(arc.Get());
        CombineImportedCurves(arc.Get(), tol);
        EXPECT_EQ(Start(arc.Get()), start);
        EXPECT_EQ(End(arc.Get()), end);
    }
    CombineImportedCurves(nullptr, tol);
}

// Characteristic points -----------------------------------------------------------------------------

TEST(CurveJoints, BezierSpansAreTheNodeIndices) {
    // Nodes sit at every third index, since a span is a node, two control points and the next
    // node. Six points hold one complete span and two left over, so the nodes are still 0 and 3;
    // the seventh point completes the second span and adds 6.
    const std::pair<int, std::vector<int32_t>> cases[] = {{0, {}}, {1, {0}}, {4, {0, 3}}, {6, {0, 3}}, {7, {0, 3, 6}}};
    for (const auto& [count, nodes] : cases) {
        Points points;
        for (int i = 0; i < count; ++i) points.push_back({double(i), 0});
        EXPECT_EQ(GetBezierSpans(Bezier(points).As<IUxGeBezier>().Get()), nodes) << count << " points";
    }
    EXPECT_TRUE(GetBezierSpans(nullptr).empty());
}

TEST(CurveJoints, CollectedPointsListEveryMemberAndTheJoinedOnesEachJointOnce) {
    // A line gives its 2 ends, an arc 3 points with its middle, the chain its 3 nodes without
    // control points, the polyline its 3 vertices, and the nested composite 2 for each of its
    // lines: 15 in all. There are five joints, each listed twice, so the joined list has 10.
    const auto composite = Composite({Line({0, 0}, {10, 0}), Arc({15, 0}, 5, kPi, 0, true),
                                      Bezier({{20, 0}, {21, 1}, {22, 1}, {23, 0}, {24, -1}, {25, -1}, {26, 0}}),
                                      Polyline({{26, 0}, {26, 5}, {30, 5}}),
                                      Composite({Line({30, 5}, {30, 9}), Line({30, 9}, {0, 9})}).As<IUxGeCurve2d>()});
    ExpectNear(PointsOf(CollectCurvePoints(composite.Get()).Get()),
               {{0, 0},
                {10, 0},
                {10, 0},
                {15, 5},
                {20, 0},
                {20, 0},
                {23, 0},
                {26, 0},
                {26, 0},
                {26, 5},
                {30, 5},
                {30, 5},
                {30, 9},
                {30, 9},
                {0, 9}},
               "all");
    ExpectNear(PointsOf(CollectCurvePointsJoined(composite.Get()).Get()),
               {{0, 0}, {10, 0}, {15, 5}, {20, 0}, {23, 0}, {26, 0}, {26, 5}, {30, 5}, {30, 9}, {0, 9}}, "joined");
}

TEST(CurveJoints, SnapPointsOfSingleCurves) {
    const auto arc = Arc({0, 0}, 2, 0, kPi / 2);
    const Points arcPoints = PointsOf(CurveSnapPoints(arc.Get()).Get());
    ASSERT_EQ(arcPoints.size(), 3u);
    // Halfway along the quarter circle of radius 2, at 45 degrees.
    ExpectNear(arcPoints[1], {std::sqrt(2.0), std::sqrt(2.0)}, "arc middle");
    EXPECT_EQ(PointsOf(CurveSnapPoints(Line({1, 2}, {3, 4}).Get()).Get()), (Points{{1, 2}, {3, 4}}));
    // A kind without snap points and a null curve both give an empty list and raise no error.
    EXPECT_EQ(PointsOf(CurveSnapPoints(Make<IUxGeCurve2d>(CLSID_UxGeNurbCurve2d).Get()).Get()), Points{});
    EXPECT_EQ(PointsOf(CurveSnapPoints(nullptr).Get()), Points{});
    const auto composite = Composite({Line({0, 0}, {1, 0}), Line({1, 0}, {1, 1})});
    // The joint at (1, 0) is listed twice, once for each line, as in CollectCurvePoints and unlike
    // the joined list.
    EXPECT_EQ(PointsOf(CurveSnapPoints(composite.As<IUxGeCurve2d>().Get()).Get()),
              (Points{{0, 0}, {1, 0}, {1, 0}, {1, 1}}));
}

// SegmentsCrossStrictly -----------------------------------------------------------------------------

struct CrossCase {
    const char* what;
    double x1, y1, x2, y2, x3, y3, x4, y4;
    int32_t crosses;
};

class Crossings : public testing::TestWithParam<CrossCase> {};

TEST_P(Crossings, CountOnlyCrossingsInsideBothSegments) {
    const auto& c = GetParam();
    // The result is an int32_t, 1 for a crossing and 0 for none, and is compared as a number.
    EXPECT_EQ(SegmentsCrossStrictly(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.crosses);
    // The order of the two segments and of their ends does not matter.
    EXPECT_EQ(SegmentsCrossStrictly(c.x4, c.y4, c.x3, c.y3, c.x1, c.y1, c.x2, c.y2), c.crosses);
}

// A crossing counts only when it lies strictly inside both segments, so touching at an end, an end
// resting on the other segment, and overlap along one line all give 0. In WouldCrossBeyondAnEnd
// the lines meet at x = 2 while the first segment stops at 1. A coordinate that is not a number
// must also give 0.
INSTANTIATE_TEST_SUITE_P(CurveJoints, Crossings,
                         testing::Values(CrossCase{"Cross", 0, 0, 2, 2, 0, 2, 2, 0, 1},
                                         CrossCase{"MeetAtAnEndPoint", 0, 0, 1, 1, 1, 1, 2, 0, 0},
                                         CrossCase{"EndOnTheOthersInside", 0, 0, 2, 0, 1, 0, 1, 5, 0},
                                         CrossCase{"OnOneLine", 0, 0, 2, 0, 1, 0, 3, 0, 0},
                                         CrossCase{"Parallel", 0, 0, 2, 0, 0, 1, 2, 1, 0},
                                         CrossCase{"WouldCrossBeyondAnEnd", 0, 0, 1, 0, 2, -1, 2, 1, 0},
                                         CrossCase{"NotANumber", 0, 0, NAN, 2, 0, 2, 2, 0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
