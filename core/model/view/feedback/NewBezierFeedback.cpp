/*
 * Builds a chain of joined cubic Bezier segments while the mouse drags the newest one. chain_
 * holds the accepted control points and segment_ the four of the segment in progress. After Start,
 * MoveTo and AddCurve fix the first tangent handle; then AddPoint, MoveTo and AddCurve add one
 * segment each round, so chain_ grows through 1, 2, 4 and 7 points. Stop turns the chain into a
 * curve.
 */
#include "core/model/view/feedback/NewBezierFeedback.h"

#include "core/geometry/UxGePoint2d.h"
#include "core/model/view/feedback/FeedbackDrawing.h"
#include "platform/gdi/Types.h"

namespace ux {

namespace {

// The mirror of the point about the centre.
ge::Point2d MirroredAbout(ge::Point2d point, ge::Point2d centre) {
    return {2 * centre.x - point.x, 2 * centre.y - point.y};
}

}  // namespace

HRESULT NewBezierFeedback::FinalConstruct() { return MakeFeedbackSymbol(gdi::RGB(0, 0, 0), &symbol_); }

HRESULT NewBezierFeedback::Start(IDisplay* pDisplay, IUxGePoint2d* pStartPoint) {
    if (!pDisplay || !pStartPoint) return S_OK;
    return com::GuardCall([&] {
        ge::Point2d start;
        const HRESULT hr = ReadPoint(pStartPoint, &start);
        if (FAILED(hr)) return hr;
        chain_ = {start};
        segment_ = {start, start, start, start};
        anchor_ = start;
        firstSegment_ = active_ = true;
        segmentShown_ = false;
        display_ = com::ComPtr<IDisplay>(pDisplay);
        return S_OK;
    });
}

template <class Change>
HRESULT NewBezierFeedback::RedrawSegment(Change&& change) {
    WindowDrawing onWindow(display_.Get());
    // Not-xor drawing cancels the old shape, so this must run before the change and only if the
    // segment is on the window.
    if (onWindow && segmentShown_) DrawBezierOf(display_.Get(), symbol_.Get(), segment_);
    change();
    segmentShown_ = static_cast<bool>(onWindow);
    return onWindow ? DrawBezierOf(display_.Get(), symbol_.Get(), segment_) : S_OK;
}

HRESULT NewBezierFeedback::AddPoint(IUxGePoint2d* pPoint) {
    if (!display_ || !pPoint) return S_OK;
    ge::Point2d point;
    HRESULT hr = ReadPoint(pPoint, &point);
    if (FAILED(hr)) return hr;
    hr = RedrawSegment([&] {
        if (firstSegment_) {
            segment_[0] = anchor_;
            // The second chain point is the handle that AddCurve stored from the opening drag.
            if (chain_.size() > 1) segment_[1] = chain_[1];
            firstSegment_ = false;
        } else {
            // The new segment leaves the old end along the old incoming tangent, so the chain
            // continues smoothly.
            const ge::Point2d end = segment_[3];
            // Needs the old segment_[2], so it comes before the overwrite below. A handle at (6,
            // 2) and an end at (8, 3) give (10, 4).
            segment_[1] = MirroredAbout(segment_[2], end);
            segment_[0] = end;
        }
        segment_[2] = segment_[3] = point;
    });
    active_ = true;
    return hr;
}

HRESULT NewBezierFeedback::MoveTo(IUxGePoint2d* pNewPoint) {
    if (!display_ || !pNewPoint || !active_) return S_OK;
    ge::Point2d mouse;
    const HRESULT hr = ReadPoint(pNewPoint, &mouse);
    if (FAILED(hr)) return hr;
    return RedrawSegment([&] {
        if (chain_.size() == 1) {
            // With the first two points still at the start, this shows as a straight line to the
            // mouse.
            segment_[2] = segment_[3] = mouse;
        } else {
            // The tangent handle is pulled out of the end point opposite the mouse. The caller's
            // point stays as it was.
            segment_[2] = MirroredAbout(mouse, segment_[3]);
        }
    });
}

HRESULT NewBezierFeedback::Stop(IUxGeBezier** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    active_ = false;
    // Up to three points hold no whole segment: the result is S_OK with a null curve, which the
    // caller has to check for.
    if (!display_ || chain_.size() <= 3) return S_OK;
    // A copy: the caller owns the curve, and a chain still being drawn is not changed under it.
    return com::GuardCall([&] { return MakeBezier(chain_, pVal); });
}

HRESULT NewBezierFeedback::Refresh(OLE_HANDLE nHdc) {
    if (!display_ || !nHdc) return S_OK;
    return com::GuardCall([&] {
        OLE_HANDLE previousDc = 0;
        display_->get_hdc(&previousDc);
        display_->put_hdc(nHdc);
        const HRESULT hr = chain_.size() < 4 ? DrawPolylineOf(display_.Get(), symbol_.Get(), chain_)
                                             : DrawBezierOf(display_.Get(), symbol_.Get(), chain_);
        display_->put_hdc(previousDc);
        // Only the chain was drawn here, so the next redraw must not try to cancel the segment.
        segmentShown_ = false;
        return hr;
    });
}

HRESULT NewBezierFeedback::GetSymbol(IUxSymbol** pVal) { return HandOutReference(symbol_, pVal); }

HRESULT NewBezierFeedback::AddCurve() {
    // MoveTo now leaves the segment alone until AddPoint begins the next one.
    active_ = false;
    if (!display_) return S_OK;
    return com::GuardCall([&] {
        switch (chain_.size()) {
        case 1:
            chain_.push_back(segment_[2]);
            break;
        case 2:
            chain_.insert(chain_.end(), {segment_[2], segment_[3]});
            break;
        default:
            // segment_[0] is left out because it equals the chain's last point, the end shared by
            // both segments.
            chain_.insert(chain_.end(), {segment_[1], segment_[2], segment_[3]});
            break;
        }
        return S_OK;
    });
}

}  // namespace ux
