#pragma once
// The view, undo and table commands' tests: the drawing tools' drawing with a 600 × 400 work table
// at (0, 0), the window the view shows, and one-shot commands run on the application.
#include <QCursor>

#include "commands/base/CommandHelpers.h"
#include "core/interfaces/BackGroundInterface.h"
#include "platform/ui/Cursor.h"
#include "tests/commands/draw/DrawingToolFixture.h"

namespace kestrix_test {

class ViewCommandFixture : public DrawingToolFixture {
protected:
    void SetUp() override {
        DrawingToolFixture::SetUp();
        background_ = SetUpWorkTable();
    }

    void TearDown() override {
        background_ = nullptr;
        DrawingToolFixture::TearDown();
    }

    // Makes the command on the application and runs its OnClick.
    template <class Command>
    com::ComPtr<Command> Run() {
        auto command = com::MakeObject<Command>();
        EXPECT_EQ(command->OnCreate(app_.Get()), S_OK);
        EXPECT_EQ(command->OnClick(), S_OK);
        return command;
    }

    template <class Command>
    static bool Enabled(Command* command) {
        VARIANT_BOOL enabled = VARIANT_FALSE;
        EXPECT_EQ(command->get_Enabled(&enabled), S_OK);
        return enabled != VARIANT_FALSE;
    }

    Box Visible() {
        Box b{};
        transformation_->GetVisibleBounds(&b.xMin, &b.xMax, &b.yMin, &b.yMax);
        return b;
    }
    Box Fitted() {
        Box b{};
        transformation_->GetFittedBounds(&b.xMin, &b.xMax, &b.yMin, &b.yMax);
        return b;
    }

    XY TableOrigin() {
        XY origin{NAN, NAN};
        background_->GetOrignPosition(&origin.x, &origin.y);
        return origin;
    }

    // A rectangle on the open feature layer, recorded as an editing command records it.
    LONG AddRectangle(XY low, XY high, IUxLayer* layer = nullptr) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(Polyline({low, {high.x, low.y}, high, {low.x, high.y}, low}).Get());
        entity->put_Layer(layer ? layer : open_.Get());
        return kestrix::CreateObjectWithUndo(app_.Get(), entity.Get());
    }

    // The hot spot of the tool's cursor.
    static QPoint HotSpotOf(ITool* tool) {
        OLE_HANDLE handle = 0;
        EXPECT_EQ(tool->get_Cursor(&handle), S_OK);
        const QCursor* cursor = ui::ToCursor(static_cast<HCURSOR>(handle));
        return cursor ? cursor->hotSpot() : QPoint(-1, -1);
    }

    // Runs the press that starts a tool's rubber band while the script drags it to `to`.
    void DragTool(XY from, XY to) {
        DragWhile(Pixel(from.x, from.y), Pixel(to.x, to.y), [&] { Press(from); });
    }

    com::ComPtr<IBackGround> background_;
};

}  // namespace kestrix_test
