/*
 * Tests the line tool, which in simple mode stores a segment after two points and otherwise
 * collects points until a right click, double click, Enter or C ends the line. Points come from
 * clicks, which may snap or be held to an axis by Ctrl, or from a position dialog opened with
 * Space, whose length, direction and mode are kept in the settings. Tests of that dialog queue its
 * answer before sending the key, as it runs modally inside it. The last two tests check the
 * direction arithmetic on its own.
 */
#include "commands/draw/shapes/NewCreateLineCmd.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "commands/machining/UxDbMachineEngrave.h"
#include "tests/commands/draw/DrawingToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class LineTool : public DrawingToolFixture {
protected:
    com::ComPtr<NewCreateLineCmd> ActivateLine(bool simple) {
        auto tool = Activate<NewCreateLineCmd>();
        // Set after activation and before the first click, as the mode decides whether the second
        // point already ends the line.
        tool->SetIsSimpleLine(simple ? VARIANT_TRUE : VARIANT_FALSE);
        return tool;
    }
    // The dialog of the next Space answers OK after `fill` has set its controls.
    static void AnswerDialog(std::function<void(CPointPositionDlg&)> fill) {
        ui::ModalScript::Instance().Answer(IDOK,
                                           [fill](QDialog& dialog) { fill(static_cast<CPointPositionDlg&>(dialog)); });
    }
    // Takes a plain QDialog because the modal script hands its callbacks one; the cast holds only
    // for the position dialog.
    static QLineEdit* Edit(QDialog& dialog, int number) {
        return qobject_cast<QLineEdit*>(static_cast<CPointPositionDlg&>(dialog).GetDlgItem(number));
    }
    static QRadioButton* Radio(QDialog& dialog, int number) {
        return qobject_cast<QRadioButton*>(static_cast<CPointPositionDlg&>(dialog).GetDlgItem(number));
    }
};

TEST_F(LineTool, SimpleLineOfTwoClicksIsASelectedSegmentOnTheCurrentLayerThatOneUndoRemoves) {
    ActivateLine(true);
    Click({0, 0});
    EXPECT_TRUE(Created().empty());
    Click({10, 0});
    const LONG id = OnlyCreated();
    EXPECT_EQ(KindOfGeometry(id), UxLine2dType);
    auto line = GeometryOf(id).As<IUxGeCurve2d>();
    EXPECT_EQ(PointsOf({kestrix::StartOf(line.Get()), kestrix::EndOf(line.Get())}), (Points{{0, 0}, {10, 0}}));
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    EXPECT_EQ(LayerOfObject(id), open_);
    EXPECT_FALSE(IsMachineEngrave(id));
    ASSERT_TRUE(CanUndo());
    EXPECT_EQ(undo_->Undo(), S_OK);
    EXPECT_FALSE(InDrawing(id));
    // Nothing is left to undo, so creating and selecting the line took a single record.
    EXPECT_FALSE(CanUndo());
}

TEST_F(LineTool, RightClickAfterTheFirstPointCreatesNothingInEitherMode) {
    for (bool simple : {true, false}) {
        auto tool = ActivateLine(simple);
        Click({0, 0});
        // The right click ends the line without adding its own position, so just one point exists
        // and nothing is stored.
        RightClick({10, 0});
        EXPECT_FALSE(tool->IsDrawing());
        EXPECT_TRUE(Created().empty()) << simple;
        EXPECT_FALSE(CanUndo());
    }
}

TEST_F(LineTool, PolylineFinishesByRightButtonDoubleClickEnterOrC) {
    struct Case {
        const char* how;
        Points clicks;
        UXGEOTYPE kind;
        // Left empty for the two-point cases, since the points are compared only when a polyline
        // is expected.
        Points result;
    };
    const Case cases[] = {
        {"right", {{0, 0}, {10, 0}, {10, 10}}, UxPolyline2dType, {{0, 0}, {10, 0}, {10, 10}}},
        {"double", {{0, 0}, {10, 0}, {10, 10}}, UxPolyline2dType, {{0, 0}, {10, 0}, {10, 10}}},
        {"enter", {{0, 0}, {10, 0}}, UxLine2dType, {}},
        {"c", {{0, 0}, {10, 0}}, UxLine2dType, {}},
        {"c", {{0, 0}, {10, 0}, {10, 10}}, UxPolyline2dType, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
    };
    for (const Case& c : cases) {
        Events().clear();
        auto tool = ActivateLine(false);
        for (const XY& p : c.clicks) Click(p);
        const std::string how = c.how;
        // Far from the other points on purpose: (50, 50) must not turn up in the result.
        if (how == "right") RightClick({50, 50});
        if (how == "double") DoubleClick(c.clicks.back());
        if (how == "enter") Key(VK_RETURN);
        if (how == "c") Key('C');
        EXPECT_FALSE(tool->IsDrawing()) << how;
        const LONG id = OnlyCreated();
        EXPECT_EQ(KindOfGeometry(id), c.kind) << how;
        if (c.kind == UxPolyline2dType) {
            EXPECT_EQ(PolylinePointsOf(id), c.result) << how;
        }
        EXPECT_EQ(Selected(), std::vector<LONG>{id}) << how;
    }
}

TEST_F(LineTool, KeysWithoutALineAndEscWithOneCreateNothing) {
    auto tool = ActivateLine(false);
    // X has no meaning to the tool and stands for any other key.
    for (int key : {int(VK_ESCAPE), int(VK_RETURN), int('C'), int('X')}) Key(key);
    RightClick({5, 5});
    DoubleClick({5, 5});
    Click({0, 0});
    Click({10, 0});
    Key(VK_ESCAPE);
    EXPECT_FALSE(tool->IsDrawing());
    // A double click as the very first action ends a line of one point.
    Click({30, 30});
    DoubleClick({30, 30});
    EXPECT_FALSE(tool->IsDrawing());
    EXPECT_TRUE(Created().empty());
}

TEST_F(LineTool, CtrlKeepsTheNextPointOnTheHorizontalOrVerticalTiesGoingVertical) {
    const struct {
        // Offsets from the start at (50, 50). The larger distance picks the axis: (10, 3) becomes
        // (10, 0), while the tie (5, 5) goes vertical and becomes (0, 5).
        XY to, result;
    } cases[] = {{{10, 3}, {10, 0}}, {{3, 10}, {0, 10}}, {{5, 5}, {0, 5}}, {{-8, -2}, {-8, 0}}};
    auto tool = ActivateLine(true);
    for (const auto& c : cases) {
        Events().clear();
        Click({50, 50});
        // Control is held for the second click alone, so the start point is placed freely.
        HoldControl(true);
        Click({50 + c.to.x, 50 + c.to.y});
        HoldControl(false);
        auto line = GeometryOf(OnlyCreated()).As<IUxGeCurve2d>();
        const ge::Point2d start = kestrix::StartOf(line.Get()), end = kestrix::EndOf(line.Get());
        // Exactly on the axis through the start; the other coordinate is the pointer's, as mapped.
        if (c.result.x == 0) {
            EXPECT_EQ(end.x, start.x);
            EXPECT_NEAR(end.y, 50 + c.result.y, 1e-9);
        } else {
            EXPECT_EQ(end.y, start.y);
            EXPECT_NEAR(end.x, 50 + c.result.x, 1e-9);
        }
    }
}

TEST_F(LineTool, PointsSnapToTheLinesOwnPointsButNeverTheLastOne) {
    auto tool = ActivateLine(false);
    Click({20, 20});
    // One committed point: nothing to snap to, not even the first.
    Move({21, 21});
    EXPECT_FALSE(tool->MarkerShown());
    Click({60, 20});
    // Within reach of (60, 20), but that is the last point; snapping to it would make a segment of
    // no length.
    Move({59, 21});
    EXPECT_FALSE(tool->MarkerShown());
    EXPECT_EQ(tool->CursorNumber(), kPolylineCursor);
    // Two units away from (20, 20) in x and y, which is inside the window, and that point is no
    // longer the last one.
    Move({22, 18});
    EXPECT_TRUE(tool->MarkerShown());
    EXPECT_EQ(tool->CursorNumber(), kSnapCursor);
    // The window is three pixels wide on each side, its edges left out.
    Move({23, 20});
    EXPECT_FALSE(tool->MarkerShown());
    // Snaps to (20, 20), and C then appends the first point once more, hence the two equal points
    // at the end of the result.
    Click({21, 22});
    Key('C');
    EXPECT_EQ(PolylinePointsOf(OnlyCreated()), (Points{{20, 20}, {60, 20}, {20, 20}, {20, 20}}));
}

TEST_F(LineTool, TheFirstPointSnapsToEntitiesOnly) {
    Add(Line({100, 100}, {150, 100}));
    ActivateLine(true);
    Click({101, 102});
    Click({149, 98});
    // The line added beforehand is also a created object, so the tool's own line is taken from the
    // end of the list.
    auto line = GeometryOf(Created().back()).As<IUxGeCurve2d>();
    EXPECT_EQ(PointsOf({kestrix::StartOf(line.Get()), kestrix::EndOf(line.Get())}), (Points{{100, 100}, {150, 100}}));
}

TEST_F(LineTool, TheEntityClassFollowsTheLowSixteenBitsOfSupportMachineEngrave) {
    const struct {
        const char* value;
        bool engrave;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"65536", false}, {"65537", true}, {"abc", false}};
    auto tool = ActivateLine(true);
    for (const auto& c : cases) {
        Events().clear();
        // Changed while the tool stays active, so the setting has to be read anew for each line.
        SetSetting("TechcisMode", "SupportMachineEngrave", c.value);
        Click({0, 0});
        Click({10, 0});
        EXPECT_EQ(IsMachineEngrave(OnlyCreated()), c.engrave) << c.value;
    }
}

TEST_F(LineTool, WithSupportMachineEngraveANewLineIsTheMachineEngraveEntity) {
    // The class id is freed first so that the real entity class can be registered under it,
    // whatever held it before.
    com::RevokeClass(CLSID_UxDbMachineEngrave);
    com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                              &com::CreateObject<kestrix::UxDbMachineEngrave>);
    SetSetting("TechcisMode", "SupportMachineEngrave", "1");
    ActivateLine(true);
    Click({0, 0});
    Click({10, 0});
    const LONG id = OnlyCreated();
    // The entity's own class id tells which class was created; the geometry check below then shows
    // that it holds an ordinary line as well.
    CLSID clsid{};
    ASSERT_EQ(Entity(id).As<IPersist>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_UxDbMachineEngrave);
    const auto line = GeometryOf(id).As<IUxGeCurve2d>();
    ASSERT_TRUE(line);
    EXPECT_EQ(PointsOf({kestrix::StartOf(line.Get()), kestrix::EndOf(line.Get())}), (Points{{0, 0}, {10, 0}}));
}

TEST_F(LineTool, ALockedCurrentLayerStillReceivesNewLines) {
    // The lock guards objects already on the layer from being moved, but does not keep the tool
    // from adding new ones.
    map_->put_CurrentLayer(locked_.Get());
    ActivateLine(true);
    Click({0, 0});
    Click({10, 0});
    EXPECT_EQ(LayerOfObject(OnlyCreated()), locked_);
}

TEST_F(LineTool, TheFirstDialogOfALineOffersAbsoluteCoordinatesAtThePointer) {
    ActivateLine(false);
    Move({12.0, 34.0});
    // Set inside the callback, so the test cannot pass when the dialog never opened.
    bool checked = false;
    AnswerDialog([&](CPointPositionDlg& dialog) {
        checked = true;
        EXPECT_EQ(dialog.windowTitle(), "Point Position");
        EXPECT_EQ(dialog.Mode(), 0);
        // Length and direction need a previous point, so that choice is disabled for the first
        // point of a line.
        EXPECT_FALSE(Radio(dialog, 1070)->isEnabled());
        EXPECT_TRUE(Radio(dialog, 1069)->isChecked());
        EXPECT_FALSE(Edit(dialog, 1073)->isEnabled());
        EXPECT_EQ(Edit(dialog, 1071)->text(), "12.00000");
        EXPECT_EQ(Edit(dialog, 1072)->text(), "34.00000");
        Edit(dialog, 1071)->setText("40");
        // Text that is no number counts as 0, which makes the first point (40, 0).
        Edit(dialog, 1072)->setText("not a number");
    });
    // A kept mode of 1 must not win here: the dialog still opens in mode 0, as the line has no
    // point yet.
    SetSetting("CreateLineCmd", "mode", "1");
    Key(VK_SPACE);
    EXPECT_TRUE(checked);
    Click({40, 40});
    Key(VK_RETURN);
    auto line = GeometryOf(OnlyCreated()).As<IUxGeCurve2d>();
    EXPECT_EQ(PointsOf({kestrix::StartOf(line.Get())}), (Points{{40, 0}}));
}

TEST_F(LineTool, LengthAndDirectionGoFromTheLastPointAndAreKept) {
    ActivateLine(true);
    Click({10, 10});
    AnswerDialog([](CPointPositionDlg& dialog) {
        // Switching to length and direction enables the length edit and disables the absolute x
        // edit.
        Radio(dialog, 1070)->click();
        EXPECT_TRUE(Edit(dialog, 1073)->isEnabled());
        EXPECT_FALSE(Edit(dialog, 1071)->isEnabled());
        Edit(dialog, 1073)->setText("5");
        Edit(dialog, 1074)->setText("45.7");
        // The up arrow sets 90 degrees and keeps the typed length.
        qobject_cast<QPushButton*>(dialog.GetDlgItem(1078))->click();
        EXPECT_EQ(Edit(dialog, 1074)->text(), "90");
        EXPECT_EQ(Edit(dialog, 1073)->text(), "5");
    });
    Key(VK_SPACE);
    auto line = GeometryOf(OnlyCreated()).As<IUxGeCurve2d>();
    // From (10, 10), length 5 at 90 degrees ends at (10, 10 + 5). The dialog's OK supplied the
    // second point, so the simple line is already finished.
    EXPECT_EQ(PointsOf({kestrix::EndOf(line.Get())}), (Points{{10, 15}}));
    EXPECT_EQ(Setting("CreateLineCmd", "mode"), "1");
    EXPECT_EQ(Setting("CreateLineCmd", "direct"), "90");
    EXPECT_EQ(Setting("CreateLineCmd", "length"), "5.000000");

    // A typed 45.7 is kept as 45, and the next dialog of a line in progress opens in mode 1 with it.
    Click({10, 10});
    // The length is left as the dialog filled it in from the settings, so 5 is carried on.
    AnswerDialog([](CPointPositionDlg& dialog) { Edit(dialog, 1074)->setText("45.7"); });
    Key(VK_SPACE);
    EXPECT_EQ(Setting("CreateLineCmd", "direct"), "45");
    Click({10, 10});
    AnswerDialog([](CPointPositionDlg& dialog) {
        EXPECT_EQ(dialog.Mode(), 1);
        EXPECT_EQ(Edit(dialog, 1074)->text(), "45");
        EXPECT_EQ(Edit(dialog, 1073)->text(), "5");
    });
    Key(VK_SPACE);
}

TEST_F(LineTool, ACancelledDialogChangesNothing) {
    auto tool = ActivateLine(false);
    SetSetting("CreateLineCmd", "length", "7");
    ui::ModalScript::Instance().Answer(IDCANCEL, [](QDialog& dialog) { Edit(dialog, 1073)->setText("9"); });
    Key(VK_SPACE);
    EXPECT_FALSE(tool->IsDrawing());
    EXPECT_EQ(Setting("CreateLineCmd", "length"), "7");
    // One prompt was asked, so the unchanged state is due to Cancel and not to a dialog that
    // failed to open.
    EXPECT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
}

// Directions are in degrees, counted from the positive x axis towards positive y, and may lie
// outside one turn: 450 is 360 + 90 and gives the same point as 90.
TEST(PointAtDirection, AxisDirectionsAreExactAndOthersUseSineAndCosine) {
    const struct {
        double direction;
        ge::Point2d expected;
    } cases[] = {
        {90, {10, 15}},
        {-90, {10, 5}},
        {0, {15, 10}},
        {180, {5, 10}},
        {-180, {5, 10}},
        {450, {10, 15}},
        {30, {10 + 5 * std::cos(30 * M_PI / 180), 10 + 5 * std::sin(30 * M_PI / 180)}},
    };
    for (const auto& c : cases) {
        const ge::Point2d p = PointAtDirection({10, 10}, 5, c.direction);
        EXPECT_EQ(p.x, c.expected.x) << c.direction;
        EXPECT_EQ(p.y, c.expected.y) << c.direction;
    }
}

// The small step repairs values just short of a whole number: 44.99999999999 becomes 45, while
// 45.7 is still cut to 45. Values beyond the int16_t range stop at its limits, 32767 and -32768,
// and NaN gives 0.
TEST(StoredDirection, TruncatesTowardZeroAfterAStepAwayFromIt) {
    const struct {
        double direction;
        int16_t stored;
    } cases[] = {{45.7, 45}, {-45.7, -45}, {44.99999999999, 45}, {-44.99999999999, -45},
                 {0, 0},     {1e9, 32767}, {-1e9, -32768},       {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(StoredDirection(c.direction), c.stored) << c.direction;
}

}  // namespace
