// The node tool's node list window: its rows, the mapping of rows to nodes both ways, in-place
// editing of the X and Y cells, its keys and Reverse, each change one undoable step.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "commands/edit/nodes/NodeListDialog.h"
#include "tests/commands/edit/EditCurveFixture.h"

namespace kestrix_test {
namespace {

using kestrix::NodeListDialog;
using kestrix::NodeSelection;

// Tests the list window in which the node tool shows a curve's nodes as rows. Data flows both
// ways: selecting rows sets the tool's node selection, and a refill through UpdateNodeList selects
// the rows that match it. Cell edits, the Delete key and Reverse change the stored entity through
// the tool, each as one undo step. The delicate part is numbering, because a joint of two members
// is one row but two nodes, and a Bezier row stands for every third control point. The tests open
// the window with Space before touching rows, since it does not exist earlier.
constexpr double kListHalfTurn = 3.14159265358979323846;

// Three lines have six ends but two joints, so the list shows four rows.
Curve ThreeLinesInARow() {
    return Composite({Line({20, 20}, {60, 20}), Line({60, 20}, {100, 60}), Line({100, 60}, {140, 60})})
        .As<IUxGeCurve2d>();
}
// The last line returns to (20, 20), so rows 0 and 3 stand for the same point and have to move
// together.
Curve ClosedTriangle() {
    return Composite({Line({20, 20}, {100, 20}), Line({100, 20}, {60, 80}), Line({60, 80}, {20, 20})})
        .As<IUxGeCurve2d>();
}
// A line, a polyline of three vertices, an arc and a Bezier chain of two spans, joined in a row:
// rows 0-1 the line, 1-3 the polyline, 3-5 the arc, 5-7 the chain's anchors.
Curve MixedComposite() {
    return Composite({Line({20, 20}, {40, 20}), Polyline({{40, 20}, {50, 30}, {60, 20}}),
                      Arc({70, 20}, 10, kListHalfTurn, 0, true),
                      Bezier({{80, 20}, {85, 30}, {95, 30}, {100, 20}, {105, 10}, {115, 10}, {120, 20}})})
        .As<IUxGeCurve2d>();
}
// Seven control points but three anchors: row r stands for control point 3r, and the handles have
// no rows.
Curve ListBezier() { return Bezier({{20, 100}, {40, 140}, {60, 140}, {80, 100}, {100, 60}, {120, 60}, {140, 100}}); }

class NodeListTest : public EditCurveFixture {
public:
    NodeListDialog& OpenList() {
        Key(VK_SPACE);
        // An EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_NE(tool->NodeWindow(), nullptr);
        return *tool->NodeWindow();
    }
    std::string Cell(int row, int column) {
        // Reads the display text, so the comparisons cover the formatting to four decimals as well
        // as the value.
        return tool->NodeWindow()->Model()->index(row, column).data().toString().toStdString();
    }
    void SelectRows(const std::vector<int>& rows) {
        // The old selection is cleared first because the rows below are added to whatever is
        // already selected.
        QTableView* list = tool->NodeWindow()->List();
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Types the text into the cell as the in-place editor hands it over.
    void TypeIntoCell(int row, int column, const char* text) {
        QAbstractItemModel* model = tool->NodeWindow()->Model();
        model->setData(model->index(row, column), QString::fromUtf8(text), Qt::EditRole);
    }
    // The key goes to the table view, not to the tool, so the list's own key handling is what gets
    // tested.
    void ListKey(Qt::Key key) { QTest::keyClick(tool->NodeWindow()->List(), key); }
    void LockTheLayer() { open_->put_Lock(VARIANT_TRUE); }
    static Points MemberEnds(IUxGeEntity2d* geometry, LONG k) {
        Curve member;
        com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCompositeCurve2d>()->GetCurve(k, member.Put());
        // Returns both ends of one member, so that a joint can be checked from both of its sides.
        return {Start(member.Get()), End(member.Get())};
    }
};

TEST_F(NodeListTest, RowsAreTheJoinedNodesWithFourDecimals) {
    // The last row proves count and numbering together. The mixed composite has 2 + 3 + 3 + 3 = 11
    // nodes, of which three are repeated at joints, so it ends with row 7. An arc lists start,
    // middle and end but not its centre.
    const struct {
        Curve curve;
        int rows;
        std::vector<std::string> lastRow;
    } cases[] = {
        {Polyline(kZigzag), 4, {"3", "100.0000", "80.0000"}},
        {ThreeLinesInARow(), 4, {"3", "140.0000", "60.0000"}},
        {MixedComposite(), 8, {"7", "120.0000", "20.0000"}},
        {ListBezier(), 3, {"2", "140.0000", "100.0000"}},
        {Arc({100, 100}, 40, 0, kListHalfTurn), 3, {"2", "60.0000", "100.0000"}},
        {Line({20, 20}, {100, 20.125}), 2, {"1", "100.0000", "20.1250"}},
    };
    for (const auto& c : cases) {
        Select({Add(c.curve)});
        NodeListDialog& list = OpenList();
        ASSERT_EQ(list.Model()->rowCount(), c.rows);
        EXPECT_EQ((std::vector<std::string>{Cell(c.rows - 1, 0), Cell(c.rows - 1, 1), Cell(c.rows - 1, 2)}), c.lastRow);
        // The ID column opens no editor.
        EXPECT_FALSE(list.Model()->flags(list.Model()->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_TRUE(list.Model()->flags(list.Model()->index(0, 1)) & Qt::ItemIsEditable);
    }
    EXPECT_FALSE(CanUndo());
}

TEST_F(NodeListTest, SelectedRowsSelectTheNodesTheyStandFor) {
    // Row 1 of the mixed composite is the joint of line and polyline and must select the node in
    // both members. Row 5 does the same for arc and chain, while row 4 is the arc's middle and
    // belongs to one member. An arc holds a single pick, so of rows 1 and 2 just row 1 stays, as
    // pick 2.
    const struct {
        const char* name;
        Curve curve;
        std::vector<int> rows;
        std::vector<LONG> nodes;
        LONG picked;
        NodeSelection composite;
        std::vector<int> rowsAfter;
    } cases[] = {
        {"Polyline", Polyline(kZigzag), {1, 3}, {1, 3}, -1, {}, {1, 3}},
        {"Bezier", ListBezier(), {1, 2}, {3, 6}, -1, {}, {1, 2}},
        {"ArcKeepsTheFirstRow", Arc({100, 100}, 40, 0, kListHalfTurn), {1, 2}, {}, 2, {}, {1}},
        {"CompositeJointInBothMembers", MixedComposite(), {1}, {}, -1, {{0, {1}}, {1, {0}}}, {1}},
        {"CompositeBezierAnchor", MixedComposite(), {6}, {}, -1, {{3, {3}}}, {6}},
        {"CompositeArcMiddleAndEnd", MixedComposite(), {4, 5}, {}, -1, {{2, {1, 2}}, {3, {0}}}, {4, 5}},
    };
    for (const auto& c : cases) {
        Select({Add(c.curve)});
        OpenList();
        SelectRows(c.rows);
        EXPECT_EQ(tool->SelectedNodes(), c.nodes) << c.name;
        // -1 marks the rows of the table where the pick is not compared.
        if (c.picked != -1) {
            EXPECT_EQ(tool->PickedIndex(), c.picked) << c.name;
        }
        EXPECT_EQ(tool->CompositeSelection(), c.composite) << c.name;
        EXPECT_EQ(tool->NodeWindow()->SelectedRows(), c.rowsAfter) << c.name;
        // And back: a refill selects the rows of the tool's selection.
        tool->UpdateNodeList(0, 0, 0);
        EXPECT_EQ(tool->NodeWindow()->SelectedRows(), c.rowsAfter) << c.name;
    }
}

TEST_F(NodeListTest, ARefillDoesNotPassItsOwnSelectionBackToTheTool) {
    AddSelected(ThreeLinesInARow());
    OpenList();
    // A joint without its neighbour node: passed back, it would be completed.
    tool->SetCompositeSelection({{0, {1}}});
    tool->UpdateNodeList(0, 0, 0);
    EXPECT_EQ(tool->NodeWindow()->SelectedRows(), std::vector<int>{1});
    // The selection still names one side of the joint. Had the refill reported its row as a user's
    // choice, node 0 of member 1 would have been added.
    EXPECT_EQ(tool->CompositeSelection(), (NodeSelection{{0, {1}}}));
}

TEST_F(NodeListTest, EditingAJointCellMovesBothMembersAsOneStep) {
    const LONG id = AddSelected(ThreeLinesInARow());
    OpenList();
    ExpectEdit(
        id, [&] { TypeIntoCell(1, 1, "65"); },
        [](IUxGeEntity2d* g) {
            EXPECT_EQ(MemberEnds(g, 0), (Points{{20, 20}, {65, 20}}));
            EXPECT_EQ(MemberEnds(g, 1), (Points{{65, 20}, {100, 60}}));
            EXPECT_EQ(MemberEnds(g, 2), (Points{{100, 60}, {140, 60}}));
        });
}

TEST_F(NodeListTest, OnAClosedCompositeTheFirstAndLastRowsStayTogether) {
    const LONG id = AddSelected(ClosedTriangle());
    OpenList();
    ExpectEdit(
        id, [&] { TypeIntoCell(0, 2, "25.5"); },
        [](IUxGeEntity2d* g) {
            EXPECT_EQ(MemberEnds(g, 0), (Points{{20, 25.5}, {100, 20}}));
            EXPECT_EQ(MemberEnds(g, 2), (Points{{60, 80}, {20, 25.5}}));
        });
    EXPECT_EQ(Cell(0, 2), "25.5000");
    // The last row was not typed into, so its new text shows that the list was refreshed after the
    // edit.
    EXPECT_EQ(Cell(3, 2), "25.5000");
}

TEST_F(NodeListTest, EditingABezierAnchorMovesTheAnchorAlone) {
    const LONG id = AddSelected(ListBezier());
    OpenList();
    ExpectEdit(
        id, [&] { TypeIntoCell(1, 1, "90"); },
        [](IUxGeEntity2d* g) {
            EXPECT_EQ(BezierPoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                      (Points{{20, 100}, {40, 140}, {60, 140}, {90, 100}, {100, 60}, {120, 60}, {140, 100}}));
        });
}

TEST_F(NodeListTest, TextThatIsNoNumberLeavesTheNodeAndTheUndoStack) {
    const LONG id = AddSelected(Polyline(kZigzag));
    const auto before = Record(id);
    OpenList();
    // Besides plain text and values that are not finite, an empty cell and a comma as decimal sign
    // are refused. The column edited is X of vertex 1, which must go on showing 60.
    for (const char* text : {"abc", "nan", "1e999", "", "2,5"}) TypeIntoCell(1, 1, text);
    EXPECT_EQ(Record(id), before);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Cell(1, 1), "60.0000");
    const auto& asked = ui::ModalScript::Instance().Asked();
    ASSERT_EQ(asked.size(), 5u);
    for (const auto& prompt : asked) EXPECT_EQ(prompt.text.toStdString(), "Please enter a number.");
}

TEST_F(NodeListTest, NothingChangesThroughTheListOnceTheLayerIsLocked) {
    const LONG id = AddSelected(Polyline(kZigzag));
    const auto before = Record(id);
    NodeListDialog& list = OpenList();
    // The row is selected before the lock, so that Delete has a node to act on and it is the lock
    // that stops it.
    SelectRows({1});
    LockTheLayer();
    TypeIntoCell(1, 1, "70");
    ListKey(Qt::Key_Delete);
    // Third way to change the curve, after typing and Delete; all three must respect a lock set
    // while the window is already open.
    qobject_cast<QPushButton*>(list.GetDlgItem(NodeListDialog::kReverseButton))->click();
    EXPECT_EQ(Record(id), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(NodeListTest, ReverseIsOneUndoableChangeThatRestartsTheTechnics) {
    const LONG id = AddSelected(Polyline(kZigzag));
    NodeListDialog& list = OpenList();
    // Output direction and start parameter set for the old direction start afresh.
    const auto technics = Entity(id).As<ITechnicsProp>();
    // Both values differ from those expected after the reverse, so the test would notice if they
    // were left untouched.
    technics->put_OutPrintDir(VARIANT_FALSE);
    technics->put_ImportPointParam(1.5);
    ExpectEdit(
        id, [&] { qobject_cast<QPushButton*>(list.GetDlgItem(NodeListDialog::kReverseButton))->click(); },
        [&](IUxGeEntity2d* g) {
            EXPECT_EQ(PolylinePoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                      (Points{{100, 80}, {100, 20}, {60, 20}, {20, 20}}));
            // Start values that differ from the expected ones, so a getter that writes nothing
            // cannot pass.
            VARIANT_BOOL along = VARIANT_FALSE;
            double param = -1;
            technics->get_OutPrintDir(&along);
            technics->get_ImportPointParam(&param);
            EXPECT_EQ(along, VARIANT_TRUE);
            EXPECT_EQ(param, 0.0);
        });
    // The rows follow the undo and redo only with the next refill; the reverse itself renumbers them.
    tool->UpdateNodeList(0, 0, 0);
    EXPECT_EQ(Cell(0, 1), "100.0000");
    EXPECT_EQ(Cell(0, 2), "80.0000");
}

TEST_F(NodeListTest, DeleteAndTheArrowKeysWalkTheRows) {
    const LONG id = AddSelected(Polyline({{20, 20}, {40, 40}, {60, 20}, {80, 40}, {100, 20}}));
    OpenList();
    // Vertices 3 and 4 are the last of five, so after the deletion no row is left at their
    // position.
    SelectRows({3, 4});
    ListKey(Qt::Key_Delete);
    EXPECT_EQ(PolylinePointsOf(id), (Points{{20, 20}, {40, 40}, {60, 20}}));
    // The last rows went: the row before them is selected, in the tool too.
    EXPECT_EQ(tool->NodeWindow()->SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(tool->SelectedNodes(), std::vector<LONG>{2});
    ListKey(Qt::Key_Up);
    EXPECT_EQ(tool->SelectedNodes(), std::vector<LONG>{1});
    // From row 1 the first press reaches row 2, the last one, and the other two have no effect:
    // the arrow keys do not wrap around.
    ListKey(Qt::Key_Down);
    ListKey(Qt::Key_Down);
    ListKey(Qt::Key_Down);
    EXPECT_EQ(tool->SelectedNodes(), std::vector<LONG>{2});
    SelectRows({0});
    ListKey(Qt::Key_Delete);
    EXPECT_EQ(PolylinePointsOf(id), (Points{{40, 40}, {60, 20}}));
    // Row 0 now shows the former vertex 1. The selection stays at the same position when another
    // row moves up into it.
    EXPECT_EQ(tool->NodeWindow()->SelectedRows(), std::vector<int>{0});
    ASSERT_EQ(undo_->Undo(), S_OK);
    ASSERT_EQ(undo_->Undo(), S_OK);
    // Two undos bring the stack to its start: each Delete was one step, and walking the rows
    // recorded none.
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(PolylinePointsOf(id), (Points{{20, 20}, {40, 40}, {60, 20}, {80, 40}, {100, 20}}));
}

}  // namespace
}  // namespace kestrix_test
