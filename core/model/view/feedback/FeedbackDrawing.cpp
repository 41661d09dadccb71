/*
 * Makes the symbols and short-lived geometry objects that drag feedbacks draw with. A symbol is
 * created or cloned and then set to the not-xor raster mode; plain points or a box become a
 * geometry object that is passed to the display, its reference dropped when the helper returns.
 * Nothing is kept between calls, and a failed step ends the helper with that step's HRESULT.
 */
#include "core/model/view/feedback/FeedbackDrawing.h"

#include <algorithm>
#include <vector>

#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGePolyline2d.h"
#include "core/model/drawing/UxSymbol.h"

namespace ux {

HRESULT MakeFeedbackSymbol(OLE_COLOR colour, com::ComPtr<IUxSymbol>* symbol) {
    HRESULT hr = UxSymbol::Create(colour, symbol->Put());
    if (SUCCEEDED(hr)) hr = (*symbol)->put_RasterMode(SymR2_NOTXORPEN);
    return hr;
}

HRESULT CloneAsFeedbackSymbol(IUxSymbol* source, com::ComPtr<IUxSymbol>* symbol) {
    const auto clonable = com::ComPtr<IUxSymbol>(source).As<IClone>();
    if (!clonable) return E_NOINTERFACE;
    com::ComPtr<IClone> copy;
    HRESULT hr = clonable->Clone(copy.Put());
    if (FAILED(hr)) return hr;
    auto copied = copy.As<IUxSymbol>();
    if (!copied) return E_NOINTERFACE;
    hr = copied->put_RasterMode(SymR2_NOTXORPEN);
    // Assigned only once the raster mode is set, so a failure on the way leaves the caller's
    // symbol as it was.
    if (SUCCEEDED(hr)) *symbol = copied;
    return hr;
}

Box SpannedBox(ge::Point2d a, ge::Point2d b) {
    // The order is xMin, xMax, yMin, yMax: the points (5, 1) and (2, 7) give 2, 5, 1, 7.
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

HRESULT MakePolyline(std::span<const ge::Point2d> points, IUxGePolyline2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    com::ComPtr<IUxGeCurve2d> curve;
    // Create hands out the curve interface, so the polyline interface is asked for separately
    // below.
    const HRESULT hr = UxGePolyline2d::Create({points.begin(), points.end()}, curve.Put());
    if (FAILED(hr)) return hr;
    return curve.As<IUxGePolyline2d>().CopyTo(result);
}

HRESULT MakeBezier(std::span<const ge::Point2d> controlPoints, IUxGeBezier** result) {
    return UxGeBezier::Create({controlPoints.begin(), controlPoints.end()}, result);
}

HRESULT DrawPolylineOf(IDisplay* display, IUxSymbol* symbol, std::span<const ge::Point2d> points) {
    if (points.size() < 2) return S_OK;
    com::ComPtr<IUxGePolyline2d> polyline;
    const HRESULT hr = MakePolyline(points, polyline.Put());
    if (FAILED(hr)) return hr;
    return display->DrawPolyline(polyline.Get(), symbol, nullptr, 0.0, 0.0);
}

HRESULT DrawBoxOf(IDisplay* display, IUxSymbol* symbol, const Box& box) {
    com::ComPtr<IUxGeBound2d> bound;
    const HRESULT hr = UxGeBound2d::Create(box, bound.Put());
    if (FAILED(hr)) return hr;
    return display->DrawBound(bound.Get(), symbol, nullptr, 0.0, 0.0);
}

HRESULT DrawBezierOf(IDisplay* display, IUxSymbol* symbol, std::span<const ge::Point2d> controlPoints) {
    // A cubic segment needs four control points; fewer draw nothing and still count as success.
    if (controlPoints.size() < 4) return S_OK;
    com::ComPtr<IUxGeBezier> bezier;
    const HRESULT hr = MakeBezier(controlPoints, bezier.Put());
    if (FAILED(hr)) return hr;
    return display->DrawBezier(bezier.Get(), symbol, nullptr, 0.0, 0.0);
}

}  // namespace ux
