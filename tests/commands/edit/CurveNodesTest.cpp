// Node edits of composite curves, Bezier chains and circular arcs, and the nudge of selected nodes:
// each checked for its result, then undone (the entity's stored record comes back byte for byte)
// and redone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QEvent>
#include <QPaintEvent>
#include <QRegion>

#include "commands/edit/nodes/BezierNodes.h"
#include "commands/edit/nodes/CompositeNodes.h"
#include "tests/commands/edit/EditCurveFixture.h"
#include "tests/commands/edit/FakeBezier.h"

namespace kestrix_test {
namespace {

using kestrix::NodeSelection;

// Arc angles are in radians: a sweep from 0 to twice this value is a full circle.
constexpr double kHalfTurn = 3.14159265358979323846;

// Declared ahead because the row type below takes the fixture by reference, while the fixture
// takes the row type as its test parameter.
class CurveNodesTest;

// One row of the table that EditsAndUndoesExactly runs: it builds the curve, prepares it, acts on
// it and checks the geometry that results. The steps receive the fixture as an argument because
// they are plain lambdas, not members.
struct CurveNodeEdit {
    const char* name;
    // A function rather than a finished curve, because the table is built during static
    // initialisation; the geometry object is created only when its test runs.
    std::function<Curve()> curve;
    // Runs before the edit and records nothing (a node selection, a pick).
    std::function<void(CurveNodesTest&)> prepare;
    // The one step that may be recorded. It runs inside ExpectEdit, so whatever it does has to
    // come back with the undo.
    std::function<void(CurveNodesTest&)> act;
    // Checks the geometry after the edit; null for "nothing changes and nothing is recorded".
    std::function<void(CurveNodesTest&, IUxGeEntity2d*)> check;
};

// GoogleTest finds this overload by argument lookup and shows the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const CurveNodeEdit& edit, std::ostream* os) { *os << edit.name; }

// Runs one table row per test. The wrappers are public so that the table's lambdas can drive the
// mouse, the keys and the tool; the static helpers read results back from the geometry handed to a
// check.
class CurveNodesTest : public EditCurveFixture, public testing::WithParamInterface<CurveNodeEdit> {
public:
    void ClickAt(XY at) { Click(at); }
    void BandFrom(XY from, XY to) { BandFromTo(from, to); }
    // A press at one point, a move to another and the release there.
    void DragFromTo(XY from, XY to) {
        Move(from);
        Press(from);
        Move(to);
        Release(to);
    }
    void Nudge(double dx, double dy) { tool->NudgeSelectedNodes(dx, dy); }
    // Ctrl is down for this one key only. It is let go afterwards so that later clicks and keys in
    // the same row are not read as Ctrl combinations.
    void KeyDown(int virtualKey, bool ctrl = false) {
        HoldControl(ctrl);
        Key(virtualKey);
        HoldControl(false);
    }
    kestrix::EditCurveCmd& Tool() { return *tool.Get(); }
    void LockTheLayer() { open_->put_Lock(VARIANT_TRUE); }
    static void HoldShift(bool down) { ui::KeyStateTracker::Instance().Set(VK_SHIFT, down); }
    static void HoldCtrl(bool down) { HoldControl(down); }

    // Members count from 0, so a composite of three lines has members 0 to 2.
    static Curve MemberOf(IUxGeEntity2d* geometry, LONG k) {
        Curve member;
        com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCompositeCurve2d>()->GetCurve(k, member.Put());
        return member;
    }
    // The control points in order: anchors sit at indices 0, 3, 6 and so on, with two handles
    // between neighbouring anchors. Handles 2 and 4 therefore belong to anchor 3.
    static Points ChainOf(IUxGeEntity2d* geometry) {
        return BezierPoints(com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCurve2d>().Get());
    }
    static com::ComPtr<IUxGeCircArc2d> ArcOf(IUxGeEntity2d* geometry) {
        return com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCircArc2d>();
    }
    static XY CentreOf(IUxGeCircArc2d* arc) {
        com::ComPtr<IUxGePoint2d> centre;
        arc->get_center(centre.Put());
        return Read(centre.Get());
    }
    static double RadiusOf(IUxGeCircArc2d* arc) {
        double radius = 0;
        arc->get_radius(&radius);
        return radius;
    }
    // Start angle first, end angle second, both as the arc reports them; the end is not reduced to
    // one turn, so a turned full circle can show an end above two half turns.
    static std::pair<double, double> AnglesOf(IUxGeCircArc2d* arc) {
        std::pair<double, double> angles;
        arc->startAng(&angles.first);
        arc->endAng(&angles.second);
        return angles;
    }
    // The point of span i of the chain at u.
    static XY SpanPoint(const Points& chain, double param) {
        // The whole part of the parameter is the span and the fraction is the place on it: 1.25
        // means span 1 at u = 0.25, which uses points 3 to 6. The parameter must be at least 0 and
        // below the number of spans, as a chain of 4 points has no span 1 to read.
        const auto i = static_cast<size_t>(param);
        const double u = param - static_cast<double>(i), v = 1 - u;
        const XY* p = &chain[3 * i];
        // The cubic Bernstein weights, which add up to 1. At u = 0.5 they are 1/8, 3/8, 3/8 and
        // 1/8.
        const double b[4] = {v * v * v, 3 * u * v * v, 3 * u * u * v, u * u * u};
        XY point{0, 0};
        for (int k = 0; k < 4; ++k) {
            point.x += b[k] * p[k].x;
            point.y += b[k] * p[k].y;
        }
        return point;
    }
};

// Points the mouse gives pass through the view's pixels, a rounding away from the map point.
void ExpectNearXY(XY actual, XY expected, double tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

Curve ThreeLines() {
    // Each line starts where the one before ends, so the joints (60, 20) and (100, 60) are each
    // stored twice, once per member. An edit has to move both copies or the curve comes apart.
    return Composite({Line({20, 20}, {60, 20}), Line({60, 20}, {100, 60}), Line({100, 60}, {140, 60})})
        .As<IUxGeCurve2d>();
}
// A triangle whose last member ends `gap` above the first one's start.
Curve Triangle(double gap) {
    // With a gap of 0 the curve is closed. The tests use 2e-6 as a gap that already counts as
    // open, although no click could tell the two ends apart.
    return Composite({Line({20, 20}, {100, 20}), Line({100, 20}, {60, 80}), Line({60, 80}, {20, 20 + gap})})
        .As<IUxGeCurve2d>();
}
// Anchor 3 at (80, 100) between the handles (60, 120) and (100, 80), which are symmetric about it.
Curve SmoothChain() { return Bezier({{20, 100}, {40, 140}, {60, 120}, {80, 100}, {100, 80}, {120, 60}, {140, 100}}); }
// Handle 4 lies one unit beside anchor 3.
Curve ChainWithHandleOnAnchor() {
    return Bezier({{20, 100}, {40, 140}, {60, 120}, {80, 100}, {81, 100}, {120, 60}, {140, 100}});
}
// Its middle, u = 0.5, is at (50, 130): x is (20 + 3*40 + 3*60 + 80) / 8 and y is (100 + 3*140 +
// 3*140 + 100) / 8.
Curve OneSpan() { return Bezier({{20, 100}, {40, 140}, {60, 140}, {80, 100}}); }
// Start and end fall together at (150, 100), which is the seam.
Curve FullCircle() { return Arc({100, 100}, 50, 0, 2 * kHalfTurn); }
// Runs from (150, 100) over its middle node (100, 150) to (50, 100).
Curve HalfCircle() { return Arc({100, 100}, 50, 0, kHalfTurn); }

// Selects anchor 3 at (80, 100) alone.
void SelectAnchor3(CurveNodesTest& t) { t.BandFrom({75, 95}, {85, 105}); }

// In rows with two ClickAt calls the first click picks a node and the second drops it; rows with
// DragFromTo keep the button down in between. The rows with a null check come last and try input
// that must be ignored or refused.
const CurveNodeEdit kCurveNodeEdits[] = {
    {"JointMovesWithBothMembers", ThreeLines, nullptr,
     [](CurveNodesTest& t) {
         t.ClickAt({60, 20});
         // One click on the joint selects the end of member 0 and also the start of member 1, so
         // both copies of the point move together.
         EXPECT_EQ(t.Tool().CompositeSelection(), (NodeSelection{{0, {1}}, {1, {0}}}));
         t.ClickAt({60, 50});
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         EXPECT_EQ(End(CurveNodesTest::MemberOf(g, 0).Get()), (XY{60, 50}));
         EXPECT_EQ(Start(CurveNodesTest::MemberOf(g, 1).Get()), (XY{60, 50}));
         // The far end of member 1 stays, which shows that the member was stretched and not
         // shifted.
         EXPECT_EQ(End(CurveNodesTest::MemberOf(g, 1).Get()), (XY{100, 60}));
     }},
    {"ClosedCompositePullsItsLastNode", [] { return Triangle(0); }, nullptr,
     [](CurveNodesTest& t) {
         // This point is the start of member 0 and, as the gap is 0, the end of member 2 as well.
         t.ClickAt({20, 20});
         t.ClickAt({30, 40});
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         EXPECT_EQ(Start(CurveNodesTest::MemberOf(g, 0).Get()), (XY{30, 40}));
         EXPECT_EQ(End(CurveNodesTest::MemberOf(g, 2).Get()), (XY{30, 40}));
     }},
    {"OpenCompositeKeepsItsOtherEnd", [] { return Triangle(2e-6); }, nullptr,
     [](CurveNodesTest& t) {
         // The same clicks as in the closed case; only the gap of 2e-6 decides that the last
         // member's end is left behind.
         t.ClickAt({20, 20});
         t.ClickAt({30, 40});
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         EXPECT_EQ(Start(CurveNodesTest::MemberOf(g, 0).Get()), (XY{30, 40}));
         EXPECT_EQ(End(CurveNodesTest::MemberOf(g, 2).Get()), (XY{20, 20 + 2e-6}));
     }},
    {"MirroredHandleKeepsItsAnchorBetween", SmoothChain, SelectAnchor3,
     [](CurveNodesTest& t) {
         // Handle 4 goes to (110, 70), so handle 2 must land at 2 * (80, 100) - (110, 70) = (50,
         // 130).
         t.DragFromTo({100, 80}, {110, 70});
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         const Points chain = CurveNodesTest::ChainOf(g);
         ExpectNearXY(chain[4], {110, 70}, 1e-9);
         // The anchor is the midpoint of its handles exactly when the two handles add up to twice
         // the anchor.
         EXPECT_LT(std::fabs(chain[4].x + chain[2].x - 2 * chain[3].x), 1e-9);
         EXPECT_LT(std::fabs(chain[4].y + chain[2].y - 2 * chain[3].y), 1e-9);
     }},
    {"ShiftKeepsTheOppositeHandle", SmoothChain, SelectAnchor3,
     [](CurveNodesTest& t) {
         // Shift stays down for the whole drag, release included, and is let go before the row
         // ends so that it does not leak into later input.
         CurveNodesTest::HoldShift(true);
         t.DragFromTo({100, 80}, {110, 70});
         CurveNodesTest::HoldShift(false);
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         const Points chain = CurveNodesTest::ChainOf(g);
         ExpectNearXY(chain[4], {110, 70}, 1e-9);
         EXPECT_EQ(chain[2], (XY{60, 120}));
     }},
    {"CtrlPicksTheHandleOverTheAnchor", ChainWithHandleOnAnchor, SelectAnchor3,
     [](CurveNodesTest& t) {
         // The press is exactly on anchor 3, with handle 4 one unit away, so both are within
         // reach. Ctrl turns the choice to the handle.
         CurveNodesTest::HoldCtrl(true);
         t.DragFromTo({80, 100}, {90, 110});
         CurveNodesTest::HoldCtrl(false);
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         const Points chain = CurveNodesTest::ChainOf(g);
         EXPECT_EQ(chain[3], (XY{80, 100}));
         // The handle lands on the drop point itself. Shifting it by the drag's (10, 10) would
         // have given (91, 110).
         ExpectNearXY(chain[4], {90, 110}, 1e-9);
     }},
    {"WithoutCtrlTheAnchorWins", ChainWithHandleOnAnchor, SelectAnchor3,
     [](CurveNodesTest& t) {
         t.DragFromTo({80, 100}, {90, 110});
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         const Points chain = CurveNodesTest::ChainOf(g);
         // The anchor takes both handles along by the same (10, 10): handle 4 goes from (81, 100)
         // to (91, 110), and handle 2 from (60, 120) to (70, 130).
         ExpectNearXY(chain[3], {90, 110}, 1e-9);
         ExpectNearXY(chain[4], {91, 110}, 1e-9);
         ExpectNearXY(chain[2], {70, 130}, 1e-9);
     }},
    {"SpanBendsThroughTheCursor", OneSpan, nullptr,
     [](CurveNodesTest& t) {
         // The press is on the curve's middle, away from the nodes, so the span itself is grabbed.
         t.DragFromTo({50, 130}, {50, 150});
     },
     [](CurveNodesTest& t, IUxGeEntity2d* g) {
         // The parameter found at the press is read after the drop. The new chain evaluated at
         // that same parameter must give the cursor's position, whichever way the handles were
         // moved to get there.
         const double param = t.Tool().State().bezierParam;
         EXPECT_NEAR(param, 0.5, 1e-6);
         ExpectNearXY(CurveNodesTest::SpanPoint(CurveNodesTest::ChainOf(g), param), {50, 150}, 1e-9);
     }},
    {"FullCircleSeamTurnsToTheDrop", FullCircle, nullptr,
     [](CurveNodesTest& t) {
         t.ClickAt({150, 100});
         EXPECT_EQ(t.Tool().State().editState, 11);
         // The drop is straight above the centre but only 5 away from it: its direction, a quarter
         // turn, sets the new seam.
         t.ClickAt({100, 105});
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         const auto [start, end] = CurveNodesTest::AnglesOf(CurveNodesTest::ArcOf(g).Get());
         EXPECT_DOUBLE_EQ(start, kHalfTurn / 2);
         // The end stays one full turn after the start: 1/2 + 2 = 5/2 half turns.
         EXPECT_DOUBLE_EQ(end, 5 * kHalfTurn / 2);
     }},
    {"CentreDragKeepsRadiusAndAngles",
     [] {
         return Arc({100, 100}, 50, 0, kHalfTurn / 2);
     },
     nullptr,
     [](CurveNodesTest& t) {
         // The centre can be picked like a node although it does not lie on the arc.
         t.ClickAt({100, 100});
         EXPECT_EQ(t.Tool().State().pickedIndex, 4);
         t.ClickAt({110, 90});
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         const auto arc = CurveNodesTest::ArcOf(g);
         ExpectNearXY(CurveNodesTest::CentreOf(arc.Get()), {110, 90}, 1e-9);
         EXPECT_EQ(CurveNodesTest::RadiusOf(arc.Get()), 50);
         EXPECT_EQ(CurveNodesTest::AnglesOf(arc.Get()), (std::pair<double, double>{0, kHalfTurn / 2}));
     }},
    {"MiddleNodeRefitsTheArc", HalfCircle, nullptr,
     [](CurveNodesTest& t) {
         t.ClickAt({100, 150});
         EXPECT_EQ(t.Tool().State().editState, 8);
         // The ends stay at (150, 100) and (50, 100), and the arc is fitted through them and the
         // drop. That puts the centre at (100, 88.75) with a radius of 51.25.
         t.ClickAt({100, 140});
     },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         const auto arc = CurveNodesTest::ArcOf(g);
         const Curve curve = arc.As<IUxGeCurve2d>();
         ExpectNearXY(Start(curve.Get()), {150, 100}, 1e-9);
         ExpectNearXY(End(curve.Get()), {50, 100}, 1e-9);
         const XY centre = CurveNodesTest::CentreOf(arc.Get());
         // The dropped point must be one radius away from the new centre; together with the two
         // fixed ends this pins the circle down.
         EXPECT_NEAR(std::hypot(100 - centre.x, 140 - centre.y), CurveNodesTest::RadiusOf(arc.Get()), 1e-9);
     }},
    {"NudgeMovesTheSelectedVerticesExactly", [] { return Polyline(kZigzag); },
     [](CurveNodesTest& t) {
         // The band holds the first two vertices, (20, 20) and (60, 20); the two at x = 100 lie
         // outside and must not move.
         t.BandFrom({10, 10}, {70, 30});
     },
     [](CurveNodesTest& t) { t.Nudge(0.025, 0); },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         // The expected values are written as sums so that they round just as the nudge's own
         // addition does; the comparison has no tolerance.
         EXPECT_EQ(PolylinePoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                   (Points{{20 + 0.025, 20}, {60 + 0.025, 20}, {100, 20}, {100, 80}}));
     }},
    {"CtrlRightNudgesByTheFineStep", [] { return Polyline(kZigzag); },
     [](CurveNodesTest& t) {
         t.BandFrom({10, 10}, {70, 30});
     },
     [](CurveNodesTest& t) { t.KeyDown(VK_RIGHT, true); },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         // With Ctrl an arrow key moves by 0.025; without it the step is 1, as the next row shows.
         EXPECT_EQ(PolylinePoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                   (Points{{20 + 0.025, 20}, {60 + 0.025, 20}, {100, 20}, {100, 80}}));
     }},
    {"CtrlAThenDownNudgesEveryVertex", [] { return Polyline(kZigzag); },
     [](CurveNodesTest& t) { t.KeyDown('A', true); }, [](CurveNodesTest& t) { t.KeyDown(VK_DOWN); },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         // Down lowers y by 1, since y grows upwards in the drawing.
         EXPECT_EQ(PolylinePoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                   (Points{{20, 19}, {60, 19}, {100, 19}, {100, 79}}));
     }},
    {"NudgeMovesABezierAnchorWithItsHandles", SmoothChain, SelectAnchor3, [](CurveNodesTest& t) { t.Nudge(1, 0); },
     [](CurveNodesTest&, IUxGeEntity2d* g) {
         // Points 2, 3 and 4 move by 1 and the other four keep their places, so only the two spans
         // that meet at anchor 3 change shape.
         EXPECT_EQ(CurveNodesTest::ChainOf(g),
                   (Points{{20, 100}, {40, 140}, {61, 120}, {81, 100}, {101, 80}, {120, 60}, {140, 100}}));
     }},
    // Nothing changes and nothing is recorded:
    {"NudgeOfAPickedArcNode", HalfCircle,
     [](CurveNodesTest& t) {
         // The click leaves the arc's start node picked and waiting for its drop. A nudge must not
         // move it in that state.
         t.ClickAt({150, 100});
     },
     [](CurveNodesTest& t) { t.Nudge(1, 0); }, nullptr},
    {"IdleKeysWhileANodeIsPicked", [] { return Polyline(kZigzag); },
     [](CurveNodesTest& t) {
         t.BandFrom({10, 10}, {70, 30});
         // The band has selected vertices 0 and 1; this click then picks vertex 1 up, and the keys
         // below arrive before it is dropped.
         t.ClickAt({60, 20});
     },
     [](CurveNodesTest& t) {
         t.KeyDown(VK_RIGHT);
         t.KeyDown('A', true);
         // Neither key had an effect: the arrow moved nothing, and Ctrl+A did not widen the
         // selection to all four vertices.
         EXPECT_EQ(t.Tool().State().selectedNodes, (std::vector<LONG>{0, 1}));
         t.KeyDown(VK_ESCAPE);
         EXPECT_EQ(t.Tool().State().editState, 0);
         EXPECT_TRUE(t.Tool().State().selectedNodes.empty());
         // Escape has ended the pick and emptied the selection, so this arrow has nothing left to
         // move.
         t.KeyDown(VK_RIGHT);
     },
     nullptr},
    {"CtrlAOnAnArcSelectsNothing", HalfCircle, nullptr,
     [](CurveNodesTest& t) {
         t.KeyDown('A', true);
         // Had Ctrl+A selected any of the arc's nodes, this key would try to move them.
         t.KeyDown(VK_LEFT);
     },
     nullptr},
    {"NudgeWithoutSelectedNodes", [] { return Polyline(kZigzag); }, nullptr, [](CurveNodesTest& t) { t.Nudge(1, 0); },
     nullptr},
    {"NudgeOnALockedLayer", [] { return Polyline(kZigzag); },
     [](CurveNodesTest& t) {
         t.BandFrom({10, 10}, {70, 30});
         // Locked only after the selection is made, so the lock is the one thing that stops the
         // nudge.
         t.LockTheLayer();
     },
     [](CurveNodesTest& t) { t.Nudge(1, 0); }, nullptr},
    {"EllipticalMemberNeverMoves",
     [] {
         return Composite({Ellipse({120, 100}, 40, 20, 0, kHalfTurn)}).As<IUxGeCurve2d>();
     },
     nullptr,
     [](CurveNodesTest& t) {
         t.ClickAt({160, 100});
         // The half ellipse starts at (120 + 40, 100). That node can be selected, yet neither the
         // drop nor the nudge below may change the member.
         EXPECT_EQ(t.Tool().CompositeSelection(), (NodeSelection{{0, {0}}}));
         t.ClickAt({170, 120});
         t.Nudge(1, 0);
     },
     nullptr},
    {"ArcThroughThreePointsOnALine", HalfCircle, nullptr,
     [](CurveNodesTest& t) {
         t.ClickAt({100, 150});
         // The drop lies on the straight line between the ends (50, 100) and (150, 100), and no
         // circle passes through three points on a line.
         t.ClickAt({100, 100});
     },
     nullptr},
    {"CircleOfRadiusZero", FullCircle, nullptr,
     [](CurveNodesTest& t) {
         t.ClickAt({100, 150});
         EXPECT_EQ(t.Tool().State().editState, 9);
         // Dropping this node on the centre would shrink the radius from 50 to 0, so the circle is
         // kept as it was.
         t.ClickAt({100, 100});
     },
     nullptr},
};

TEST_P(CurveNodesTest, EditsAndUndoesExactly) {
    const CurveNodeEdit& edit = GetParam();
    const LONG id = AddSelected(edit.curve());
    if (edit.prepare) edit.prepare(*this);
    // Preparation must record nothing. Otherwise there would already be a step to undo before the
    // edit under test.
    ASSERT_FALSE(CanUndo());
    std::function<void(IUxGeEntity2d*)> check;
    // Wrapped only when the row has a check: a lambda around a null function would itself be
    // non-empty, and ExpectEdit could no longer tell that no change is expected.
    if (edit.check) check = [&](IUxGeEntity2d* geometry) { edit.check(*this, geometry); };
    ExpectEdit(
        id, [&] { edit.act(*this); }, check);
}

INSTANTIATE_TEST_SUITE_P(Edits, CurveNodesTest, testing::ValuesIn(kCurveNodeEdits),
                         [](const testing::TestParamInfo<CurveNodeEdit>& info) {
                             // GoogleTest allows only letters, digits and underscores here, and
                             // every name must be unique, so the row names have to keep to that.
                             return std::string(info.param.name);
                         });

// ---- Composite selections ------------------------------------------------------------------------

TEST(CompositeSelectionTest, JointsAreCompletedAndTogglesKeepTheOrder) {
    // A selection is a list of records, each a member's index with the nodes selected on it: 0 for
    // its start, 1 for its end. The two triangles differ only in whether the outer ends meet.
    const auto open = Triangle(2e-6);
    const auto closed = Triangle(0);
    const struct {
        const char* name;
        bool closed;
        NodeSelection selection;
        NodeSelection completed;
    } joints[] = {
        {"inner joint from its end", false, {{0, {1}}}, {{0, {1}}, {1, {0}}}},
        {"inner joint from its start", false, {{1, {0}}}, {{1, {0}}, {0, {1}}}},
        {"open start stays alone", false, {{0, {0}}}, {{0, {0}}}},
        {"open end stays alone", false, {{2, {1}}}, {{2, {1}}}},
        {"closed start pulls the end", true, {{0, {0}}}, {{0, {0}}, {2, {1}}}},
        {"closed end pulls the start", true, {{2, {1}}}, {{2, {1}}, {0, {0}}}},
        {"nothing twice", false, {{0, {1}}, {1, {0}}}, {{0, {1}}, {1, {0}}}},
    };
    // The partner of a joint is added behind what was selected, so starting from member 1 gives
    // member 1 first and member 0 second. The comparison depends on this order.
    for (const auto& c : joints) {
        NodeSelection selection = c.selection;
        kestrix::CompleteJointNodes((c.closed ? closed : open).As<IUxGeCompositeCurve2d>().Get(), &selection);
        EXPECT_EQ(selection, c.completed) << c.name;
    }
    const struct {
        const char* name;
        NodeSelection selection;
        NodeSelection found;
        NodeSelection toggled;
    } toggles[] = {
        {"new member appended", {{0, {1}}}, {{2, {0, 1}}}, {{0, {1}}, {2, {0, 1}}}},
        {"selected go, others appended", {{0, {0, 1}}}, {{0, {1, 2}}}, {{0, {0, 2}}}},
        {"emptied records go", {{0, {1}}, {1, {0}}}, {{0, {1}}}, {{1, {0}}}},
    };
    // A found node that is selected goes, and one that is not is added. Nodes {0, 1} toggled with
    // {1, 2} lose 1 and gain 2, which leaves {0, 2}; a record left without nodes is removed from
    // the list.
    for (const auto& c : toggles) {
        NodeSelection selection = c.selection;
        kestrix::ToggleCompositeNodes(&selection, c.found);
        EXPECT_EQ(selection, c.toggled) << c.name;
    }
}

TEST(BezierPartsTest, AnchorsOppositeHandlesNeighboursAndSmoothness) {
    // Anchor 3 between symmetric handles; anchor 6 has handle 5 on it; the chain ends with handle 7.
    // An anchor lies on itself: asked as a handle, it counts as smooth.
    const auto chain = Bezier({{20, 100}, {40, 140}, {60, 120}, {80, 100}, {100, 80}, {120, 60}, {120, 60}, {130, 70}})
                           .As<IUxGeBezier>();
    // The points on either side of an anchor are opposite each other, so handle 2 and handle 4
    // name one another around anchor 3. Handle 1 has none, as nothing comes before anchor 0, and
    // so cannot be smooth. Indices 8 and -1 lie outside the eight points and find nothing.
    const struct {
        LONG c;
        LONG anchor;    // -1: none
        LONG opposite;  // -1: none
        bool smooth;
    } cases[] = {
        {0, 0, 1, true}, {1, 0, -1, false}, {2, 3, 4, true},    {4, 3, 2, true},
        {5, 6, 7, true}, {7, 6, 5, true},   {8, -1, -1, false}, {-1, -1, -1, false},
    };
    for (const auto& c : cases) {
        // Both start at -1, so a call that finds nothing must also leave no index behind in its
        // output.
        LONG anchor = -1, opposite = -1;
        EXPECT_EQ(kestrix::BezierAnchorOf(chain.Get(), c.c, &anchor), c.anchor >= 0) << c.c;
        EXPECT_EQ(anchor, c.anchor) << c.c;
        EXPECT_EQ(kestrix::BezierOppositeHandle(chain.Get(), c.c, &opposite), c.opposite >= 0) << c.c;
        EXPECT_EQ(opposite, c.opposite) << c.c;
        EXPECT_EQ(kestrix::IsBezierNodeSmooth(chain.Get(), c.c), c.smooth) << c.c;
    }
    // Up to two points on each side, the side before the anchor first and the nearer point first.
    // Anchor 0 has only the side after it.
    EXPECT_EQ(kestrix::BezierNeighbourIndices(0), (std::vector<LONG>{1, 2}));
    EXPECT_EQ(kestrix::BezierNeighbourIndices(3), (std::vector<LONG>{2, 1, 4, 5}));
}

// ---- Picks that hit nothing, the nudge's repaint and failures on the way -------------------------

class CurvePickTest : public EditCurveFixture {
protected:
    // The window region repainted after the call.
    QRegion RepaintedAfter(const std::function<void()>& call) {
        // Delivers paints that are already waiting, so that they are not counted as the call's.
        QCoreApplication::processEvents();
        PaintRecorder recorder;
        window_->installEventFilter(&recorder);
        call();
        // Repaints are queued, not done inside the call; they have to be processed while the
        // recorder is still installed.
        QCoreApplication::processEvents();
        window_->removeEventFilter(&recorder);
        return recorder.region;
    }

private:
    struct PaintRecorder : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
            // The event is passed on, so the window still paints itself as usual.
            return false;
        }
    };
};

TEST_F(CurvePickTest, AMissEndsAnArcPickAndBandsTheOtherKinds) {
    AddSelected(HalfCircle());
    Click({150, 100});
    ASSERT_EQ(tool->State().pickedIndex, 1);
    tool->ResetEditState();
    // The move is made outside the measured call, so anything it repaints is not blamed on the
    // press.
    Move({160, 160});
    // (160, 160) is about 85 from the centre of an arc of radius 50, so the press hits nothing. An
    // empty region shows that no band was started either.
    EXPECT_TRUE(RepaintedAfter([&] { Press({160, 160}); }).isEmpty());
    EXPECT_EQ(tool->State().editState, 0);
    EXPECT_EQ(tool->State().pickedIndex, 0);

    // Bezier anchors are numbered by their control points.
    AddSelected(SmoothChain());
    BandFromTo({10, 90}, {90, 110});
    EXPECT_EQ(tool->State().selectedNodes, (std::vector<LONG>{0, 3}));
    // A composite's band completes the joints it ends at.
    AddSelected(ThreeLines());
    BandFromTo({10, 10}, {70, 30});
    EXPECT_EQ(tool->CompositeSelection(), (NodeSelection{{0, {0, 1}}, {1, {0}}}));
    EXPECT_FALSE(CanUndo());
}

TEST_F(CurvePickTest, CtrlASelectsEveryNodeOfAComposite) {
    AddSelected(ThreeLines());
    HoldControl(true);
    Key('A');
    HoldControl(false);
    // Six nodes for four distinct points, since each joint is listed once for either member.
    EXPECT_EQ(tool->CompositeSelection(), (NodeSelection{{0, {0, 1}}, {1, {0, 1}}, {2, {0, 1}}}));
}

TEST_F(CurvePickTest, ANudgeWithoutAnEditedCurveDoesNothing) {
    tool->NudgeSelectedNodes(1, 0);
    Key(VK_RIGHT);
    Key(VK_ESCAPE);
    const LONG id = Add(Polyline(kZigzag));
    // With two objects selected there is no single curve to edit, so the nudge must leave both
    // alone.
    Select({id, Add(Line({20, 150}, {150, 150}))});
    tool->NudgeSelectedNodes(1, 0);
    EXPECT_EQ(PolylinePointsOf(id), kZigzag);
    EXPECT_FALSE(CanUndo());
}

TEST_F(CurvePickTest, ANudgeRepaintsTheBoundsBeforeAndAfter) {
    AddSelected(Polyline(kZigzag));
    BandFromTo({10, 10}, {30, 30});
    // Only vertex 0 is selected, and it moves from x 20 to x 60. The strip between them belongs to
    // the old bound alone and would keep a stale picture if just the new bound were repainted.
    const QRegion repainted = RepaintedAfter([&] { tool->NudgeSelectedNodes(40, 0); });
    // The old bound starts at x 20, the new one at x 60.
    EXPECT_TRUE(repainted.contains(Pixel(21, 50)));
    // This point lies in both bounds, close to the edge at x 100 that does not move.
    EXPECT_TRUE(repainted.contains(Pixel(99, 50)));
}

TEST_F(CurvePickTest, ASpanThatCannotBeBentAtItsParameterStaysAsItWas) {
    // With Ctrl held and anchor 0 selected, a press on anchor 6, beside its handle 7, picks no
    // node: it picks the curve on an anchor, where no span can be bent.
    const LONG id = AddSelected(Bezier({{20, 100},
                                        {30, 140},
                                        {40, 140},
                                        {50, 100},
                                        {60, 60},
                                        {70, 60},
                                        {80, 100},
                                        {81, 100},
                                        {100, 140},
                                        {110, 100}}));
    // Selects anchor 0 alone, which is the state the press below needs.
    BandFromTo({10, 90}, {30, 110});
    ASSERT_EQ(tool->State().selectedNodes, std::vector<LONG>{0});
    const auto before = Record(id);
    HoldControl(true);
    Move({80, 100});
    Press({80, 100});
    HoldControl(false);
    // The curve is picked and not a node. At anchor 6 the place within the span is u = 0 or 1,
    // where both handles have weight 0, so no shift of the handles could bring the curve to the
    // cursor.
    ASSERT_EQ(tool->State().editState, 14);
    Move({80, 120});
    Release({80, 120});
    EXPECT_EQ(tool->State().editState, 0);
    // The drop ends the drag without touching the stored record, even though the cursor moved 20
    // units.
    EXPECT_EQ(Record(id), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(CurvePickTest, AFailureInTheMiddleOfANudgeLeavesTheCurveAsItWas) {
    const auto chain = com::MakeObject<FakeBezier>(
        Points{{20, 100}, {40, 140}, {60, 120}, {80, 100}, {100, 80}, {120, 60}, {140, 100}});
    // Makes the geometry fail part of the way through. Anchor 3 and its two handles alone are
    // three points to set, so some have already moved when the failure comes.
    chain->setPointsBeforeFailure = 2;
    auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(chain.As<IUxGeEntity2d>().Get());
    const LONG id = AddEntity(entity.Get(), open_.Get());
    Select({id});
    BandFromTo({10, 90}, {90, 110});
    ASSERT_EQ(tool->State().selectedNodes, (std::vector<LONG>{0, 3}));
    const Points before = BezierPointsOf(id);
    // The error reaches the caller, but the points already moved must be put back first and no
    // undo step may remain.
    EXPECT_THROW(tool->NudgeSelectedNodes(1, 0), com::ComError);
    EXPECT_EQ(BezierPointsOf(id), before);
    EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace kestrix_test
