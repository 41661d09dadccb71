#include "core/model/view/feedback/RubberLine.h"

#include "core/model/view/feedback/FeedbackDrawing.h"
#include "platform/gdi/Types.h"
#include "platform/ui/KeyState.h"

namespace ux {

HRESULT RubberLine::FinalConstruct() { return MakeFeedbackSymbol(gdi::RGB(0, 0, 0), &symbol_); }

HRESULT RubberLine::TrackNew(IDisplay* pDisplay, IUxSymbol* pSym, IUxGePolyline2d** pRes) {
    if (!pRes) return S_FALSE;
    *pRes = nullptr;
    if (ended_) return S_OK;
    // Whatever the window's loop lets happen meanwhile, this object lives to the end of the track.
    com::ComPtr<IRubberLine> self(this);
    const HRESULT hr = Track(pDisplay, pSym);
    if (FAILED(hr) || !result_) return hr;
    return MakePolyline(*result_, pRes);
}

HRESULT RubberLine::get_SimpleLine(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = simpleLine_;
    return S_OK;
}

HRESULT RubberLine::put_SimpleLine(VARIANT_BOOL newVal) {
    simpleLine_ = newVal;
    return S_OK;
}

HRESULT RubberLine::GetRefSymbol(IUxSymbol** pVal) { return HandOutReference(symbol_, pVal); }

void RubberLine::StretchTo(ClientPoint point) {
    lastMouse_ = point;
    WindowDrawing onWindow(display_.Get());
    if (onWindow && rubberShown_) com::ThrowIfFailed(DrawPolylineOf(display_.Get(), symbol_.Get(), rubber_));
    rubber_[1] = ToMap(point);
    rubberShown_ = static_cast<bool>(onWindow);
    if (onWindow) com::ThrowIfFailed(DrawPolylineOf(display_.Get(), symbol_.Get(), rubber_));
}

void RubberLine::Commit(ClientPoint point) {
    const ge::Point2d map = ToMap(point);
    if (rubberShown_) trail_.push_back(rubber_);
    committed_.push_back(map);
    rubber_ = {map, map};
    rubberShown_ = false;
    previousClick_ = lastMouse_ = point;
}

void RubberLine::EraseAll() {
    WindowDrawing onWindow(display_.Get());
    if (onWindow) {
        for (const Segment& segment : trail_)
            com::ThrowIfFailed(DrawPolylineOf(display_.Get(), symbol_.Get(), segment));
        if (rubberShown_) com::ThrowIfFailed(DrawPolylineOf(display_.Get(), symbol_.Get(), rubber_));
    }
    trail_.clear();
    rubberShown_ = false;
}

void RubberLine::Finish(std::optional<std::vector<ge::Point2d>> result) {
    // A single point is no line.
    if (result && result->size() < 2) result.reset();
    result_ = std::move(result);
    ended_ = true;
}

void RubberLine::OnLButtonDown(uint32_t, ClientPoint point) {
    if (committed_.empty()) {
        Commit(point);
        return;
    }
    // A second click on the same place adds nothing.
    if (point == previousClick_) return;
    // The segment on screen ends exactly where the point is taken, so that the trail can be
    // erased again pixel for pixel.
    if (point != lastMouse_ || !rubberShown_) StretchTo(point);
    Commit(point);
}

void RubberLine::OnMouseMove(uint32_t, ClientPoint point) {
    if (!committed_.empty() && point != lastMouse_) StretchTo(point);
}

void RubberLine::OnLButtonUp(uint32_t, ClientPoint point) {
    if (!simpleLine_ || committed_.empty()) return;
    EraseAll();
    // Where tracking began and where the button came up.
    Finish(std::vector<ge::Point2d>{committed_.front(), ToMap(point)});
}

void RubberLine::OnLButtonDblClk(uint32_t, ClientPoint) {
    EraseAll();
    Finish(committed_);
}

void RubberLine::OnKeyDown(uint32_t key) {
    if (key == VK_ESCAPE) Cancel(true);
}

void RubberLine::Cancel(bool eraseFromWindow) {
    if (eraseFromWindow) EraseAll();
    Finish(std::nullopt);
}

}  // namespace ux
