/*
 * Exercises two ways of turning the selected objects: a command that asks for an angle and is
 * done, and a tool that also turns by drags and arrow keys. Dialog answers are queued before the
 * call that opens the dialog, as it is answered inside that call. Positive angles run
 * counter-clockwise, about the centre of the selection's bounds until a drag of the marker moves
 * that centre. Results are read back as the end points of a line, and undo shows how many steps
 * were recorded.
 */
#include "commands/draw/transform/RotationCommands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/commands/draw/TransformCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

constexpr int kAngleEdit = 220;

class Rotation : public TransformCommandFixture {
protected:
    static void AnswerAngle(const char* text) {
        AnswerDialog(IDOK, [text](shell::TemplateDialog& dialog) {
            // Checks on the way that the dialog opens at zero rather than at an angle typed
            // earlier.
            EXPECT_EQ(Text(dialog, kAngleEdit), "0.0");
            Edit(dialog, kAngleEdit)->setText(text);
        });
    }
    // The direction of a line object from its start to its end, in degrees.
    double Direction(LONG id) {
        const Points ends = Ends(id);
        // The result lies between -180 and 180, so the tests that use it keep to small angles.
        return std::atan2(ends[1].y - ends[0].y, ends[1].x - ends[0].x) * 180 / M_PI;
    }
    // The tool, made current and clicked with the angle dialog cancelled: the centre marker shows.
    com::ComPtr<RotationElementCmd> StartTool() {
        auto tool = Activate<RotationElementCmd>();
        // Clicking the tool asks for an angle at once, so the cancel has to be queued first.
        AnswerDialog(IDCANCEL);
        EXPECT_EQ(tool->OnClick(), S_OK);
        return tool;
    }
    void Drag(XY from, XY to) {
        Move(from);
        Press(from);
        // Passing through the midpoint gives the tool a move on the way. From (130, 100) to (100,
        // 130) about (100, 100) it is (115, 115), at 45 degrees.
        Move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        Move(to);
        Release(to);
    }
};

TEST_F(Rotation, SimpleRotationTurnsAboutTheBoundsCentreAsOneUndoStep) {
    const LONG id = AddLine({0, 0}, {10, 0});
    Select({id});
    AnswerAngle("90");
    EXPECT_EQ(MakeCommand<SimpleRotationCmd>()->OnClick(), S_OK);
    // The centre is (5, 0). The start lies 5 to its left and a quarter turn takes it 5 below, to
    // (5, -5).
    ExpectNear(Ends(id), {{5, -5}, {5, 5}}, "rotated");
    EXPECT_TRUE(UndoOnce());
    ExpectNear(Ends(id), {{0, 0}, {10, 0}}, "undone");
    EXPECT_FALSE(CanUndo());
}

TEST_F(Rotation, TextThatIsNoNumberTurnsByZeroButIsStillOneStepWhileCancelRecordsNothing) {
    const LONG id = AddLine({0, 0}, {10, 0});
    Select({id});
    const auto command = MakeCommand<SimpleRotationCmd>();
    // 45 is typed before cancelling, to show that the text is not used.
    AnswerDialog(IDCANCEL, [](shell::TemplateDialog& dialog) { Edit(dialog, kAngleEdit)->setText("45"); });
    command->OnClick();
    EXPECT_FALSE(CanUndo());
    AnswerAngle("quarter");
    command->OnClick();
    ExpectNear(Ends(id), {{0, 0}, {10, 0}}, "by zero");
    EXPECT_TRUE(CanUndo());
}

TEST_F(Rotation, BothAreDisabledForALockedObjectEvenWhenItWasSelectedLast) {
    const LONG open = AddLine({0, 0}, {10, 0});
    const LONG locked = AddLine({0, 20}, {10, 20}, locked_.Get());
    const auto simple = MakeCommand<SimpleRotationCmd>();
    const auto tool = MakeCommand<RotationElementCmd>();
    EXPECT_FALSE(IsEnabled(simple));
    EXPECT_FALSE(IsEnabled(tool));
    Select({open, locked});
    EXPECT_FALSE(IsEnabled(simple));
    EXPECT_FALSE(IsEnabled(tool));
    // The clicks are made although both commands are disabled, so OnClick itself has to refuse.
    // One locked object holds back the open one as well.
    AnswerAngle("90");
    simple->OnClick();
    tool->OnClick();
    ExpectNear(Ends(locked), {{0, 20}, {10, 20}}, "locked");
    ExpectNear(Ends(open), {{0, 0}, {10, 0}}, "open");
    EXPECT_FALSE(CanUndo());
    Select({open});
    EXPECT_TRUE(IsEnabled(simple));
    EXPECT_TRUE(IsEnabled(tool));
}

TEST_F(Rotation, TheToolAsksForAnAngleAtOnceAndTurnsAboutTheSelectionsCentre) {
    const LONG id = AddLine({50, 100}, {150, 100});
    Select({id});
    auto tool = Activate<RotationElementCmd>();
    AnswerAngle("90");
    tool->OnClick();
    ExpectNear(Ends(id), {{100, 50}, {100, 150}}, "rotated");
}

struct DragCase {
    const char* name;
    XY from, to;
    Points ends;
};

class RotationDrag : public Rotation, public testing::WithParamInterface<DragCase> {};

TEST_P(RotationDrag, TurnsByTheAngleSweptAboutTheCentreAsOneStep) {
    const LONG id = AddLine({50, 100}, {150, 100});
    Select({id});
    StartTool();
    Drag(GetParam().from, GetParam().to);
    ExpectNear(Ends(id), GetParam().ends, GetParam().name);
    EXPECT_TRUE(UndoOnce());
    EXPECT_FALSE(CanUndo());
    ExpectNear(Ends(id), {{50, 100}, {150, 100}}, "undone");
}

// The angle is the end direction less the start direction, counted upwards from 0. From above (90)
// to right (0) is -90, that is 270, which brings the line's start from the left of the centre to
// above it.
INSTANTIATE_TEST_SUITE_P(
    QuarterTurns, RotationDrag,
    testing::Values(DragCase{"right to above: +90", {130, 100}, {100, 130}, {{100, 50}, {100, 150}}},
                    DragCase{"above to right: +270", {100, 130}, {130, 100}, {{100, 150}, {100, 50}}}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.index == 0 ? "Plus90" : "Plus270"; });

TEST_F(Rotation, DraggingTheMarkerMovesTheCentreWithoutTurningAndTheNextDragTurnsAboutIt) {
    const LONG id = AddLine({50, 100}, {150, 100});
    Select({id});
    StartTool();
    // The press falls on the centre marker, so the drag carries the marker and records no undo
    // step.
    Drag({100, 100}, {120, 100});
    ExpectNear(Ends(id), {{50, 100}, {150, 100}}, "centre moved");
    EXPECT_FALSE(CanUndo());
    Drag({160, 100}, {120, 140});
    // About (120, 100) the sweep is again 90 degrees. The start lies 70 to the left and goes 70
    // below, to (120, 30); the end goes from 30 right to 30 above.
    ExpectNear(Ends(id), {{120, 30}, {120, 130}}, "about the new centre");
}

TEST_F(Rotation, TheCursorShowsWhetherThePointerIsOverTheCentre) {
    Select({AddLine({50, 100}, {150, 100})});
    auto tool = StartTool();
    OLE_HANDLE overCentre = 0, elsewhere = 0;
    // One unit beside the centre still counts as over it.
    Move({101, 100});
    tool->get_Cursor(&overCentre);
    Move({140, 140});
    tool->get_Cursor(&elsewhere);
    EXPECT_NE(overCentre, 0);
    EXPECT_NE(elsewhere, 0);
    EXPECT_NE(overCentre, elsewhere);
}

TEST_F(Rotation, ArrowKeysTurnByADegreeOrAFineStepWithCtrlEachAStepAndSpaceAsksForAnAngle) {
    const LONG id = AddLine({50, 100}, {150, 100});
    Select({id});
    StartTool();
    Key(VK_UP);
    EXPECT_NEAR(Direction(id), 1.0, 1e-9);
    HoldControl(true);
    Key(VK_UP);
    // The Ctrl step is 0.05 degrees, added to the full degree before.
    EXPECT_NEAR(Direction(id), 1.05, 1e-9);
    HoldControl(false);
    Key(VK_DOWN);
    EXPECT_NEAR(Direction(id), 0.05, 1e-9);
    AnswerAngle("30");
    Key(VK_SPACE);
    EXPECT_NEAR(Direction(id), 30.05, 1e-9);
    // Two turns up, one down and the typed 30 make four steps, with nothing merged.
    for (int step = 0; step < 4; ++step) EXPECT_TRUE(UndoOnce());
    EXPECT_FALSE(CanUndo());
    ExpectNear(Ends(id), {{50, 100}, {150, 100}}, "undone");
}

TEST_F(Rotation, KeysAndDragsTurnNothingOnceTheSelectionsLayerIsLocked) {
    const LONG id = AddLine({50, 100}, {150, 100});
    Select({id});
    StartTool();
    // The layer is locked after the tool has started, so the lock has to be looked up at each
    // action and not just on activation.
    open_->put_Lock(VARIANT_TRUE);
    Key(VK_UP);
    Drag({130, 100}, {100, 130});
    AnswerAngle("30");
    Key(VK_SPACE);
    ExpectNear(Ends(id), {{50, 100}, {150, 100}}, "locked");
    EXPECT_FALSE(CanUndo());
}

}  // namespace
