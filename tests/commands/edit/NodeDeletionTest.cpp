// Deleting nodes: the rebuild of a composite without its deleted nodes, as one table, and the node
// tool's Delete key with its undo steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "commands/base/DrawingAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/edit/nodes/NodeDeletion.h"
#include "tests/commands/edit/EditCurveFixture.h"

namespace kestrix_test {
namespace {

using kestrix::NodeSelection;

// Checks what is left of a curve when some of its nodes are deleted. The table rows build a
// composite, hand it with a node selection to DeleteCompositeNodes, and compare the rebuilt
// members by kind and characteristic points. A separate test covers the path of two lines that
// runs out and back. The fixture tests then press Delete on the node tool and follow the result
// into the stored entity, the undo stack and the drawing order. Deletion changes the composite in
// place, so curves come from factories and are built anew for each run.
constexpr double kDeletionHalfTurn = 3.14159265358979323846;

// A member as its kind and its characteristic points (line ends, polyline vertices, arc start,
// middle and end, Bezier anchors).
struct MemberShape {
    // Kept beside the points because equal points can belong to different kinds: the chord of an
    // arc must come back as a line, while two joined loose ends come back as a polyline of two
    // points.
    UXGEOTYPE kind;
    Points points;
    friend bool operator==(const MemberShape&, const MemberShape&) = default;
};

// Found by GoogleTest through the type's namespace, so a failed comparison prints kind and points
// instead of raw bytes.
void PrintTo(const MemberShape& m, std::ostream* os) {
    *os << "kind " << m.kind << " " << testing::PrintToString(m.points);
}

std::vector<MemberShape> ShapeOf(IUxGeCompositeCurve2d* composite) {
    std::vector<MemberShape> shape;
    LONG count = 0;
    composite->GetCount(&count);
    for (LONG k = 0; k < count; ++k) {
        Curve member;
        composite->GetCurve(k, member.Put());
        // Bezier handles are not among these points, so a row proves which anchors survive but not
        // the shape between them. After the rounding, adding 0.0 turns a negative zero into a
        // plain one, which keeps "-0" out of failure messages.
        Points points = PointsOf(kestrix::CurveSnapPoints(member.Get()).Get());
        // Arcs give their points through sines and cosines: rounding errors are not compared.
        for (XY& p : points) p = {std::round(p.x * 1e9) / 1e9 + 0.0, std::round(p.y * 1e9) / 1e9 + 0.0};
        shape.push_back({Kind(member.As<IUxGeEntity2d>().Get()), points});
    }
    return shape;
}

// One row of the table. The selection pairs a member's index with the numbers of its nodes: line
// ends are 0 and 1, arc start, middle and end are 0, 1 and 2, a polyline counts its vertices, and
// a Bezier chain counts control points, so its anchors are 0, 3 and 6.
struct CompositeDeletion {
    const char* name;
    // A factory, not a finished composite: the table is filled during static initialisation, while
    // the curves are first created when the test body calls this.
    std::function<com::ComPtr<IUxGeCompositeCurve2d>()> composite;
    NodeSelection selection;
    // 0 when the composite still holds curves afterwards, 1 when at most a single loose point
    // would remain, which no curve can represent.
    int32_t result;
    // The members after the deletion; for result 1 the composite is not looked at.
    std::vector<MemberShape> after;
};

void PrintTo(const CompositeDeletion& c, std::ostream* os) { *os << c.name; }

// A polyline that ends where an elliptical half arc starts, and one that starts where it ends.
com::ComPtr<IUxGeCompositeCurve2d> EllipseBetweenPolylines() {
    // The ellipse is centred on (120, 100) with half axes 20 and 10, so its half turn runs from
    // (140, 100) to (100, 100), exactly where the polylines end and start. Deleting its start also
    // takes the vertex (140, 100) the first polyline shares with it, and the bridge therefore runs
    // from (170, 80) to (100, 100).
    return Composite({Polyline({{200, 50}, {170, 80}, {140, 100}}), Ellipse({120, 100}, 20, 10, 0, kDeletionHalfTurn),
                      Polyline({{100, 100}, {60, 80}, {20, 50}})});
}

const CompositeDeletion kCompositeDeletions[] = {
    {"JointOfTwoLinesGivesOnePolyline",
     [] {
         // End 1 of the first line is also the start of the second, so both lines lose a node. The
         // loose ends (0, 0) and (10, 10) are chained into a polyline of two points, not into a
         // line.
         return Composite({Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10})});
     },
     {{0, {1}}},
     0,
     {{UxPolyline2dType, {{0, 0}, {10, 10}}}}},
    {"OneEndOfALineLeavesALoosePoint",
     [] {
         return Composite({Line({0, 0}, {10, 0})});
     },
     {{0, {0}}},
     1,
     {}},
    {"BothEndsOfALine",
     [] {
         return Composite({Line({0, 0}, {10, 0})});
     },
     {{0, {0, 1}}},
     1,
     {}},
    {"MiddleOfAnArcGivesItsChord",
     [] {
         // The arc passes (10, 0), (0, 10) and (-10, 0). Without its middle the two ends remain,
         // and the arc turns into the line between them.
         return Composite({Arc({0, 0}, 10, 0, kDeletionHalfTurn)});
     },
     {{0, {1}}},
     0,
     {{UxLine2dType, {{10, 0}, {-10, 0}}}}},
    {"EndOfAnArcGivesTheChordToItsMiddle",
     [] {
         // With the end (-10, 0) gone, the start and the middle (0, 10) are left, and they too are
         // joined by a line.
         return Composite({Arc({0, 0}, 10, 0, kDeletionHalfTurn)});
     },
     {{0, {2}}},
     0,
     {{UxLine2dType, {{10, 0}, {0, 10}}}}},
    {"TwoNodesOfAnArcLeaveALoosePoint",
     [] {
         return Composite({Arc({0, 0}, 10, 0, kDeletionHalfTurn)});
     },
     {{0, {0, 2}}},
     1,
     {}},
    {"InnerBezierAnchorMergesItsSpans",
     [] {
         // Deleting anchor 3 turns two spans into one from (0, 0) to (6, 0): the chain keeps its
         // kind and both outer anchors.
         return Composite({Bezier({{0, 0}, {1, 5}, {2, 5}, {3, 0}, {4, -5}, {5, -5}, {6, 0}})});
     },
     {{0, {3}}},
     0,
     {{UxBezierCurve2dType, {{0, 0}, {6, 0}}}}},
    {"FirstBezierAnchorTakesTheFirstSpan",
     [] {
         // An outer anchor has no span on its other side to merge with, so the whole first span
         // goes and the chain begins at (3, 0).
         return Composite({Bezier({{0, 0}, {1, 5}, {2, 5}, {3, 0}, {4, -5}, {5, -5}, {6, 0}})});
     },
     {{0, {0}}},
     0,
     {{UxBezierCurve2dType, {{3, 0}, {6, 0}}}}},
    {"LastBezierAnchorTakesTheLastSpan",
     [] {
         return Composite({Bezier({{0, 0}, {1, 5}, {2, 5}, {3, 0}, {4, -5}, {5, -5}, {6, 0}})});
     },
     {{0, {6}}},
     0,
     {{UxBezierCurve2dType, {{0, 0}, {3, 0}}}}},
    {"EllipticalMemberGoesAndTheGapIsBridged",
     EllipseBetweenPolylines,
     {{1, {0}}},
     0,
     {{UxPolyline2dType, {{200, 50}, {170, 80}}},
      {UxLine2dType, {{170, 80}, {100, 100}}},
      {UxPolyline2dType, {{100, 100}, {60, 80}, {20, 50}}}}},
    {"PolylineVerticesDeletedInOnePass",
     [] {
         // Both numbers count the vertices as they were before the deletion. Taking vertex 1 first
         // and then counting to 3 in the shortened list would remove (4, 0) instead of (3, 1). The
         // selection is listed in descending order, so the row does not depend on sorted input.
         return Composite({Polyline({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}})});
     },
     {{0, {3, 1}}},
     0,
     {{UxPolyline2dType, {{0, 0}, {2, 0}, {4, 0}}}}},
    {"OneVertexLeftIsChainedWithTheNeighbours",
     [] {
         // Vertex 2 of the polyline is also the start of the last line, so the polyline keeps just
         // (10, 0) and the line just (30, 10). These two loose points are joined, and the first
         // line stays untouched.
         return Composite({Line({0, 0}, {10, 0}), Polyline({{10, 0}, {20, 0}, {30, 0}}), Line({30, 0}, {30, 10})});
     },
     {{1, {1, 2}}},
     0,
     {{UxLine2dType, {{0, 0}, {10, 0}}}, {UxPolyline2dType, {{10, 0}, {30, 10}}}}},
    {"EmptySelectionChangesNothing",
     [] {
         // The two lines must stay two lines: nothing may be merged or rebuilt when no node is
         // named.
         return Composite({Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10})});
     },
     {},
     0,
     {{UxLine2dType, {{0, 0}, {10, 0}}}, {UxLine2dType, {{10, 0}, {10, 10}}}}},
};

class CompositeDeletionTest : public testing::TestWithParam<CompositeDeletion> {};

TEST_P(CompositeDeletionTest, LeavesTheRestChained) {
    const CompositeDeletion& c = GetParam();
    const auto composite = c.composite();
    EXPECT_EQ(kestrix::DeleteCompositeNodes(composite.Get(), c.selection), c.result);
    if (c.result == 0) {
        EXPECT_EQ(ShapeOf(composite.Get()), c.after);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CompositeDeletionTest, testing::ValuesIn(kCompositeDeletions),
                         [](const testing::TestParamInfo<CompositeDeletion>& info) {
                             // GoogleTest builds the test name from this string, so row names must
                             // be unique and consist of letters and digits.
                             return std::string(info.param.name);
                         });

TEST(ClosedThreePointPathTest, AnEndNodeLeavesTheLineToTheMiddle) {
    // The path goes out to (10, 0) and straight back, which gives three nodes with the first and
    // last at the same point. A lambda again, because a successful deletion alters the path it is
    // given.
    const auto path = [] { return Composite({Line({0, 0}, {10, 0}), Line({10, 0}, {0, 0})}); };
    EXPECT_TRUE(kestrix::IsClosedThreePointPath(path().Get()));
    // Here the second line ends at (0, 1) instead of the start, so the path is not closed. The
    // next check is closed but has an arc as its first member, which also rules it out.
    EXPECT_FALSE(kestrix::IsClosedThreePointPath(Composite({Line({0, 0}, {10, 0}), Line({10, 0}, {0, 1})}).Get()));
    EXPECT_FALSE(kestrix::IsClosedThreePointPath(
        Composite({Arc({0, 0}, 10, 0, kDeletionHalfTurn), Line({-10, 0}, {10, 0})}).Get()));
    // Accepted are the two nodes at the closing point: the start of member 0 and the end of member
    // 1. The middle node is refused from either member, and so are two nodes at once and an empty
    // selection.
    const struct {
        NodeSelection selection;
        bool deleted;
    } cases[] = {
        {{{0, {0}}}, true},  {{{1, {1}}}, true},     {{{0, {1}}}, false},
        {{{1, {0}}}, false}, {{{0, {0, 1}}}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        const auto composite = path();
        EXPECT_EQ(kestrix::DeleteNodeOfClosedThreePointPath(composite.Get(), c.selection), c.deleted)
            << testing::PrintToString(c.selection.empty() ? -1 : c.selection.front().key);
        if (c.deleted) {
            // Whichever of the two end nodes is named, the same single line from the closing point
            // to the middle remains.
            EXPECT_EQ(ShapeOf(composite.Get()), (std::vector<MemberShape>{{UxLine2dType, {{0, 0}, {10, 0}}}}));
        }
    }
}

// ---- The Delete key ------------------------------------------------------------------------------

class DeleteKeyTest : public EditCurveFixture {};

TEST_F(DeleteKeyTest, AOneMemberCompositeKeepsItsKindAcrossUndoAndRedo) {
    const LONG id = AddSelected(Composite({Polyline(kZigzag)}).As<IUxGeCurve2d>());
    const auto original = Record(id);
    tool->GetEditedGeometry();
    // Vertex 1 of the sole member is (60, 20), so the other three zigzag vertices must remain.
    tool->SetCompositeSelection({{0, {1}}});
    Key(VK_DELETE);
    EXPECT_EQ(PolylinePointsOf(id), (Points{{20, 20}, {100, 20}, {100, 80}}));
    const UXGEOTYPE deletedKind = KindOfGeometry(id);
    EXPECT_EQ(deletedKind, UxPolyline2dType);
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Record(id), original);
    ASSERT_EQ(undo_->Redo(), S_OK);
    // Redo has to bring back the stored kind as well as the points, so the kind seen right after
    // the deletion is compared again.
    EXPECT_EQ(KindOfGeometry(id), deletedKind);
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Record(id), original);
    EXPECT_FALSE(CanUndo());
}

TEST_F(DeleteKeyTest, TheLastDeletableNodeTakesTheEntityAsOneStep) {
    // The entity is placed between two others, so that an undo which merely appended it at the end
    // would show up in the drawing order.
    const LONG before = Add(Line({20, 150}, {150, 150}));
    const LONG id = AddSelected(Line({20, 20}, {100, 20}));
    Add(Line({20, 100}, {150, 100}));
    const auto order = kestrix::DrawingOrder(system_.Get());
    const auto original = Record(id);
    Key('A');  // without Ctrl: nothing
    HoldControl(true);
    Key('A');
    HoldControl(false);
    // Both ends of the line are selected, so no curve can remain and Delete has to remove the
    // entity itself.
    ASSERT_EQ(tool->State().selectedNodes, (std::vector<LONG>{0, 1}));
    Events().clear();
    Key(VK_DELETE);
    EXPECT_FALSE(InDrawing(id));
    EXPECT_TRUE(InDrawing(before));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_DeleteGeo, {id}, true}}));
    ASSERT_EQ(undo_->Undo(), S_OK);
    // A single undo emptied the stack: removing the nodes and removing the entity are not two
    // separate steps.
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(kestrix::DrawingOrder(system_.Get()), order);
    EXPECT_EQ(Record(id), original);
}

TEST_F(DeleteKeyTest, WithNothingSelectedTheNodeUnderThePointerGoes) {
    const LONG id = AddSelected(Polyline(kZigzag));
    ExpectEdit(
        id,
        [&] {
            // The pointer rests on vertex 1 without a click, so the tool has to find the node from
            // the position alone.
            PointerAt({60, 20});
            Key(VK_DELETE);
        },
        [](IUxGeEntity2d* g) {
            EXPECT_EQ(PolylinePoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                      (Points{{20, 20}, {100, 20}, {100, 80}}));
        });
}

TEST_F(DeleteKeyTest, APointerOnABezierSpanStraightensItWhateverIsSelected) {
    const LONG id = AddSelected(Bezier({{20, 100}, {40, 140}, {60, 140}, {80, 100}, {100, 60}, {120, 60}, {140, 100}}));
    tool->GetEditedGeometry();
    // Anchor 6 lies at the far end of the other span. It must survive, which shows that the span
    // under the pointer takes precedence over the selection.
    tool->SetSelectedNodes({6});
    ExpectEdit(
        id,
        [&] {
            // On the first span, half way: y = 100 + 0.75 · 40.
            PointerAt({50, 130});
            Key(VK_DELETE);
        },
        [](IUxGeEntity2d* g) {
            // Straightening pulls both handles of the first span onto their anchors, (20, 100) and
            // (80, 100). The second span keeps its handles, and the number of control points stays
            // seven.
            EXPECT_EQ(BezierPoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                      (Points{{20, 100}, {20, 100}, {80, 100}, {80, 100}, {100, 60}, {120, 60}, {140, 100}}));
        });
}

TEST_F(DeleteKeyTest, KeysChangeAndRecordNothingWithoutAnEditableCurve) {
    const LONG id = Add(Polyline(kZigzag), locked_.Get());
    const auto before = Record(id);
    // Two situations without an editable curve: nothing selected, and a selected entity on a
    // locked layer. The pointer rests on a vertex in both, so Delete would have a target if the
    // curve were editable.
    for (const std::vector<LONG>& selection : {std::vector<LONG>{}, std::vector<LONG>{id}}) {
        Select(selection);
        PointerAt({60, 20});
        for (int key : {VK_DELETE, VK_SPACE, VK_OEM_COMMA, VK_OEM_PERIOD, VK_INSERT, VK_RIGHT}) Key(key);
    }
    EXPECT_EQ(Record(id), before);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(tool->NodeWindow(), nullptr);
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
}

}  // namespace
}  // namespace kestrix_test
