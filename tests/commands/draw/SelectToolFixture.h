#pragma once
// The drawing of the command helpers' tests (one map unit per pixel) with a selection tool
// registered and made current in the application's command manager. Input reaches the tool as the
// Map control hands it on: window messages through ICommandManager::TranslateMsg. Key state is set
// on the tracker and message boxes are answered through the modal script.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/draw/select/SelectCommand.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowMessages.h"
#include "tests/commands/base/DrawingFixture.h"

namespace kestrix_test {

inline Curve Rectangle(XY low, XY high) { return Polyline({low, {high.x, low.y}, high, {low.x, high.y}, low}); }

// A square standing on its corner: a click on the middle of an edge lies well inside its bound,
// away from the selection frame's edges and centre, so that stacked copies are clicked through.
inline Curve Diamond() { return Polyline({{100, 40}, {160, 100}, {100, 160}, {40, 100}, {100, 40}}); }
inline constexpr XY kOnDiamondEdge{130, 70};

template <class Tool>
class SelectToolFixture : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        ui::ModalScript::Instance().Start();
        ui::KeyStateTracker::Instance().Reset();
        app_->GetCommandManager(manager_.Put());
        ASSERT_TRUE(manager_);
        ASSERT_EQ(manager_->Add(tool_.template As<ICommand>().Get(), 7007), S_OK);
        ASSERT_EQ(manager_->put_CurrentTool(tool_.template As<ITool>().Get()), S_OK);
    }

    void TearDown() override {
        manager_->RemoveAll();
        manager_ = nullptr;
        tool_ = nullptr;
        ui::KeyStateTracker::Instance().Reset();
        ui::ModalScript::Instance().Stop();
        DrawingFixture::TearDown();
    }

    void Send(uint32_t message, uint32_t wParam, int32_t lParam) {
        EXPECT_EQ(manager_->TranslateMsg(0, message, wParam, lParam), S_OK) << std::hex << message;
    }
    static int32_t At(XY point) {
        const QPoint pixel = Pixel(point.x, point.y);
        return ui::PackPoint(pixel.x(), pixel.y());
    }

    void Press(XY at) { Send(WM_LBUTTONDOWN, MK_LBUTTON, At(at)); }
    void MoveTo(XY at) { Send(WM_MOUSEMOVE, MK_LBUTTON, At(at)); }
    void Release(XY at) { Send(WM_LBUTTONUP, 0, At(at)); }
    // A press that selects: the rubber box it starts is dragged to `to` and released there.
    void PickAt(XY from, XY to) {
        DragWhile(Pixel(from.x, from.y), Pixel(to.x, to.y), [&] { Press(from); });
        Release(to);
    }
    void ClickAt(XY at) { PickAt(at, at); }
    // A press on the selection that drags it, or one of its handles, to `to`.
    void DragSelection(XY from, XY to) {
        Press(from);
        MoveTo(to);
        Release(to);
    }

    void KeyDown(LONG key) { Send(WM_KEYDOWN, static_cast<uint32_t>(key), 1); }
    void KeyUp(LONG key) {
        Send(WM_KEYUP, static_cast<uint32_t>(key), static_cast<int32_t>(KeyDataPreviouslyDown | KeyDataReleasing | 1));
    }
    void Key(LONG key) {
        KeyDown(key);
        KeyUp(key);
    }
    // The key held on the keyboard and announced to the tool, as the Map control would.
    void Hold(LONG key) {
        ui::KeyStateTracker::Instance().Press(key);
        KeyDown(key);
    }
    void Let(LONG key) {
        ui::KeyStateTracker::Instance().Release(key);
        KeyUp(key);
    }

    // Whether the drawing order (not only the shape table) holds the object.
    bool InDrawing(LONG id) {
        const auto order = kestrix::DrawingOrder(system_.Get());
        return std::find(order.begin(), order.end(), id) != order.end();
    }

    const std::vector<ui::AskedPrompt>& Asked() const { return ui::ModalScript::Instance().Asked(); }

    com::ComPtr<Tool> tool_ = com::MakeObject<Tool>();
    com::ComPtr<ICommandManager> manager_;
};

}  // namespace kestrix_test
