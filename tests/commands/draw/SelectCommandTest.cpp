/*
 * Exercises the selection tool from picking to editing: clicks and boxes choose objects, drags
 * move or resize them, and keys nudge, delete or open the options window. Many tests follow the
 * same path, in which objects are added, selected, sent mouse and key events, and then compared by
 * bounding box, selection and undo state. Key events set flags that a later drag reads, so the
 * order of keys and presses matters. Locked layers are tried against every one of these ways of
 * editing, and the last test builds the commands through their class ids.
 */
#include "commands/draw/select/SelectCommand.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QLineEdit>
#include <cmath>
#include <numbers>
#include <string>

#include "commands/base/library/LibrarySettings.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/StockCursors.h"
#include "tests/commands/draw/SelectToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

using SelectTool = SelectToolFixture<SelectCommand>;

Box Shifted(Box box, double dx, double dy) { return {box.xMin + dx, box.xMax + dx, box.yMin + dy, box.yMax + dy}; }

void ExpectNear(const Box& actual, const Box& expected) {
    constexpr double kTolerance = 1e-9;
    EXPECT_NEAR(actual.xMin, expected.xMin, kTolerance);
    EXPECT_NEAR(actual.xMax, expected.xMax, kTolerance);
    EXPECT_NEAR(actual.yMin, expected.yMin, kTolerance);
    EXPECT_NEAR(actual.yMax, expected.yMax, kTolerance);
}

// ---- Selecting

TEST_F(SelectTool, PlainClicksStepThroughStackedObjectsAndEmptySpaceClears) {
    const LONG stack[] = {Add(Diamond()), Add(Diamond()), Add(Diamond())};
    // The three shapes coincide, so the same spot hits them all. The fourth click comes back to
    // the first object.
    for (LONG id : {stack[0], stack[1], stack[2], stack[0]}) {
        ClickAt(kOnDiamondEdge);
        EXPECT_EQ(Selected(), std::vector<LONG>{id});
        EXPECT_EQ(tool_->Drag(), SelectCommand::kIdle);
    }
    ClickAt({10, 190});
    EXPECT_TRUE(Selected().empty());
    // Changing the selection is not an edit and leaves nothing to undo.
    EXPECT_FALSE(CanUndo());
}

TEST_F(SelectTool, SelectModeOneTakesOnlyWhatTheBoxEncloses) {
    const LONG inside = Add(Rectangle({20, 20}, {40, 40}));
    Add(Rectangle({50, 20}, {90, 40}));
    short mode = -1;
    // A value out of range is answered with S_OK but changes nothing, so callers can't tell from
    // the result.
    EXPECT_EQ(tool_->put_SelectMode(5), S_OK);
    EXPECT_EQ(tool_->get_SelectMode(&mode), S_OK);
    EXPECT_EQ(mode, 0) << "5 is ignored";
    // The box ends at x 70, inside the second rectangle, which runs from 50 to 90. Mode 0 takes
    // both; mode 1 takes only the first, which lies wholly inside.
    PickAt({10, 10}, {70, 50});
    EXPECT_EQ(Selected().size(), 2u);
    tool_->put_SelectMode(1);
    PickAt({10, 10}, {70, 50});
    EXPECT_EQ(Selected(), std::vector<LONG>{inside});
}

TEST_F(SelectTool, XPicksTheChainReadingItsLinkToleranceFromTheSettings) {
    const LONG first = Add(Line({20, 20}, {60, 20}));
    // Its start is 0.01 away from the end of the first line, a gap that the default tolerance
    // bridges.
    const LONG second = Add(Line({60.01, 20}, {60, 60}));
    Add(Line({100, 100}, {120, 100}));
    // X is never let go, so it also counts for the second pick below.
    ui::KeyStateTracker::Instance().Press(kKeyX);
    Press({40, 20});
    Release({40, 20});
    EXPECT_EQ(Selected(), (std::vector<LONG>{first, second}));

    selection_->Clear();
    // The tool picks up the new value without being restarted, so the tolerance is read at the
    // pick.
    LibrarySettings().WriteProfileString("SelectCommand", "LinkTol", "none");
    Press({40, 20});
    Release({40, 20});
    EXPECT_EQ(Selected(), std::vector<LONG>{first}) << "no number links nothing";
}

TEST_F(SelectTool, CtrlAAndEscSelectEverythingSelectableAndClear) {
    const LONG shown = Add(Line({20, 20}, {40, 20}));
    // An object on the hidden layer is still taken by Ctrl+A; only the unselectable layer is left
    // out.
    const LONG hidden = Add(Line({20, 30}, {40, 30}), hidden_.Get());
    Add(Line({20, 40}, {40, 40}), unselectable_.Get());
    Key(kKeyA);
    EXPECT_TRUE(Selected().empty()) << "A without Ctrl";
    Hold(VK_CONTROL);
    Key(kKeyA);
    Let(VK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<LONG>{shown, hidden}));
    Key(VK_ESCAPE);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectTool, ARightPressChangesNothing) {
    const LONG id = Add(Diamond());
    Send(WM_RBUTTONDOWN, MK_RBUTTON, At(kOnDiamondEdge));
    Send(WM_RBUTTONUP, 0, At(kOnDiamondEdge));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(InDrawing(id));
}

// A probe that counts the property pages it was asked to show.
class PropertyProbe : public ProbeEntity {
public:
    int shown = 0;
    HRESULT ShowProperty(IZvApplication*) override {
        ++shown;
        return S_OK;
    }
};

TEST_F(SelectTool, ADoubleClickShowsThePropertiesOfASingleSelectedObjectOnly) {
    LONG a = -1, b = -1;
    const auto probeA = AddProbe<PropertyProbe>(Line({20, 20}, {40, 20}), open_.Get(), &a);
    const auto probeB = AddProbe<PropertyProbe>(Line({20, 40}, {40, 40}), open_.Get(), &b);
    Select({a, b});
    // With two objects selected the double click shows nothing, not even for the one under the
    // pointer.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, At({30, 20}));
    Select({b});
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, At({30, 40}));
    EXPECT_EQ(probeA->shown, 0);
    EXPECT_EQ(probeB->shown, 1);
}

TEST_F(SelectTool, ShowsItsArrowAwayFromTheFrameAndTheCoresCursorsOnIt) {
    // The cursor depends on where the pointer was last seen, so it is asked for again after each
    // move.
    const auto cursor = [&] {
        OLE_HANDLE handle = 0;
        EXPECT_EQ(tool_->get_Cursor(&handle), S_OK);
        return static_cast<HCURSOR>(handle);
    };
    const QCursor* arrow = ui::ToCursor(cursor());
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->hotSpot(), QPoint(1, 6));
    EXPECT_EQ(arrow->pixmap().size(), QSize(32, 32));

    Select({Add(Rectangle({50, 50}, {150, 150}))});
    Send(WM_MOUSEMOVE, 0, At({100, 100}));
    EXPECT_EQ(cursor(), IDC_SIZEALL);
    // (45, 155) is the upper left handle, 5 units outside the frame, because y grows upwards in
    // the drawing.
    Send(WM_MOUSEMOVE, 0, At({45, 155}));
    EXPECT_EQ(cursor(), IDC_SIZENWSE);
    Send(WM_MOUSEMOVE, 0, At({10, 10}));
    EXPECT_EQ(ui::ToCursor(cursor()), arrow);
}

// ---- Dragging

struct MoveCase {
    const char* name;
    std::vector<LONG> keys;  // pressed, in order, before the drag
    XY moved;
};

class MoveDrag : public SelectTool, public testing::WithParamInterface<MoveCase> {};

TEST_P(MoveDrag, FollowsTheKeyEventsFlags) {
    const LONG id = Add(Rectangle({50, 50}, {150, 150}));
    const Box before = BoxOf(id);
    Select({id});
    // The keys are not let go, so the drag starts with the flags that the last key event left.
    for (LONG key : GetParam().keys) KeyDown(key);
    DragSelection({100, 100}, {120, 130});
    EXPECT_EQ(BoxOf(id), Shifted(before, GetParam().moved.x, GetParam().moved.y));
    EXPECT_EQ(tool_->Drag(), SelectCommand::kIdle);
    // The move is one step, and a single undo brings back the exact box.
    undo_->Undo();
    EXPECT_EQ(BoxOf(id), before);
}

// The pointer travels (20, 30) in every case; Shift keeps only the y part and Ctrl only the x
// part. Each key press replaces the flags instead of adding to them, so after Ctrl and then Shift
// only Shift counts, and Q leaves neither.
const MoveCase kMoves[] = {
    {"Free", {}, {20, 30}},
    {"ShiftMovesVertically", {VK_SHIFT}, {0, 30}},
    {"CtrlMovesHorizontally", {VK_CONTROL}, {20, 0}},
    {"TheLastOfShiftAndCtrlCounts", {VK_CONTROL, VK_SHIFT}, {0, 30}},
    {"AnotherKeyClearsTheFlags", {VK_SHIFT, 'Q'}, {20, 30}},
};

INSTANTIATE_TEST_SUITE_P(SelectCommand, MoveDrag, testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectTool, APressThatMissesTheSelectionLeavesFlagsThatNoDragObeys) {
    const LONG id = Add(Rectangle({50, 50}, {150, 150}));
    Hold(VK_SHIFT);
    EXPECT_EQ(tool_->Flags().shift, 1);
    // Nothing is selected yet, so this press misses the selection. It picks the rectangle and
    // turns the shift flag into a value that is neither 0 nor 1.
    ClickAt({100, 50});
    ASSERT_EQ(Selected(), std::vector<LONG>{id});
    EXPECT_NE(tool_->Flags().shift, 0);
    EXPECT_NE(tool_->Flags().shift, 1);
    const Box before = BoxOf(id);
    // A drag obeys the flag only when it is exactly 1, so this one moves freely by (20, 30).
    // Testing the flag for non-zero instead would hold x still.
    DragSelection({100, 100}, {120, 130});
    EXPECT_EQ(BoxOf(id), Shifted(before, 20, 30)) << "Shift held, but no key event since";
}

TEST_F(SelectTool, AMoveReleasedWithThePlusKeyHeldSelectsCopiesThatOneUndoRemoves) {
    const LONG a = Add(Rectangle({50, 50}, {90, 90}));
    const LONG b = Add(Rectangle({100, 100}, {150, 150}));
    Select({a, b});
    KeyDown(kKeyPlus);
    DragSelection({100, 100}, {110, 95});
    // Let go only after the mouse button, since the key has to be down when the drag ends.
    KeyUp(kKeyPlus);

    const std::vector<LONG> copies = Selected();
    ASSERT_EQ(copies.size(), 2u);
    // The copies come in the order of their originals, each shifted by the drag's (10, -5).
    ExpectNear(BoxOf(copies[0]), Shifted(BoxOf(a), 10, -5));
    ExpectNear(BoxOf(copies[1]), Shifted(BoxOf(b), 10, -5));
    EXPECT_EQ(BoxOf(a), (Box{50, 90, 50, 90})) << "the originals stay";
    // The copies are appended behind the originals in the drawing order.
    EXPECT_EQ(DrawingOrder(system_.Get()), (IdList{a, b, copies[0], copies[1]}));
    EXPECT_EQ(Events().back(), (MapEvent{ChangeType_NewGeo, copies, true}));

    undo_->Undo();
    EXPECT_FALSE(InDrawing(copies[0]));
    EXPECT_FALSE(InDrawing(copies[1]));
    EXPECT_TRUE(InDrawing(a) && InDrawing(b));
    EXPECT_FALSE(CanUndo());
}

struct ResizeCase {
    const char* name;
    // Comes from the tool's own property, while the field below stands for a key held during the
    // drag.
    bool keepScale;
    bool ctrl;
    XY handle;
    UxResizeRectConstraints constraint;
};

// The frame of (50, 50)-(150, 150) has its handles 5 units (the hit tolerance) outside it.
constexpr XY kCorner{45, 155};
constexpr XY kSide{100, 155};

// A corner keeps the aspect with either Ctrl or the property. A side ignores the property, but
// Ctrl makes it pull the opposite side as well.
const ResizeCase kResizes[] = {
    {"CornerWithCtrlKeepsTheAspect", false, true, kCorner, UxEnvelopeConstraintsAspect},
    {"SideWithCtrlPullsBothSides", false, true, kSide, UxEnvelopeConstraintsOppose},
    {"CornerAlone", false, false, kCorner, UxEnvelopeConstraintsNone},
    {"SideAlone", false, false, kSide, UxEnvelopeConstraintsNone},
    {"CornerWithKeepScale", true, false, kCorner, UxEnvelopeConstraintsAspect},
    {"SideWithKeepScale", true, false, kSide, UxEnvelopeConstraintsNone},
};

class ResizeDrag : public SelectTool, public testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeDrag, RunsWithTheConstraintOfItsHandleAndKeys) {
    const ResizeCase& c = GetParam();
    const LONG id = Add(Rectangle({50, 50}, {150, 150}));
    Select({id});
    tool_->put_bKeepScale(c.keepScale ? VARIANT_TRUE : VARIANT_FALSE);
    if (c.ctrl) KeyDown(VK_CONTROL);
    Press(c.handle);
    ASSERT_EQ(tool_->Drag(), SelectCommand::kResizing);
    // Pulls 20 to the left but 10 up, an uneven pull that changes the box under each of the
    // constraints.
    MoveTo({c.handle.x - 20, c.handle.y + 10});
    // Starts at a constraint that no case expects, so a getter that wrote nothing would be
    // noticed.
    UxResizeRectConstraints constraint = UxEnvelopeConstraintsSquareAndCenter;
    tool_->ResizeFeedback()->get_ResizeContraints(&constraint);
    EXPECT_EQ(constraint, c.constraint);
    // The constraint is read before this release, while the drag is still running.
    Release({c.handle.x - 20, c.handle.y + 10});
    EXPECT_NE(BoxOf(id), (Box{50, 150, 50, 150}));
    EXPECT_TRUE(CanUndo());
}

INSTANTIATE_TEST_SUITE_P(SelectCommand, ResizeDrag, testing::ValuesIn(kResizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectTool, AHandleOfASelectionWithACircleAsksText137AndChangesNothing) {
    // The circle reaches from 60 to 140 and the square from 120 to 150, so the frame runs from 60
    // to 150. Its upper left handle is at (55, 155) and its centre at (105, 105).
    const LONG circle = Add(Arc({100, 100}, 40, 0, 2 * std::numbers::pi));
    const LONG square = Add(Rectangle({120, 120}, {150, 150}));
    Select({circle, square});
    // Queued before the press, because the message is modal and has to be answered while the
    // events are being handled.
    ui::ModalScript::Instance().Answer(IDOK);
    Press({55, 155});
    Release({75, 175});
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text, "Can't scale Circle!");
    EXPECT_EQ(Asked()[0].caption, "Message");
    EXPECT_EQ(Asked()[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(BoxOf(square), (Box{120, 150, 120, 150}));
    EXPECT_FALSE(CanUndo());

    DragSelection({105, 105}, {115, 105});
    EXPECT_EQ(BoxOf(square), (Box{130, 160, 120, 150})) << "its centre still moves it";
}

// ---- Keys

TEST_F(SelectTool, UpThenCtrlUpMoveByExactly1025AndUndoStepByStep) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    const Box before = BoxOf(id);
    Select({id});
    Key(VK_UP);
    Hold(VK_CONTROL);
    Key(VK_UP);
    Let(VK_CONTROL);
    // The plain arrow moves by 1 and the one with Ctrl by 0.025. Each is its own undo step, so the
    // first undo takes back only the 0.025.
    ExpectNear(BoxOf(id), Shifted(before, 0, 1.025));
    undo_->Undo();
    ExpectNear(BoxOf(id), Shifted(before, 0, 1.0));
    undo_->Undo();
    ExpectNear(BoxOf(id), before);
}

TEST_F(SelectTool, EachArrowNudgesItsWay) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    Select({id});
    const std::pair<LONG, XY> arrows[] = {{VK_DOWN, {0, -1}}, {VK_LEFT, {-1, 0}}, {VK_RIGHT, {1, 0}}};
    for (const auto& [key, step] : arrows) {
        // Read afresh in each round, since the nudges add up on the same object.
        const Box before = BoxOf(id);
        Key(key);
        EXPECT_EQ(BoxOf(id), Shifted(before, step.x, step.y)) << key;
    }
}

TEST_F(SelectTool, KeysWithNothingSelectedRecordNothing) {
    Add(Rectangle({10, 20}, {30, 60}));
    // An object exists but is not selected, so none of these keys may open an undo step, not even
    // an empty one.
    for (LONG key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_DELETE}) Key(key);
    EXPECT_FALSE(CanUndo());
}

TEST_F(SelectTool, DeletePassesOverLockedAndUndeletableObjects) {
    const auto keeper = AddLayer(50);
    keeper->put_CanDelete(VARIANT_FALSE);
    const LONG gone = Add(Rectangle({10, 20}, {30, 60}));
    const LONG kept = Add(Rectangle({40, 20}, {60, 60}), keeper.Get());
    const LONG locked = Add(Rectangle({70, 20}, {90, 60}), locked_.Get());
    // Only the first object goes, but the selection is emptied of all three, including the two
    // that stay in the drawing.
    Select({gone, kept, locked});
    Key(VK_DELETE);
    EXPECT_FALSE(InDrawing(gone));
    EXPECT_TRUE(InDrawing(kept) && InDrawing(locked));
    EXPECT_TRUE(Selected().empty());
    // The event names just the object that was removed.
    EXPECT_EQ(Events().back(), (MapEvent{ChangeType_DeleteGeo, {gone}, true}));
    undo_->Undo();
    EXPECT_TRUE(InDrawing(gone));
}

TEST_F(SelectTool, DeletingOnlyUndeletableObjectsRecordsAnEmptyDeletion) {
    const auto keeper = AddLayer(50);
    keeper->put_CanDelete(VARIANT_FALSE);
    const LONG kept = Add(Rectangle({40, 20}, {60, 60}), keeper.Get());
    Select({kept});
    Key(VK_DELETE);
    EXPECT_TRUE(InDrawing(kept));
    EXPECT_TRUE(Selected().empty());
    // The deletion is recorded although it removed nothing, so the next undo has no visible
    // effect. Objects on a locked layer behave differently: there nothing is recorded and the
    // selection stays.
    EXPECT_TRUE(CanUndo());
}

TEST_F(SelectTool, DeletingTheLastFeatureObjectResetsTheArrayOutput) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    // Sets an output of 3 rows by 2 columns, which falls back to 1 by 1 once the drawing has lost
    // its last object.
    map_->put_ArrayRow(3);
    map_->put_Arraycolumn(2);
    Select({id});
    Key(VK_DELETE);
    LONG rows = 0, columns = 0;
    map_->get_ArrayRow(&rows);
    map_->get_Arraycolumn(&columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 1);
}

// ---- Locked layers

TEST_F(SelectTool, NoPathMovesResizesOrDeletesALockedObject) {
    const LONG id = Add(Rectangle({50, 50}, {150, 150}), locked_.Get());
    const Box before = BoxOf(id);
    Select({id});
    // The ways of editing are tried one after another without resetting anything, so the checks at
    // the end cover them together.
    DragSelection({100, 100}, {120, 130});
    EXPECT_EQ(tool_->Drag(), SelectCommand::kIdle);
    Key(VK_UP);
    Hold(VK_CONTROL);
    Key(VK_UP);
    Let(VK_CONTROL);
    Key(VK_DELETE);
    // Space opens the options window, whose values would change the object once applied.
    Key(VK_SPACE);
    CMoveDataOptionsDlg* window = tool_->OptionsWindow();
    ASSERT_NE(window, nullptr);
    // A position of 0 would move the object and the 4 would make it an array, so both kinds of
    // change are attempted with one click on Apply.
    qobject_cast<QLineEdit*>(window->GetDlgItem(CMoveDataOptionsDlg::kPositionX))->setText("0");
    qobject_cast<QLineEdit*>(window->GetDlgItem(CMoveDataOptionsDlg::kArrayBoxes[1]))->setText("4");
    qobject_cast<QAbstractButton*>(window->GetDlgItem(CMoveDataOptionsDlg::kApplyButton))->click();

    EXPECT_EQ(BoxOf(id), before);
    EXPECT_TRUE(InDrawing(id));
    // The selection survives the delete key here, as nothing was deleted.
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    // Starts at true, so the false below must come from the object.
    VARIANT_BOOL isArray = VARIANT_TRUE;
    Entity(id)->get_IsArray(&isArray);
    EXPECT_EQ(isArray, VARIANT_FALSE);
    EXPECT_FALSE(CanUndo());
    // The refusal is silent: no message is shown and no map event is sent.
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(Events().empty());
}

// ---- The library

TEST(SelectCommandClass, IsBuiltIntoTheLibraryWithItsNameAndWithoutIDispatch) {
    // This test has no fixture to set up Qt, and the tool's cursor is built from a pixmap, which
    // needs an application object.
    EnsureQtApplication();
    // Both classes answer with the same name and category, so these can't be used to tell them
    // apart.
    for (const CLSID* clsid : {&CLSID_SelectCommand, &CLSID_SelectNoMoveCommand}) {
        com::ComPtr<ICommand> command;
        ASSERT_EQ(com::CreateInstance(*clsid, &command), S_OK);
        com::Bstr name, category;
        command->get_Name(name.Out());
        command->get_Category(category.Out());
        EXPECT_EQ(name.Utf8(), "select");
        EXPECT_EQ(category.Utf8(), "graphics operate");
        // The conversion asks the object for the interface and yields null when it is not
        // supported, so a late-bound caller can't use the command.
        EXPECT_FALSE(command.As<IDispatch>());
        EXPECT_TRUE(command.As<ITool>());
    }
}

}  // namespace
