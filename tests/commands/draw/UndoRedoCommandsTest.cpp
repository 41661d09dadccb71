/*
 * Checks the undo, redo and refresh commands against a real undo stack. A counting tool is made
 * the current tool, so each test can see whether a click deactivated it. Rectangles are added
 * through the fixture's recording helper, which gives the stack its steps.
 */
#include "commands/draw/UndoRedoCommands.h"

#include <gtest/gtest.h>

#include "tests/commands/draw/ViewCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// A current tool that counts how often it is deactivated.
class CountingTool : public com::Object<com::NoModule, ITool> {
public:
    int deactivations = 0;

    HRESULT get_Cursor(OLE_HANDLE* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT OnMouseDown(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnMouseMove(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnMouseUp(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnDblClick() override { return S_OK; }
    HRESULT OnKeyDown(LONG, LONG) override { return S_OK; }
    HRESULT OnKeyUp(LONG, LONG) override { return S_OK; }
    HRESULT Refresh(OLE_HANDLE) override { return S_OK; }
    HRESULT Deactivate(VARIANT_BOOL*) override {
        ++deactivations;
        return S_OK;
    }
};

class UndoRedo : public ViewCommandFixture {
protected:
    // The base class goes first, because the commands and the tool are attached to the application
    // it sets up.
    void SetUp() override {
        ViewCommandFixture::SetUp();
        undoCmd_->OnCreate(app_.Get());
        redoCmd_->OnCreate(app_.Get());
        manager_->put_CurrentTool(counting_->DefaultInterface());
    }

    com::ComPtr<UndoCmd> undoCmd_ = com::MakeObject<UndoCmd>();
    com::ComPtr<RedoCmd> redoCmd_ = com::MakeObject<RedoCmd>();
    com::ComPtr<CountingTool> counting_ = com::MakeObject<CountingTool>();
};

TEST_F(UndoRedo, WithAnEmptyStackBothAreDisabledButAClickStillDeactivatesTheToolAndKeepsIt) {
    EXPECT_FALSE(Enabled(undoCmd_.Get()));
    EXPECT_FALSE(Enabled(redoCmd_.Get()));
    // The click is made although the command is disabled: the tool is deactivated before or
    // regardless of whether there is a step to take.
    EXPECT_EQ(undoCmd_->OnClick(), S_OK);
    EXPECT_EQ(redoCmd_->OnClick(), S_OK);
    EXPECT_EQ(counting_->deactivations, 2);
    com::ComPtr<ITool> current;
    manager_->get_CurrentTool(current.Put());
    EXPECT_EQ(current.Get(), counting_->DefaultInterface());
}

TEST_F(UndoRedo, UndoUndoRedoLeavesOneStepTakenBackAndANewStepDropsIt) {
    const LONG first = AddRectangle({10, 10}, {20, 20});
    const LONG second = AddRectangle({30, 30}, {40, 40});
    EXPECT_TRUE(Enabled(undoCmd_.Get()));
    EXPECT_FALSE(Enabled(redoCmd_.Get()));

    // Takes back the second rectangle, then the first, and the redo returns the first. One step
    // remains on each side, so both commands are enabled.
    undoCmd_->OnClick();
    undoCmd_->OnClick();
    redoCmd_->OnClick();
    EXPECT_TRUE(InDrawing(first));
    EXPECT_FALSE(InDrawing(second));
    EXPECT_TRUE(Enabled(undoCmd_.Get()));
    EXPECT_TRUE(Enabled(redoCmd_.Get()));
    EXPECT_EQ(counting_->deactivations, 3);

    // A new recorded step discards what could still be redone, here the second rectangle.
    AddRectangle({50, 50}, {60, 60});
    EXPECT_FALSE(Enabled(redoCmd_.Get()));
}

TEST_F(UndoRedo, RefreshIsAlwaysEnabledAndAnswersNoBitmap) {
    auto refresh = Run<RefreshViewCmd>();
    EXPECT_TRUE(Enabled(refresh.Get()));
    // A value other than zero shows that the command really writes the empty handle.
    OLE_HANDLE bitmap = 7;
    EXPECT_EQ(refresh->get_Bitmap(&bitmap), S_OK);
    EXPECT_EQ(bitmap, 0);
    // Refreshing, unlike undo and redo, leaves the current tool undisturbed.
    EXPECT_EQ(counting_->deactivations, 0);
}

}  // namespace
