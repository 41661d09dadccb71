/*
 * Turns a window's mouse and key messages into calls on the handlers of a derived class. Track
 * prepares the symbol and display, then hands this object to TrackWindow, which delivers messages
 * to OnTrackedMessage and asks whether the track has ended. Handlers end it through the shared
 * ended_ flag, and Track returns the status of the last message handled.
 */
#include "core/model/view/feedback/RubberBand.h"

#include "core/model/view/feedback/FeedbackDrawing.h"
#include "platform/ui/WindowMessages.h"

namespace ux {

HRESULT RubberBand::Track(IDisplay* display, IUxSymbol* symbol) {
    if (!display) return E_POINTER;
    if (symbol) {
        const HRESULT hr = CloneAsFeedbackSymbol(symbol, &symbol_);
        if (FAILED(hr)) return hr;
    }
    // Held before tracking begins, because ToMap uses it without a check.
    display_ = com::ComPtr<IDisplay>(display);
    OLE_HANDLE handle = 0;
    HRESULT hr = display->get_hWnd(&handle);
    if (FAILED(hr)) return hr;
    DrawingWindow* window = ToDrawingWindow(handle);
    if (!IsTrackableWindow(window)) return S_OK;
    switch (TrackWindow(window, *this)) {
    case TrackingOutcome::Ended:
        break;
    case TrackingOutcome::CaptureLost:
        // The window still exists here, so the band can be erased; in the next case there is
        // nothing left to draw on.
        Cancel(true);
        break;
    case TrackingOutcome::WindowGone:
        Cancel(false);
        break;
    }
    ended_ = true;
    return handlerResult_;
}

ge::Point2d RubberBand::ToMap(ClientPoint point) const {
    ge::Point2d map;
    com::ComPtr<IDisplayTransformation> transform;
    if (SUCCEEDED(display_->get_DisplayTransform(transform.Put())))
        transform->ToMapPoint(point.x, point.y, &map.x, &map.y);
    return map;
}

void RubberBand::OnTrackedMessage(uint32_t message, uint32_t wParam, ClientPoint point) {
    // Nothing may be thrown through the window's event loop: a handler that fails (it can only
    // run out of memory) ends the track, and TrackNew reports it.
    handlerResult_ = com::GuardCall([&] {
        switch (message) {
        case WM_LBUTTONDOWN:
            OnLButtonDown(wParam, point);
            break;
        case WM_LBUTTONUP:
            OnLButtonUp(wParam, point);
            break;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(wParam, point);
            break;
        case WM_RBUTTONDOWN:
            OnRButtonDown(wParam, point);
            break;
        case WM_RBUTTONUP:
            OnRButtonUp(wParam, point);
            break;
        case WM_RBUTTONDBLCLK:
            OnRButtonDblClk(wParam, point);
            break;
        case WM_MOUSEMOVE:
            OnMouseMove(wParam, point);
            break;
        case WM_KEYDOWN:
            OnKeyDown(wParam);
            break;
        default:
            break;
        }
        return S_OK;
    });
    // Each message overwrites the result, so a failure must end the track at once or a later S_OK
    // would hide it.
    if (FAILED(handlerResult_)) ended_ = true;
}

}  // namespace ux
