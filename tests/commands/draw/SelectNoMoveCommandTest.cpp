/*
 * Drives a selection tool with window messages and checks which objects become selected, that a
 * drag and the arrow, Delete and Space keys leave the drawing and the undo stack alone, and what
 * the tool's properties report. Each test adds its own objects, then sends clicks, drags or keys.
 * A key sent down stays down for the tool until its key-up is sent, so the order of key and click
 * calls decides the result.
 */
#include "commands/draw/select/SelectNoMoveCommand.h"

#include <gtest/gtest.h>

#include <QCursor>

#include "platform/ui/Cursor.h"

#include "tests/commands/draw/SelectToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

using SelectNoMove = SelectToolFixture<SelectNoMoveCommand>;

TEST_F(SelectNoMove, ACtrlClickSelectsTheWholeStackAndAPlainClickOneObject) {
    const LONG stack[] = {Add(Diamond()), Add(Diamond()), Add(Diamond())};
    KeyDown(VK_CONTROL);
    ClickAt(kOnDiamondEdge);
    EXPECT_EQ(Selected(), (std::vector<LONG>{stack[0], stack[1], stack[2]}));
    KeyUp(VK_CONTROL);
    ClickAt(kOnDiamondEdge);
    EXPECT_EQ(Selected().size(), 1u);
}

TEST_F(SelectNoMove, ClicksReadTheKeyEventsNotTheKeyboard) {
    const LONG stack[] = {Add(Diamond()), Add(Diamond())};
    ClickAt(kOnDiamondEdge);
    // Sets only the tracker and sends no message, so the next click still counts as plain. KeyDown
    // below does the opposite.
    ui::KeyStateTracker::Instance().Press(VK_SHIFT);
    ClickAt(kOnDiamondEdge);
    EXPECT_EQ(Selected(), std::vector<LONG>{stack[1]}) << "a plain click steps on";
    KeyDown(VK_SHIFT);
    ClickAt(kOnDiamondEdge);
    EXPECT_EQ(Selected(), std::vector<LONG>{stack[0]}) << "Shift toggles both";
}

TEST_F(SelectNoMove, DraggingOnASelectedObjectDrawsABoxAndNeverMovesIt) {
    const LONG big = Add(Rectangle({50, 50}, {150, 150}));
    const LONG small = Add(Rectangle({170, 170}, {190, 190}));
    Select({big});
    PickAt({100, 50}, {180, 180});
    EXPECT_EQ(Selected(), (std::vector<LONG>{big, small}));
    // The box spans x 95 to 100 and y 60 to 100, crosses none of the outline at 50 and 150, and so
    // clears the selection.
    PickAt({100, 100}, {95, 60});
    EXPECT_TRUE(Selected().empty()) << "a box inside the object touches nothing";
    EXPECT_EQ(BoxOf(big), (Box{50, 150, 50, 150}));
    EXPECT_FALSE(CanUndo());
}

TEST_F(SelectNoMove, OnlyCtrlAAndEscActAmongTheKeys) {
    const LONG id = Add(Rectangle({50, 50}, {150, 150}));
    Select({id});
    for (LONG key : {VK_UP, VK_LEFT, VK_DELETE, VK_SPACE}) Key(key);
    EXPECT_EQ(BoxOf(id), (Box{50, 150, 50, 150}));
    EXPECT_TRUE(InDrawing(id));
    EXPECT_FALSE(CanUndo());
    Key(VK_ESCAPE);
    EXPECT_TRUE(Selected().empty());
    Hold(VK_CONTROL);
    Key(kKeyA);
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
}

TEST_F(SelectNoMove, KeepsItsPropertiesAndShowsItsArrow) {
    VARIANT_BOOL keepScale = VARIANT_FALSE;
    LONG snap = 0;
    EXPECT_EQ(tool_->get_bKeepScale(&keepScale), S_OK);
    EXPECT_EQ(keepScale, VARIANT_TRUE);
    EXPECT_EQ(tool_->get_SnapTol(&snap), S_OK);
    EXPECT_EQ(snap, 5);
    EXPECT_EQ(tool_->get_RefreshAll(nullptr), E_POINTER);
    Select({Add(Rectangle({50, 50}, {150, 150}))});
    // No button is down and the point is the rectangle's centre.
    Send(WM_MOUSEMOVE, 0, At({100, 100}));
    OLE_HANDLE cursor = 0;
    tool_->get_Cursor(&cursor);
    ASSERT_NE(ui::ToCursor(cursor), nullptr);
    EXPECT_EQ(ui::ToCursor(cursor)->hotSpot(), QPoint(1, 6)) << "no handle cursors";
}

}  // namespace
