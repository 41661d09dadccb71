#include "core/model/view/feedback/ResizeFeedback.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/UxGePoint2d.h"
#include "core/model/view/feedback/FeedbackDrawing.h"
#include "platform/gdi/Types.h"

namespace ux {

namespace {

bool IsKnownEdge(UxEnvelopeEdge edge) { return edge >= UxEnvelopeEdgeTopLeft && edge <= UxEnvelopeEdgeBottomRight; }

bool MovesX(UxEnvelopeEdge edge) { return edge != UxEnvelopeEdgeTopMiddle && edge != UxEnvelopeEdgeBottomMiddle; }
bool MovesY(UxEnvelopeEdge edge) { return edge != UxEnvelopeEdgeMiddleLeft && edge != UxEnvelopeEdgeMiddleRight; }

// Which sides the handle drags: the left or the right one, the bottom or the top one. A middle
// handle moves only one of them, the other stays where it is.
struct Sides {
    bool movingLeft;
    bool movingBottom;
};

Sides SidesOf(UxEnvelopeEdge edge) {
    switch (edge) {
    case UxEnvelopeEdgeTopLeft:
    case UxEnvelopeEdgeMiddleLeft:
        return {true, false};
    case UxEnvelopeEdgeBottomLeft:
        return {true, true};
    case UxEnvelopeEdgeBottomMiddle:
    case UxEnvelopeEdgeBottomRight:
        return {false, true};
    default:
        return {false, false};  // TopMiddle, TopRight, MiddleRight
    }
}

void SetUpAxis(ResizeFeedback::Axis* axis, double low, double high, bool movingLow) {
    axis->base = movingLow ? high : low;
    axis->moving = axis->initialMoving = movingLow ? low : high;
    axis->extent = high - low;
    axis->scale = 1.0;
}

}  // namespace

void ResizeFeedback::Axis::Follow(double mouse) {
    if (IsFlat()) return;
    moving = mouse;
    UpdateScale();
}

void ResizeFeedback::Axis::PlaceAt(double length) { moving = moving > base ? base + length : base - length; }

void ResizeFeedback::Axis::SignScale() {
    if (IsFlat()) return;
    const bool sameSide = (moving - base) * (initialMoving - base) > 0;
    scale = sameSide ? std::fabs(scale) : -std::fabs(scale);
}

HRESULT ResizeFeedback::FinalConstruct() { return MakeFeedbackSymbol(gdi::RGB(0, 0, 255), &symbol_); }

HRESULT ResizeFeedback::Start(IDisplay* pDisplay, IUxGeBound2d* pBound, IUxGePoint2d* pStartPt) {
    if (!pDisplay || !pBound || !pStartPt) return S_OK;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    const HRESULT hr = pBound->get(&xMin, &xMax, &yMin, &yMax);
    if (FAILED(hr)) return hr;
    display_ = com::ComPtr<IDisplay>(pDisplay);
    // A box given with its sides swapped is read the right way round.
    const Box box = SpannedBox({xMin, yMin}, {xMax, yMax});
    if (IsKnownEdge(edge_)) {
        const Sides sides = SidesOf(edge_);
        SetUpAxis(&x_, box.xMin, box.xMax, sides.movingLeft);
        SetUpAxis(&y_, box.yMin, box.yMax, sides.movingBottom);
    } else {
        // An unknown handle drags nothing: the working box is the box itself.
        x_ = {box.xMin, box.xMax, box.xMax, 1.0, box.xMax - box.xMin};
        y_ = {box.yMin, box.yMax, box.yMax, 1.0, box.yMax - box.yMin};
    }
    return S_OK;
}

bool ResizeFeedback::FollowMouse(ge::Point2d mouse) {
    if (!IsKnownEdge(edge_)) return false;
    const bool corner = MovesX(edge_) && MovesY(edge_);
    // Oppose flips an edge over the fixed side whatever the mouse does; corners ignore it.
    const bool oppose = constraints_ == UxEnvelopeConstraintsOppose && !corner;
    Axis& dragged = MovesX(edge_) ? x_ : y_;
    if (oppose) {
        if (!dragged.IsFlat()) dragged.moving = 2 * dragged.base - dragged.initialMoving;
        dragged.UpdateScale();
        return true;
    }
    if (MovesX(edge_)) x_.Follow(mouse.x);
    if (MovesY(edge_)) y_.Follow(mouse.y);
    return true;
}

void ResizeFeedback::KeepAspect() {
    // Both sides take the smaller of the two factors.
    if (std::fabs(x_.scale) <= std::fabs(y_.scale)) {
        y_.PlaceAt(y_.extent * std::fabs(x_.scale));
        y_.UpdateScale();
    } else {
        x_.PlaceAt(x_.extent * std::fabs(y_.scale));
        x_.UpdateScale();
    }
}

void ResizeFeedback::KeepSquare() {
    // The box becomes a square whose side is the smaller displacement; each factor is then the
    // side over the extent along its own axis, so that the factors describe the square drawn.
    const double dx = std::fabs(x_.moving - x_.base);
    const double dy = std::fabs(y_.moving - y_.base);
    if (dx <= dy)
        y_.PlaceAt(dx);
    else
        x_.PlaceAt(dy);
    x_.UpdateScale();
    y_.UpdateScale();
}

Box ResizeFeedback::WorkingBox() const { return SpannedBox({x_.base, y_.base}, {x_.moving, y_.moving}); }

HRESULT ResizeFeedback::MoveTo(IUxGePoint2d* pPt) {
    if (!display_ || !pPt) return S_OK;
    return com::GuardCall([&] {
        ge::Point2d mouse;
        HRESULT hr = ReadPoint(pPt, &mouse);
        if (FAILED(hr)) return hr;
        WindowDrawing onWindow(display_.Get());
        if (onWindow) DrawBoxOf(display_.Get(), symbol_.Get(), WorkingBox());
        if (FollowMouse(mouse)) {
            // A box flat along one axis cannot keep a ratio or become a square.
            const bool bothExtents = !x_.IsFlat() && !y_.IsFlat();
            if (bothExtents && constraints_ == UxEnvelopeConstraintsAspect) KeepAspect();
            if (bothExtents && constraints_ == UxEnvelopeConstraintsSquare) KeepSquare();
            x_.SignScale();
            y_.SignScale();
        }
        if (onWindow) hr = DrawBoxOf(display_.Get(), symbol_.Get(), WorkingBox());
        return hr;
    });
}

HRESULT ResizeFeedback::Stop(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (!display_) return S_OK;
    return UxGeBound2d::Create(WorkingBox(), pRes);
}

HRESULT ResizeFeedback::get_ResizeEdge(UxEnvelopeEdge* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = edge_;
    return S_OK;
}

HRESULT ResizeFeedback::put_ResizeEdge(UxEnvelopeEdge newVal) {
    edge_ = newVal;
    return S_OK;
}

HRESULT ResizeFeedback::get_AspectRatio(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = aspectRatio_;
    return S_OK;
}

HRESULT ResizeFeedback::put_AspectRatio(double newVal) {
    aspectRatio_ = newVal;
    return S_OK;
}

HRESULT ResizeFeedback::get_ResizeContraints(UxResizeRectConstraints* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = constraints_;
    return S_OK;
}

HRESULT ResizeFeedback::put_ResizeContraints(UxResizeRectConstraints newVal) {
    constraints_ = newVal;
    return S_OK;
}

HRESULT ResizeFeedback::GetResizeInfo(double* xBase, double* yBase, double* xScale, double* yScale) {
    if (!xBase || !yBase || !xScale || !yScale) return E_INVALIDARG;
    *xBase = x_.base;
    *yBase = y_.base;
    *xScale = x_.scale;
    *yScale = y_.scale;
    return S_OK;
}

HRESULT ResizeFeedback::GetRefSymbol(IUxSymbol** pVal) { return HandOutReference(symbol_, pVal); }

}  // namespace ux
