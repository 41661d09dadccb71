#pragma once
// Drawing straight on the view's window, between repaints: for drag feedback, markers and the
// drawing tools' figures.
#include "core/interfaces/DisplayInterfaces.h"

namespace ux {

// Takes a device context of the display's window and puts it into the display, so that the
// display's Draw methods draw on screen; gives it back at the end of the scope and puts the
// display's own context back, so that the display never keeps a context that was given back.
// Header-only, so that the component libraries that draw through IDisplay use it too.
class WindowDrawing {
public:
    explicit WindowDrawing(IDisplay* display) : WindowDrawing(display, 0) {}
    // A repaint's own context when there is one: a repaint of part of the window is clipped to that
    // part, and a mark drawn over the whole window would invert itself outside the part.
    WindowDrawing(IDisplay* display, OLE_HANDLE paintDc) : display_(display) {
        if (!display_) return;
        display_->get_hdc(&previousDc_);
        OLE_HANDLE dc = paintDc;
        if (!dc) {
            // A view that shows no window (a drawing handled off screen) has nothing to draw on.
            if (FAILED(display_->GetWndDC(&dc)) || !dc) return;
            fromWindow_ = true;
        }
        dc_ = dc;
        display_->put_hdc(dc_);
    }
    ~WindowDrawing() {
        if (!dc_) return;
        if (fromWindow_) display_->ReleaseWndDC(dc_);
        display_->put_hdc(previousDc_);
    }
    WindowDrawing(const WindowDrawing&) = delete;
    WindowDrawing& operator=(const WindowDrawing&) = delete;

    // Whether the window gave a context: without one nothing is drawn and nothing is on screen.
    explicit operator bool() const { return dc_ != 0; }
    OLE_HANDLE Context() const { return dc_; }

private:
    IDisplay* display_;
    OLE_HANDLE dc_ = 0;
    bool fromWindow_ = false;
    OLE_HANDLE previousDc_ = 0;
};

}  // namespace ux
