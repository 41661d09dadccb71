#pragma once
// A blocking loop over one window's own mouse and key input, as the rubber bands run it: the
// window takes the mouse capture, and until its client says the track has ended, every mouse
// message and key press of the window goes to the client as a window message; other windows'
// input waits until the loop is over.
#include <cstdint>

#include "core/interfaces/DeviceHandles.h"

namespace ux {

// A position in the window's client area, in device units.
struct ClientPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ClientPoint&, const ClientPoint&) = default;
};

// What a tracking loop hands the window's input to.
class TrackingClient {
public:
    // One of the window's mouse messages (WM_MOUSEMOVE and the left- and right-button messages)
    // or WM_KEYDOWN, with its wParam and the client position (that of the cursor for keys).
    virtual void OnTrackedMessage(uint32_t message, uint32_t wParam, ClientPoint point) = 0;
    // Asked after every message: true ends the loop.
    virtual bool TrackingEnded() const = 0;
    // Whether the mouse message that ended the track goes on to the window as well; key presses
    // always do.
    virtual bool PassesFinalMessageOn() const { return false; }

protected:
    ~TrackingClient() = default;
};

enum class TrackingOutcome {
    Ended,        // the client ended it
    CaptureLost,  // another window took the mouse capture; the window is still there
    WindowGone,   // the window was destroyed; nothing may be drawn on it any more
};

// Whether the handle is a window that can be tracked: one that is a live widget on screen.
bool IsTrackableWindow(DrawingWindow* window);

// Runs the track on a trackable window: releases any capture and captures the mouse for the
// window, brings its painting up to date, hands the client a WM_LBUTTONDOWN at the cursor
// position (the band starts where the cursor is), then runs the loop until the client has ended,
// the capture is lost or the window goes away, and releases the capture.
TrackingOutcome TrackWindow(DrawingWindow* window, TrackingClient& client);

}  // namespace ux
