/*
 * Collects the vertices of a polyline while a rubber segment follows the mouse. Start sets the
 * first vertex and keeps the display, AddPoint commits further ones, MoveTo redraws only the
 * rubber segment, and Stop builds the line from the committed points. The display doubles as the
 * sign that Start has succeeded.
 */
#include "core/model/view/feedback/NewLineFeedback.h"

#include "core/geometry/UxGePoint2d.h"
#include "core/model/view/feedback/FeedbackDrawing.h"
#include "platform/gdi/Types.h"

namespace ux {

HRESULT NewLineFeedback::FinalConstruct() { return MakeFeedbackSymbol(gdi::RGB(0, 0, 0), &symbol_); }

HRESULT NewLineFeedback::Start(IDisplay* pDisplay, IUxGePoint2d* pStartPt) {
    if (!pDisplay || !pStartPt) return S_OK;
    return com::GuardCall([&] {
        ge::Point2d start;
        const HRESULT hr = ReadPoint(pStartPt, &start);
        if (FAILED(hr)) return hr;
        committed_ = {start};
        rubber_ = {start, start};
        display_ = com::ComPtr<IDisplay>(pDisplay);
        return S_OK;
    });
}

HRESULT NewLineFeedback::AddPoint(IUxGePoint2d* pPt) {
    if (!pPt) return E_POINTER;
    return com::GuardCall([&] {
        ge::Point2d point;
        const HRESULT hr = ReadPoint(pPt, &point);
        if (FAILED(hr)) return hr;
        // The rubber segment as drawn stays on screen as the newest committed segment.
        committed_.push_back(point);
        // The next MoveTo first retraces the rubber segment to erase it; a collapsed one leaves
        // the newly committed segment untouched.
        rubber_ = {point, point};
        return S_OK;
    });
}

HRESULT NewLineFeedback::DrawRubber() { return DrawPolylineOf(display_.Get(), symbol_.Get(), rubber_); }

HRESULT NewLineFeedback::MoveTo(IUxGePoint2d* pPt) {
    if (!pPt || !display_) return S_OK;
    return com::GuardCall([&] {
        ge::Point2d mouse;
        HRESULT hr = ReadPoint(pPt, &mouse);
        if (FAILED(hr)) return hr;
        WindowDrawing onWindow(display_.Get());
        if (onWindow) DrawRubber();
        rubber_[1] = mouse;
        if (onWindow) hr = DrawRubber();
        return hr;
    });
}

HRESULT NewLineFeedback::Stop(IUxGePolyline2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (!display_) return S_OK;
    return com::GuardCall([&] {
        // The rubber segment goes whether or not a line came of it: the rotation feedback's line
        // from the rotate point to the mouse has one committed point only.
        {
            WindowDrawing onWindow(display_.Get());
            if (onWindow) DrawRubber();
        }
        rubber_[1] = rubber_[0];
        // The mouse position never counts as a vertex: Start at A, AddPoint at B and a move to C
        // yield the line A-B, and A alone yields null with S_OK.
        if (committed_.size() < 2) return S_OK;
        return MakePolyline(committed_, pRes);
    });
}

HRESULT NewLineFeedback::Refresh(OLE_HANDLE nHdc) {
    if (!display_) return S_OK;
    return com::GuardCall([&] {
        WindowDrawing onWindow(display_.Get(), nHdc);
        if (!onWindow) return S_OK;
        const HRESULT hr = DrawPolylineOf(display_.Get(), symbol_.Get(), committed_);
        if (FAILED(hr)) return hr;
        // The rubber segment must be repainted too, since the next MoveTo expects to find it on
        // screen.
        return DrawRubber();
    });
}

HRESULT NewLineFeedback::GetRefSymbol(IUxSymbol** pVal) { return HandOutReference(symbol_, pVal); }

}  // namespace ux
