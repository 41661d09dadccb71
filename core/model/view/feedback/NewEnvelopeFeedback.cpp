/*
 * Keeps a dragged rectangle as two corners and derives the box from them whenever it is needed.
 * Start puts both corners on the first point, each MoveTo swaps the outline on screen for one
 * reaching the new point, and Stop ends the drag and hands back the last box.
 */
#include "core/model/view/feedback/NewEnvelopeFeedback.h"

#include "core/geometry/UxGePoint2d.h"
#include "core/model/view/feedback/FeedbackDrawing.h"
#include "platform/gdi/Types.h"

namespace ux {

namespace {

// A box narrower and lower than this is a click, not a rectangle.
constexpr double kSmallestExtent = 1e-6;

}  // namespace

HRESULT NewEnvelopeFeedback::FinalConstruct() { return MakeFeedbackSymbol(gdi::RGB(0, 0, 0), &symbol_); }

HRESULT NewEnvelopeFeedback::Start(IDisplay* pDisplay, IUxGePoint2d* pStartPt) {
    if (!pDisplay || !pStartPt) return E_POINTER;
    ge::Point2d start;
    const HRESULT hr = ReadPoint(pStartPt, &start);
    if (FAILED(hr)) return hr;
    start_ = current_ = start;
    display_ = com::ComPtr<IDisplay>(pDisplay);
    active_ = true;
    return S_OK;
}

HRESULT NewEnvelopeFeedback::DrawBox() {
    return DrawBoxOf(display_.Get(), symbol_.Get(), SpannedBox(start_, current_));
}

HRESULT NewEnvelopeFeedback::MoveTo(IUxGePoint2d* pPt) {
    if (!active_ || !pPt) return S_OK;
    ge::Point2d mouse;
    HRESULT hr = ReadPoint(pPt, &mouse);
    if (FAILED(hr)) return hr;
    WindowDrawing onWindow(display_.Get());
    if (onWindow) DrawBox();
    // The corner changes between the two draws, because the first must retrace the outline on
    // screen to remove it.
    current_ = mouse;
    if (onWindow) hr = DrawBox();
    return hr;
}

HRESULT NewEnvelopeFeedback::Stop(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (!active_) return S_OK;
    active_ = false;
    const Box box = SpannedBox(start_, current_);
    // Both sides must be tiny: a drag from (0, 0) to (5, 0) still gives a bound.
    if (box.xMax - box.xMin < kSmallestExtent && box.yMax - box.yMin < kSmallestExtent) return S_OK;
    return UxGeBound2d::Create(box, pRes);
}

HRESULT NewEnvelopeFeedback::GetSymbol(IUxSymbol** pVal) { return HandOutReference(symbol_, pVal); }

}  // namespace ux
