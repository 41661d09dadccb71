// Node edits of the tool, each checked for its result and then undone and redone: undo gives back
// the entity's stored record byte for byte, redo the edited one.
#include <gtest/gtest.h>

#include <functional>

#include "tests/commands/edit/EditCurveFixture.h"

namespace kestrix_test {
namespace {

// Drives the node tool with clicks, double clicks and rubber bands and checks the curve that
// results. A table row supplies a starting curve, the gestures and a check, and the parameterised
// test passes all three to the fixture's ExpectEdit; a row without a check means the gesture must
// change nothing. The forward declaration breaks a cycle, since rows take the fixture by reference
// and the fixture takes a row as its parameter. The tests after the table look at single moments:
// a drop on a layer that has just been locked, the choice among coinciding nodes, and toggling
// with Shift.
class NodeEditsTest;

struct NodeEdit {
    const char* name;
    std::function<Curve()> curve;
    // Receives the running fixture, because the lambdas in the table exist before any fixture
    // does.
    std::function<void(NodeEditsTest&)> act;
    // Checks the geometry after the edit; null for "nothing changes".
    std::function<void(NodeEditsTest&, IUxGeEntity2d*)> check;
};

void PrintTo(const NodeEdit& edit, std::ostream* os) { *os << edit.name; }

// The table's lambdas are not members of the fixture, so they reach its mouse helpers through
// these public methods.
class NodeEditsTest : public EditCurveFixture, public testing::WithParamInterface<NodeEdit> {
public:
    void ClickAt(XY at) { Click(at); }
    void DoubleClickOn(XY at) { DoubleClickAt(at); }
    void BandFrom(XY from, XY to) { BandFromTo(from, to); }
    // A line of another entity starting at the point, so that a drop there snaps onto it exactly.
    void AddSnapTarget(XY at) { Add(Line(at, {at.x + 40, at.y + 15})); }
};

// The assertion on the kind returns from this helper at once, so a geometry of another kind is
// never read as a polyline.
void ExpectPolyline(IUxGeEntity2d* geometry, const Points& points) {
    ASSERT_EQ(Kind(geometry), UxPolyline2dType);
    EXPECT_EQ(PolylinePoints(com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCurve2d>().Get()), points);
}

// Counts control points, not anchors: a chain of n spans has 3n + 1 of them, so seven points mean
// two spans and four mean one.
size_t BezierCount(IUxGeEntity2d* geometry) {
    return BezierPoints(com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCurve2d>().Get()).size();
}

Curve SevenPointBezier() {
    return Bezier({{20, 100}, {40, 140}, {60, 140}, {80, 100}, {100, 60}, {120, 60}, {140, 100}});
}
Curve FourPointBezier() { return Bezier({{20, 100}, {40, 140}, {60, 140}, {80, 100}}); }
// Three spans with anchors at x = 20, 50, 80 and 110, the shortest chain in this table that gives
// up an interior node.
Curve TenPointBezier() {
    return Bezier(
        {{20, 100}, {30, 140}, {40, 140}, {50, 100}, {60, 60}, {70, 60}, {80, 100}, {90, 140}, {100, 140}, {110, 100}});
}

const NodeEdit kEdits[] = {
    {"VertexMovedExactly", [] { return Polyline(kZigzag); },
     [](NodeEditsTest& t) {
         // The other line must exist before the second click, because that click is the drop that
         // snaps to its start. The first click just picks up vertex 2.
         t.AddSnapTarget({110, 20});
         t.ClickAt({100, 20});
         t.ClickAt({110, 20});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) {
         ExpectPolyline(g, {{20, 20}, {60, 20}, {110, 20}, {100, 80}});
     }},
    {"TwoSelectedVerticesMoveTogether", [] { return Polyline(kZigzag); },
     [](NodeEditsTest& t) {
         // The band covers (20, 20) and (60, 20) but stops short of x = 100. Clicking one of the
         // two selected vertices then picks up both, and the drop 30 higher moves both by that
         // amount.
         t.BandFrom({10, 10}, {70, 30});
         t.ClickAt({60, 20});
         t.ClickAt({60, 50});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) {
         ExpectPolyline(g, {{20, 50}, {60, 50}, {100, 20}, {100, 80}});
     }},
    {"SegmentEndMoved",
     [] {
         return Line({20, 20}, {120, 20});
     },
     [](NodeEditsTest& t) {
         t.ClickAt({120, 20});
         t.ClickAt({120, 70});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) {
         ASSERT_EQ(Kind(g), UxLine2dType);
         EXPECT_EQ(Start(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()), (XY{20, 20}));
         EXPECT_EQ(End(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()), (XY{120, 70}));
     }},
    {"DoubleClickBetweenVerticesAddsOne", [] { return Polyline(kZigzag); },
     [](NodeEditsTest& t) {
         // The point lies on the straight piece between vertices 1 and 2. It must be inserted at
         // index 2 although it does not alter the outline.
         t.DoubleClickOn({80, 20});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) {
         ExpectPolyline(g, {{20, 20}, {60, 20}, {80, 20}, {100, 20}, {100, 80}});
     }},
    {"SegmentBecomesThreePointPolyline",
     [] {
         return Line({20, 20}, {120, 20});
     },
     [](NodeEditsTest& t) {
         // A line has no room for a third point, so the entity's geometry changes its kind to a
         // polyline.
         t.DoubleClickOn({50, 20});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) {
         ExpectPolyline(g, {{20, 20}, {50, 20}, {120, 20}});
     }},
    {"ArcBecomesCompositeOfTwoArcs",
     [] {
         return Arc({100, 100}, 50, 0, 3.14159265358979);
     },
     [](NodeEditsTest& t) {
         // With centre (100, 100) and radius 50 this is the middle of the half circle. The arc is
         // split there, and the two halves are kept together in a composite.
         t.DoubleClickOn({100, 150});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) {
         ASSERT_EQ(Kind(g), UxCompositeCurve2dType);
         EXPECT_EQ(Kinds(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCompositeCurve2d>().Get()),
                   (std::vector<UXGEOTYPE>{UxCircArc2dType, UxCircArc2dType}));
     }},
    {"BezierOfSevenLosesItsEndSpan", SevenPointBezier,
     [](NodeEditsTest& t) {
         // A double click on an outer anchor removes it with its span, that is three control
         // points: 7 - 3 = 4.
         t.DoubleClickOn({140, 100});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) { EXPECT_EQ(BezierCount(g), 4u); }},
    {"BezierOfSevenLosesItsStartSpan", SevenPointBezier,
     [](NodeEditsTest& t) {
         t.DoubleClickOn({20, 100});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) {
         // The remaining span keeps its own handles unchanged; the chain simply starts at what was
         // control point 3.
         EXPECT_EQ(BezierPoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                   (Points{{80, 100}, {100, 60}, {120, 60}, {140, 100}}));
     }},
    {"BezierOfFourKeepsItsEnd", FourPointBezier,
     [](NodeEditsTest& t) {
         // The chain has a single span, so removing the end would leave no curve, and the edit is
         // refused.
         t.DoubleClickOn({80, 100});
     },
     nullptr},
    {"BezierOfSevenKeepsItsInteriorNode", SevenPointBezier,
     [](NodeEditsTest& t) {
         // Merging the two spans would leave four points, yet an interior node of a seven-point
         // chain is not removed by a double click.
         t.DoubleClickOn({80, 100});
     },
     nullptr},
    {"BezierOfTenLosesAnInteriorNodeWithItsHandles", TenPointBezier,
     [](NodeEditsTest& t) {
         // Anchor 3 goes together with the handles on either side of it, (40, 140) and (60, 60).
         // The neighbouring handles (30, 140) and (70, 60) now shape the merged span.
         t.DoubleClickOn({50, 100});
     },
     [](NodeEditsTest&, IUxGeEntity2d* g) {
         EXPECT_EQ(BezierPoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                   (Points{{20, 100}, {30, 140}, {70, 60}, {80, 100}, {90, 140}, {100, 140}, {110, 100}}));
     }},
    {"DoubleClickOffTheCurve", [] { return Polyline(kZigzag); },
     [](NodeEditsTest& t) {
         // The point is 40 away from both the horizontal and the vertical part of the zigzag, so
         // the double click hits neither a node nor a segment.
         t.DoubleClickOn({60, 60});
     },
     nullptr},
};

TEST_P(NodeEditsTest, EditsAndUndoesExactly) {
    const NodeEdit& edit = GetParam();
    const LONG id = AddSelected(edit.curve());
    std::function<void(IUxGeEntity2d*)> check;
    // Wrapped only when the row has a check. An unconditional lambda would never compare as null,
    // so ExpectEdit could not see that no change is expected, and calling the empty function
    // inside it would throw.
    if (edit.check) check = [&](IUxGeEntity2d* geometry) { edit.check(*this, geometry); };
    ExpectEdit(
        id, [&] { edit.act(*this); }, check);
}

INSTANTIATE_TEST_SUITE_P(Edits, NodeEditsTest, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<NodeEdit>& info) { return std::string(info.param.name); });

// A layer locked between the pick and the drop: the drop changes nothing and records nothing.
class NodeDropTest : public EditCurveFixture {};

TEST_F(NodeDropTest, ADropOnALayerLockedAfterThePickRecordsNothing) {
    const LONG id = AddSelected(Polyline(kZigzag));
    const auto before = Record(id);
    Click({100, 20});
    // State 5 means that a node has been picked and waits for its drop, so the lock that follows
    // falls between the two clicks.
    ASSERT_EQ(tool->State().editState, 5);
    open_->put_Lock(VARIANT_TRUE);
    Click({110, 20});
    // The refused drop still ends the pick; the tool is idle again instead of holding on to the
    // node.
    EXPECT_EQ(tool->State().editState, 0);
    EXPECT_EQ(Record(id), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(NodeDropTest, TheLowestNumberedHitIsPickedUnlessASelectedOneIsHit) {
    // Vertices 0 and 3 coincide: the press picks vertex 0 alone and the polyline opens.
    const LONG id = AddSelected(Polyline({{20, 20}, {100, 20}, {100, 80}, {20, 20}}));
    Click({20, 20});
    EXPECT_EQ(tool->State().selectedNodes, std::vector<LONG>{0});
    Click({20, 40});
    // Vertex 3 stays at (20, 20), so the former closing point is now two separate ends.
    EXPECT_EQ(PolylinePointsOf(id), (Points{{20, 40}, {100, 20}, {100, 80}, {20, 20}}));
}

TEST_F(NodeDropTest, ShiftTogglesTheNodesInTheRubberBand) {
    AddSelected(Polyline(kZigzag));
    // Borders count as inside.
    BandFromTo({20, 10}, {60, 30});
    EXPECT_EQ(tool->State().selectedNodes, (std::vector<LONG>{0, 1}));
    ui::KeyStateTracker::Instance().Set(VK_SHIFT, true);
    // The second band covers vertices 1 and 2. Vertex 1 was selected and drops out, vertex 2 comes
    // in, and vertex 0 outside the band keeps its state, which gives 0 and 2.
    BandFromTo({50, 10}, {110, 30});
    EXPECT_EQ(tool->State().selectedNodes, (std::vector<LONG>{0, 2}));
    // The key state lives in a shared instance and lasts until it is reset. Were Shift still down,
    // the empty band below would toggle nothing and leave the selection as it was.
    ui::KeyStateTracker::Instance().Set(VK_SHIFT, false);
    BandFromTo({150, 150}, {180, 180});
    EXPECT_TRUE(tool->State().selectedNodes.empty());
    EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace kestrix_test
