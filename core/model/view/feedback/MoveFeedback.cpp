/*
 * Drags a clone of a geometry, leaving the caller's own object unmoved. Start makes the clone,
 * MoveTo shifts it by the step since the last move and draws it in the not-xor symbol, and Stop
 * hands it over. Because a second drawing at the same place cancels the first, the clone must not
 * move between the drawing that shows it and the one that removes it.
 */
#include "core/model/view/feedback/MoveFeedback.h"

#include "core/geometry/UxGePoint2d.h"
#include "core/model/view/feedback/FeedbackDrawing.h"
#include "platform/gdi/Types.h"

namespace ux {

namespace {

HRESULT CloneGeometry(IUxGeEntity2d* geometry, com::ComPtr<IUxGeEntity2d>* copy) {
    const auto clonable = com::ComPtr<IUxGeEntity2d>(geometry).As<IClone>();
    if (!clonable) return E_NOINTERFACE;
    com::ComPtr<IClone> cloned;
    const HRESULT hr = clonable->Clone(cloned.Put());
    if (FAILED(hr)) return hr;
    *copy = cloned.As<IUxGeEntity2d>();
    return *copy ? S_OK : E_NOINTERFACE;
}

}  // namespace

HRESULT MoveFeedback::FinalConstruct() { return MakeFeedbackSymbol(gdi::RGB(0, 0, 255), &symbol_); }

HRESULT MoveFeedback::get_Constraint(UXEnvelopeMoveConstraints* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = constraint_;
    return S_OK;
}

HRESULT MoveFeedback::put_Constraint(UXEnvelopeMoveConstraints newVal) {
    constraint_ = newVal;
    return S_OK;
}

HRESULT MoveFeedback::Start(IDisplay* pDisplay, IUxGeEntity2d* pGeo, IUxGePoint2d* pStartPt) {
    if (!pDisplay || !pGeo || !pStartPt) return S_OK;
    ge::Point2d start;
    HRESULT hr = ReadPoint(pStartPt, &start);
    if (FAILED(hr)) return hr;
    com::ComPtr<IUxGeEntity2d> copy;
    hr = CloneGeometry(pGeo, &copy);
    if (FAILED(hr)) return hr;
    // Members change only after the point is read and the clone made, so a failed Start leaves an
    // earlier drag intact.
    display_ = com::ComPtr<IDisplay>(pDisplay);
    moved_ = copy;
    start_ = current_ = last_ = start;
    active_ = true;
    return S_OK;
}

HRESULT MoveFeedback::DrawOutline() { return display_->Draw(moved_.Get(), symbol_.Get(), nullptr, 0.0, 0.0); }

HRESULT MoveFeedback::FollowMouse(IUxGePoint2d* point) {
    // The coordinate that is not read keeps its value: under the vertical constraint, a start of
    // (10, 20) and a mouse at (15, 50) give (10, 50).
    switch (constraint_) {
    case UxEnvelopeMoveConstraintsVertical:
        return point->get_Y(&current_.y);
    case UxEnvelopeMoveConstraintsHorizontal:
        return point->get_X(&current_.x);
    default:
        return point->get(&current_.x, &current_.y);
    }
}

HRESULT MoveFeedback::MoveTo(IUxGePoint2d* pPt) {
    if (!active_ || !display_ || !moved_ || !pPt) return S_OK;
    WindowDrawing onWindow(display_.Get());
    if (onWindow) DrawOutline();
    HRESULT hr = FollowMouse(pPt);
    // The unconstrained coordinate of the current point never changes, so its step is 0.
    if (SUCCEEDED(hr)) hr = moved_->Move(current_.x - last_.x, current_.y - last_.y);
    // Advances only after a successful Move, so the next step also covers a distance that failed.
    // X values 10, 14, 19 move the clone by 4, then 5.
    if (SUCCEEDED(hr)) last_ = current_;
    if (onWindow) DrawOutline();
    return hr;
}

HRESULT MoveFeedback::Stop(IUxGeEntity2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (!active_) return S_OK;
    active_ = false;
    {
        // Must come before the Detach below, which empties moved_.
        WindowDrawing onWindow(display_.Get());
        if (onWindow) DrawOutline();
    }
    // The copy is the caller's now; the next drag makes a new one.
    *pRes = moved_.Detach();
    return S_OK;
}

HRESULT MoveFeedback::get_Symbol(IUxSymbol** pVal) { return HandOutReference(symbol_, pVal); }

HRESULT MoveFeedback::GetCurrentOffset(double* xOffset, double* yOffset) {
    // Still answers after Stop, which leaves both points alone.
    if (!xOffset || !yOffset) return E_INVALIDARG;
    *xOffset = current_.x - start_.x;
    *yOffset = current_.y - start_.y;
    return S_OK;
}

}  // namespace ux
