// The node tool's comma and full stop, which step the node selection, and its Space key: the
// "Modify Node" dialog while a node is picked, the node list window while idle.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "commands/edit/nodes/ModifyNodeDialog.h"
#include "commands/edit/nodes/NodeListDialog.h"
#include "tests/commands/edit/EditCurveFixture.h"

namespace kestrix_test {
namespace {

using kestrix::ModifyNodeDlg;
using kestrix::NodeSelection;

// Tests how the node tool reacts to comma, full stop and Space. The step table sets the tool's
// selection directly, sends one key and compares the three forms in which the tool holds a
// selection: node numbers, a picked index and a composite selection. The Space tests depend on the
// tool's state: after a click on a node the key runs a modal dialog, whose answers are queued
// beforehand, and without a pick it opens the list window. Stepping must leave the stored entity
// alone, while a confirmed dialog is an edit that can be undone.
constexpr double kStepHalfTurn = 3.14159265358979323846;

// What a step starts from and gives: plain curves by their selected nodes, an arc by its pick, a
// composite by its selection.
struct NodeStep {
    const char* name;
    std::function<Curve()> curve;
    // Comma steps backwards and full stop forwards. Plain curves wrap around at their ends; a
    // composite stays on its outermost node.
    int key;
    // With several nodes selected, comma starts from the first and full stop from the last: with 0
    // and 2 of four vertices selected, comma wraps from 0 to 3 and full stop goes from 2 to 3.
    // With none selected, full stop gives node 0. Bezier chains step from anchor to anchor, so
    // comma takes 3 to 0.
    std::vector<LONG> nodes;
    // Used for arcs, with -1 for no pick. It counts from one: start, middle and end are 1, 2 and
    // 3, and the centre is 4. Stepping cycles through the first three; full stop from the centre
    // leads to the start.
    LONG picked;
    // Counts arc nodes from zero, unlike the pick above: node 1 of an arc member is its middle.
    NodeSelection composite;
    std::vector<LONG> expectedNodes;
    LONG expectedPicked;
    // Neighbouring members share the node at their joint, so a step across it skips the duplicate.
    // From the line's end, node 1 of member 0, full stop goes to vertex 1 of the polyline, because
    // vertex 0 is the same point. A selection of more than one node goes back to the first node of
    // the composite.
    NodeSelection expectedComposite;
};

void PrintTo(const NodeStep& step, std::ostream* os) { *os << step.name; }

Curve StepLine() { return Line({20, 20}, {100, 20}); }
Curve StepPolyline() { return Polyline(kZigzag); }
Curve StepBezier() { return Bezier({{20, 100}, {40, 140}, {60, 140}, {80, 100}, {100, 60}, {120, 60}, {140, 100}}); }
Curve StepArc() { return Arc({100, 100}, 40, 0, kStepHalfTurn); }
// A line, a polyline of three vertices, an arc and a Bezier chain of two spans, joined in a row.
Curve StepComposite() {
    // The members meet at (40, 20), (60, 20) and (80, 20). The arc has its centre at (70, 20) and
    // radius 10, so its ends fall on the last two of these points.
    return Composite({Line({20, 20}, {40, 20}), Polyline({{40, 20}, {50, 30}, {60, 20}}),
                      Arc({70, 20}, 10, kStepHalfTurn, 0, true),
                      Bezier({{80, 20}, {85, 30}, {95, 30}, {100, 20}, {105, 10}, {115, 10}, {120, 20}})})
        .As<IUxGeCurve2d>();
}

constexpr int kComma = VK_OEM_COMMA;
constexpr int kStop = VK_OEM_PERIOD;

const NodeStep kNodeSteps[] = {
    {"LineCommaFromStart", StepLine, kComma, {0}, -1, {}, {1}, -1, {}},
    {"LineStopFromEnd", StepLine, kStop, {1}, -1, {}, {0}, -1, {}},
    {"LineWithoutSelection", StepLine, kStop, {}, -1, {}, {0}, -1, {}},
    {"PolylineCommaWrapsToTheLast", StepPolyline, kComma, {0, 2}, -1, {}, {3}, -1, {}},
    {"PolylineStopStepsFromTheLastSelected", StepPolyline, kStop, {0, 2}, -1, {}, {3}, -1, {}},
    {"PolylineStopWrapsToTheFirst", StepPolyline, kStop, {3}, -1, {}, {0}, -1, {}},
    {"BezierStopFromTheLastAnchor", StepBezier, kStop, {6}, -1, {}, {0}, -1, {}},
    {"BezierCommaFromTheFirstAnchor", StepBezier, kComma, {0}, -1, {}, {6}, -1, {}},
    {"BezierCommaStepsAnAnchor", StepBezier, kComma, {3}, -1, {}, {0}, -1, {}},
    {"ArcStopFromTheEnd", StepArc, kStop, {}, 3, {}, {}, 1, {}},
    {"ArcCommaFromTheStart", StepArc, kComma, {}, 1, {}, {}, 3, {}},
    {"ArcCommaFromTheMiddle", StepArc, kComma, {}, 2, {}, {}, 1, {}},
    {"ArcCentreStepsToTheStart", StepArc, kStop, {}, 4, {}, {}, 1, {}},
    {"CompositeLineToPolyline", StepComposite, kStop, {}, -1, {{0, {1}}}, {}, -1, {{1, {1}}}},
    {"CompositePolylineToArc", StepComposite, kStop, {}, -1, {{1, {2}}}, {}, -1, {{2, {1}}}},
    {"CompositeArcToBezier", StepComposite, kStop, {}, -1, {{2, {2}}}, {}, -1, {{3, {3}}}},
    {"CompositeBezierBackToArc", StepComposite, kComma, {}, -1, {{3, {0}}}, {}, -1, {{2, {1}}}},
    {"CompositePolylineBackToLine", StepComposite, kComma, {}, -1, {{1, {0}}}, {}, -1, {{0, {0}}}},
    {"CompositeNoWrapAtTheStart", StepComposite, kComma, {}, -1, {{0, {0}}}, {}, -1, {{0, {0}}}},
    {"CompositeNoWrapAtTheEnd", StepComposite, kStop, {}, -1, {{3, {6}}}, {}, -1, {{3, {6}}}},
    {"CompositeOtherSelectionsStartAtTheFirstNode", StepComposite, kStop, {}, -1, {{1, {0, 1}}}, {}, -1, {{0, {0}}}},
};

class NodeStepTest : public EditCurveFixture, public testing::WithParamInterface<NodeStep> {};

TEST_P(NodeStepTest, SelectsTheNeighbourNodeAndRecordsNothing) {
    const NodeStep& step = GetParam();
    const LONG id = AddSelected(step.curve());
    const auto before = Record(id);
    tool->GetEditedGeometry();
    // All three forms are set for every row, with empty lists or -1 where a curve does not use
    // them. The comparison after the key therefore also catches a step that writes into the wrong
    // form.
    tool->SetSelectedNodes(step.nodes);
    tool->SetPickedIndex(step.picked);
    tool->SetCompositeSelection(step.composite);
    Key(step.key);
    EXPECT_EQ(tool->SelectedNodes(), step.expectedNodes);
    EXPECT_EQ(tool->PickedIndex(), step.expectedPicked);
    EXPECT_EQ(tool->CompositeSelection(), step.expectedComposite);
    EXPECT_EQ(Record(id), before);
    EXPECT_FALSE(CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Keys, NodeStepTest, testing::ValuesIn(kNodeSteps),
                         [](const testing::TestParamInfo<NodeStep>& info) { return std::string(info.param.name); });

// ---- Space ---------------------------------------------------------------------------------------

class ModifyNodeTest : public EditCurveFixture {
protected:
    static QLineEdit* Field(QDialog& dialog, int number) {
        // The cast yields null if the control with this number is not a line edit.
        return qobject_cast<QLineEdit*>(static_cast<ModifyNodeDlg&>(dialog).GetDlgItem(number));
    }
    // The next dialog gets the two texts typed as new X and Y and OK pressed.
    static void TypeAndConfirm(const char* x, const char* y, int answer = IDOK) {
        // The lambda runs later, when the dialog comes up, so it captures by value; the texts are
        // string literals and outlive the call.
        ui::ModalScript::Instance().Answer(answer, [=](QDialog& dialog) {
            Field(dialog, ModifyNodeDlg::kNewX)->setText(x);
            Field(dialog, ModifyNodeDlg::kNewY)->setText(y);
            // Control 1 is the OK button. On cancel it is left alone, and the typed text must have
            // no effect.
            if (answer == IDOK) qobject_cast<QPushButton*>(static_cast<ModifyNodeDlg&>(dialog).GetDlgItem(1))->click();
        });
    }
};

TEST_F(ModifyNodeTest, ShowsThePickedNodeAndDropsItAtTheTypedPoint) {
    const LONG id = AddSelected(Polyline(kZigzag));
    Click({60, 20});
    ASSERT_EQ(tool->State().editState, 5);
    struct Shown {
        std::string text;
        bool enabled;
    };
    std::vector<Shown> shown;
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
        // The fields are read before anything is typed, otherwise the new X and Y would show the
        // typed text instead of their initial values.
        for (int number : {ModifyNodeDlg::kOldX, ModifyNodeDlg::kOldY, ModifyNodeDlg::kNewX, ModifyNodeDlg::kNewY})
            shown.push_back({Field(dialog, number)->text().toStdString(), Field(dialog, number)->isEnabled()});
        Field(dialog, ModifyNodeDlg::kNewX)->setText("70.25");
        // The blanks around the number are deliberate: the field must still be read as -3.
        Field(dialog, ModifyNodeDlg::kNewY)->setText(" -3 ");
    });
    ExpectEdit(
        id, [&] { Key(VK_SPACE); },
        [](IUxGeEntity2d* g) {
            EXPECT_EQ(PolylinePoints(com::ComPtr<IUxGeEntity2d>(g).As<IUxGeCurve2d>().Get()),
                      (Points{{20, 20}, {70.25, -3}, {100, 20}, {100, 80}}));
        });
    ASSERT_EQ(shown.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        // The fields come as old X, old Y, new X, new Y, so even positions show 60 and odd ones
        // 20. The new pair starts out with the node's present position, and just that pair can be
        // edited.
        EXPECT_EQ(shown[k].text, k % 2 == 0 ? "60.0000" : "20.0000") << k;
        EXPECT_EQ(shown[k].enabled, k >= 2) << k;
    }
    EXPECT_EQ(ui::ModalScript::Instance().Asked().front().text.toStdString(), "Modify Node");
}

TEST_F(ModifyNodeTest, CancelKeepsThePick) {
    const LONG id = AddSelected(Polyline(kZigzag));
    const auto before = Record(id);
    Click({60, 20});
    TypeAndConfirm("1", "2", IDCANCEL);
    Key(VK_SPACE);
    // Cancelling closes the dialog but not the pick: vertex 1 is still held and can be dropped
    // afterwards.
    EXPECT_EQ(tool->State().editState, 5);
    EXPECT_EQ(tool->State().selectedNodes, std::vector<LONG>{1});
    EXPECT_EQ(Record(id), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(ModifyNodeTest, TextThatIsNoNumberIsRefusedAndNothingMoves) {
    const LONG id = AddSelected(Polyline(kZigzag));
    const auto before = Record(id);
    Click({60, 20});
    // Covers plain text, the spellings of values that are not finite, and 1e999, which is beyond
    // the range of a double.
    for (const char* text : {"abc", "nan", "1e999", "inf"}) {
        // The script is restarted for each text, so the count of two prompts below holds for one
        // round. A dialog in the later rounds also shows that the refusal before it left the node
        // picked.
        ui::ModalScript::Instance().Start();
        bool stillOpen = false;
        ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
            Field(dialog, ModifyNodeDlg::kNewX)->setText(text);
            qobject_cast<QPushButton*>(static_cast<ModifyNodeDlg&>(dialog).GetDlgItem(1))->click();
            // A dialog's result stays 0 until it is accepted, so this tells whether the OK click
            // was turned down.
            stillOpen = dialog.result() == 0;
        });
        // Answers are used in the order in which prompts open: the dialog takes the one above, and
        // the message box raised by its OK click takes this one. The log below lists the message
        // box first.
        ui::ModalScript::Instance().Answer(IDOK);
        Key(VK_SPACE);
        EXPECT_TRUE(stillOpen) << text;
        const auto& asked = ui::ModalScript::Instance().Asked();
        ASSERT_EQ(asked.size(), 2u) << text;
        // The refusal is shown while the dialog is up.
        EXPECT_EQ(asked[0].kind, ui::AskedPrompt::Kind::MessageBox);
        EXPECT_EQ(asked[0].text.toStdString(), "Please enter a number.");
    }
    EXPECT_EQ(Record(id), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(ModifyNodeTest, SpaceWhileIdleOpensTheNodeList) {
    AddSelected(Polyline(kZigzag));
    EXPECT_EQ(tool->NodeWindow(), nullptr);
    Key(VK_SPACE);
    // No node was clicked, so Space leads to the window, and the empty prompt log shows that it is
    // not a modal dialog.
    ASSERT_NE(tool->NodeWindow(), nullptr);
    EXPECT_TRUE(tool->NodeWindow()->isVisible());
    EXPECT_EQ(tool->NodeWindow()->Model()->rowCount(), 4);
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
    VARIANT_BOOL done = VARIANT_FALSE;
    // Leaving the tool hides the window and empties its rows, but the window object stays and can
    // still be queried.
    ASSERT_EQ(tool->Deactivate(&done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_FALSE(tool->NodeWindow()->isVisible());
    EXPECT_EQ(tool->NodeWindow()->Model()->rowCount(), 0);
}

}  // namespace
}  // namespace kestrix_test
