#pragma once
#include <cstdint>

#include "core/interfaces/FeedbackInterfaces.h"
#include "core/model/view/feedback/WindowTracking.h"
#include "platform/ge/Point2d.h"

namespace ux {

// What the two rubber bands share: the track that TrackNew runs on the view's window, and the
// handlers that the window's messages go to while it runs.
class RubberBand : protected TrackingClient {
protected:
    ~RubberBand() = default;

    // TrackNew's common steps: takes a not-xor clone of the symbol when one is given, holds the
    // display, and runs the track on its window. Without a window that can be tracked nothing
    // happens; a lost capture cancels the band, a window that went away drops it undrawn. The
    // result of the band is left to the class; a failure inside a handler is returned here.
    HRESULT Track(IDisplay* display, IUxSymbol* symbol);

    // The handlers, in the order of the window's messages; the right button does nothing.
    virtual void OnLButtonDown(uint32_t flags, ClientPoint point) = 0;
    virtual void OnLButtonUp(uint32_t flags, ClientPoint point) = 0;
    virtual void OnLButtonDblClk(uint32_t flags, ClientPoint point) = 0;
    virtual void OnRButtonDown(uint32_t, ClientPoint) {}
    virtual void OnRButtonUp(uint32_t, ClientPoint) {}
    virtual void OnRButtonDblClk(uint32_t, ClientPoint) {}
    virtual void OnMouseMove(uint32_t flags, ClientPoint point) = 0;
    virtual void OnKeyDown(uint32_t key) = 0;
    // Ends the track without a result: erases the band from the window first, unless the window
    // is gone.
    virtual void Cancel(bool eraseFromWindow) = 0;

    // The map point under a device position of the window.
    ge::Point2d ToMap(ClientPoint point) const;

    com::ComPtr<IDisplay> display_;
    com::ComPtr<IUxSymbol> symbol_;
    // Set when the track ends; never cleared, so that an object serves one track.
    bool ended_ = false;

private:
    void OnTrackedMessage(uint32_t message, uint32_t wParam, ClientPoint point) override;
    bool TrackingEnded() const override { return ended_; }

    HRESULT handlerResult_ = S_OK;
};

}  // namespace ux
