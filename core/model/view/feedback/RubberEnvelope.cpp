/*
 * Turns one mouse drag into a rectangle in map coordinates. TrackNew blocks in Track while the
 * handlers keep box_ up to date: the button press fixes one corner, each move redraws the box, and
 * the release or Escape goes through EndDrag, which sets ended_. Drawing the same box a second
 * time takes it off the window, so box_ has to match what is on screen whenever it is redrawn.
 */
#include "core/model/view/feedback/RubberEnvelope.h"

#include <algorithm>
#include <cmath>

#include "core/model/view/feedback/FeedbackDrawing.h"
#include "platform/gdi/Types.h"
#include "platform/ui/KeyState.h"

namespace ux {

namespace {

// A rectangle narrower or lower than this is a click, not a rectangle.
constexpr double kSmallestRubberExtent = 0.00001;

}  // namespace

HRESULT RubberEnvelope::FinalConstruct() { return MakeFeedbackSymbol(gdi::RGB(31, 31, 31), &symbol_); }

HRESULT RubberEnvelope::TrackNew(IDisplay* pDisplay, IUxSymbol* pSym, IUxGeBound2d** pRes) {
    if (!pRes) return S_FALSE;
    *pRes = nullptr;
    // With ended_ already set no drag starts, and the caller gets S_OK with a null result.
    if (ended_) return S_OK;
    // Whatever the window's loop lets happen meanwhile, this object lives to the end of the track.
    com::ComPtr<IRubberEnvelope> self(this);
    box_.reset();
    const HRESULT hr = Track(pDisplay, pSym);
    // Escape empties box_ without making hr a failure, so callers must test *pRes as well as the
    // HRESULT.
    if (FAILED(hr) || !box_) return hr;
    // Both sides must reach the limit: a box 5 wide and 0 high yields no rectangle.
    if (box_->xMax - box_->xMin < kSmallestRubberExtent || box_->yMax - box_->yMin < kSmallestRubberExtent) return S_OK;
    return UxGeBound2d::Create(*box_, pRes);
}

HRESULT RubberEnvelope::GetRefSymbol(IUxSymbol** pVal) { return HandOutReference(symbol_, pVal); }

HRESULT RubberEnvelope::get_ResizeContraints(UxResizeRectConstraints* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = constraints_;
    return S_OK;
}

HRESULT RubberEnvelope::put_ResizeContraints(UxResizeRectConstraints newVal) {
    constraints_ = newVal;
    return S_OK;
}

void RubberEnvelope::OnLButtonDown(uint32_t, ClientPoint point) {
    // A second press during a drag must not move the fixed corner.
    if (tracking_) return;
    start_ = ToMap(point);
    box_ = SpannedBox(start_, start_);
    tracking_ = true;
}

ge::Point2d RubberEnvelope::Constrained(ge::Point2d mouse) const {
    if (constraints_ <= UxEnvelopeConstraintsNone) return mouse;
    // The longer side is cut to the shorter one, each keeping its direction from the start.
    double dx = mouse.x - start_.x;
    double dy = mouse.y - start_.y;
    // From start (10, 10) with the mouse at (14, 3), dx is 4 and dy is -7; side becomes 4 and the
    // corner lands on (14, 6).
    const double side = std::min(std::fabs(dx), std::fabs(dy));
    dx = std::copysign(side, dx);
    dy = std::copysign(side, dy);
    return {start_.x + dx, start_.y + dy};
}

void RubberEnvelope::OnMouseMove(uint32_t, ClientPoint point) {
    if (!tracking_) return;
    WindowDrawing onWindow(display_.Get());
    // The old box has to be erased before box_ changes, or its outline would stay behind.
    if (onWindow) com::ThrowIfFailed(DrawBoxOf(display_.Get(), symbol_.Get(), *box_));
    box_ = SpannedBox(start_, Constrained(ToMap(point)));
    if (onWindow) com::ThrowIfFailed(DrawBoxOf(display_.Get(), symbol_.Get(), *box_));
}

void RubberEnvelope::EndDrag(bool keepBox, bool eraseFromWindow) {
    // While tracking_ is set box_ holds a value, which makes the dereference below valid.
    if (tracking_ && eraseFromWindow) {
        WindowDrawing onWindow(display_.Get());
        if (onWindow) com::ThrowIfFailed(DrawBoxOf(display_.Get(), symbol_.Get(), *box_));
    }
    if (!keepBox) box_.reset();
    tracking_ = false;
    ended_ = true;
}

void RubberEnvelope::OnLButtonUp(uint32_t, ClientPoint) {
    if (tracking_) EndDrag(true, true);
}

void RubberEnvelope::OnKeyDown(uint32_t key) {
    if (key == VK_ESCAPE && tracking_) EndDrag(false, true);
}

void RubberEnvelope::Cancel(bool eraseFromWindow) { EndDrag(false, eraseFromWindow); }

}  // namespace ux
