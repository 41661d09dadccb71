/*
 * Draws geometry through a symbol, placed by the display's own map-to-device transformation. The
 * Draw methods for single shapes go through Bracketed, which has StartDrawing bind the symbol to
 * the device context and to scales taken from the fitted window, runs the symbol's matching method
 * and then releases the symbol. Draw picks one of these methods by the type an entity reports, and
 * a composite comes back to Draw once for each piece. The stored context and the transformation
 * are shared by these calls, so both need to be set up before drawing.
 */
#include "core/model/drawing/Display.h"

#include "core/model/drawing/UxSymbol.h"
#include "platform/gdi/Types.h"

namespace ux {

namespace {

// A null out pointer is answered with S_OK here, whereas the property getters below return
// E_POINTER for it.
HRESULT HandOutSymbol(const com::ComPtr<IUxSymbol>& symbol, IUxSymbol** out) { return out ? symbol.CopyTo(out) : S_OK; }

}  // namespace

// StartDrawing and IsInnerRect use transform_ without a null check, so the display is usable only
// after this has succeeded. The symbols are created in turn; the first failure skips the rest and
// is returned.
HRESULT Display::FinalConstruct() {
    transform_ = com::MakeObject<DisplayTransformation>();
    if (!transform_) return E_OUTOFMEMORY;
    HRESULT hr = UxSymbol::Create(gdi::RGB(0, 128, 0), anchorSymbol_.Put());
    if (SUCCEEDED(hr)) hr = UxSymbol::Create(gdi::RGB(0, 255, 0), simpleArraySymbol_.Put());
    if (SUCCEEDED(hr)) hr = UxSymbol::Create(gdi::RGB(200, 200, 200), disableSymbol_.Put());
    return hr;
}

HRESULT Display::get_DisplayTransform(IDisplayTransformation** pVal) {
    // The caller gets the display's own transformation, so a frame or window set on it governs the
    // next StartDrawing.
    if (!pVal) return E_POINTER;
    return com::ComPtr<IDisplayTransformation>(transform_.Get()).CopyTo(pVal);
}

HRESULT Display::get_hWnd(OLE_HANDLE* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = hWnd_;
    return S_OK;
}

HRESULT Display::put_hWnd(OLE_HANDLE newVal) {
    hWnd_ = newVal;
    return S_OK;
}

HRESULT Display::StartDrawing(OLE_HANDLE nHdc, IUxSymbol* pSym) {
    if (!pSym) return E_POINTER;
    const DeviceFrame& frame = transform_->Frame();
    const MapRect& fitted = transform_->Fitted();
    // Map units per pixel: a fitted window of 400 by 300 in a frame of 800 by 600 gives 0.5 on
    // both axes.
    const double xWorldPerDev = fitted.Width() / frame.Width();
    const double yWorldPerDev = fitted.Height() / frame.Height();
    // A context passed in serves this binding only; hdc_ keeps its value.
    const OLE_HANDLE hdc = nHdc ? nHdc : hdc_;
    // The device reference point is the frame's left-bottom corner; a mirrored x axis puts the map's
    // right edge there.
    if (transform_->IsXReversed()) {
        // With a fitted x range of 0 to 400, 0.5 units per pixel and frame.x1 at 0, map x 300
        // lands at (300 - 400) / -0.5 = 200.
        return pSym->SetDeviceContent2(hdc, -xWorldPerDev, -yWorldPerDev, frame.x1, frame.y2, fitted.x2, fitted.y1);
    }
    // The y scale is negative because device y grows downward and map y upward: a point 75 units
    // above fitted.y1 at 0.5 units per pixel lies 150 pixels above frame.y2.
    return pSym->SetDeviceContent2(hdc, xWorldPerDev, -yWorldPerDev, frame.x1, frame.y2, fitted.x1, fitted.y1);
}

HRESULT Display::FinishDrawing(IUxSymbol* pSym) { return pSym ? pSym->ReleaseSymbolContent() : S_OK; }

template <class DrawWithSymbol>
HRESULT Display::Bracketed(const void* geometry, IUxSymbol* symbol, DrawWithSymbol&& draw) {
    if (!geometry || !symbol) return S_OK;
    // Binds with hdc_, so a context given only to an earlier StartDrawing is not used here. When
    // the binding fails, neither the drawing nor the release runs.
    HRESULT hr = StartDrawing(hdc_, symbol);
    if (FAILED(hr)) return hr;
    hr = draw();
    // Runs whether or not the drawing succeeded; its own result is dropped so that the caller sees
    // the drawing's.
    FinishDrawing(symbol);
    return hr;
}

HRESULT Display::DrawPolyline(IUxGePolyline2d* pLine, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                              double yOffset) {
    return Bracketed(pLine, pSym, [&] { return pSym->DrawPolyline2d(pLine, pAttrib, xOffset, yOffset); });
}

HRESULT Display::DrawBound(IUxGeBound2d* pBound, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                           double yOffset) {
    return Bracketed(pBound, pSym, [&] { return pSym->DrawBound(pBound, pAttrib, xOffset, yOffset); });
}

HRESULT Display::DrawCircle(IUxGeCircArc2d* pCircle, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                            double yOffset) {
    return Bracketed(pCircle, pSym, [&] { return pSym->DrawCircle(pCircle, pAttrib, xOffset, yOffset); });
}

HRESULT Display::DrawPoint(IUxGePoint2d* pPt, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset, double yOffset) {
    return Bracketed(pPt, pSym, [&] { return pSym->DrawPoint(pPt, pAttrib, xOffset, yOffset); });
}

HRESULT Display::DrawEllipArc(IUxGeEllipArc2d* pEllip, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                              double yOffset) {
    return Bracketed(pEllip, pSym, [&] { return pSym->DrawEllipArc(pEllip, pAttrib, xOffset, yOffset); });
}

HRESULT Display::DrawLine(IUxGeLineSeg2d* pLine, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                          double yOffset) {
    return Bracketed(pLine, pSym, [&] { return pSym->DrawLine(pLine, pAttrib, xOffset, yOffset); });
}

HRESULT Display::DrawBezier(IUxGeBezier* pBezier, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                            double yOffset) {
    return Bracketed(pBezier, pSym, [&] { return pSym->DrawBezier(pBezier, pAttrib, xOffset, yOffset); });
}

// Takes a set and no attributes, so Draw's dispatch has no route to it.
HRESULT Display::DrawPolygon(ISet* pPolygons, IUxSymbol* pSym, double xOffset, double yOffset) {
    return Bracketed(pPolygons, pSym, [&] { return pSym->DrawPolygon(pPolygons, xOffset, yOffset); });
}

HRESULT Display::DrawCompositeCurve(IUxGeCompositeCurve2d* pCurve, IUxSymbol* pSym, IExternAttrib* pAttrib,
                                    double xOffset, double yOffset) {
    // Not bracketed itself, because each simple piece binds and releases the symbol in its own
    // call, reached through Draw.
    if (!pCurve || !pSym) return S_OK;
    // A composite may hold composites; one that holds itself, directly or further down, would
    // otherwise never end.
    if (compositeDepth_ >= kMaxCompositeDepth) return S_OK;
    // Every path from here must reach the decrement below; a return in between would use up a
    // level for all later composites.
    ++compositeDepth_;
    LONG count = 0;
    HRESULT hr = pCurve->GetCount(&count);
    // The first piece that fails ends the loop, and its result is returned; pieces already drawn
    // stay drawn.
    for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
        com::ComPtr<IUxGeCurve2d> piece;
        hr = pCurve->GetCurve(i, piece.Put());
        if (SUCCEEDED(hr)) hr = Draw(piece.Get(), pSym, pAttrib, xOffset, yOffset);
    }
    --compositeDepth_;
    return hr;
}

template <class I>
HRESULT Display::DrawAs(IUxGeEntity2d* entity, REFIID iid,
                        HRESULT (Display::*method)(I*, IUxSymbol*, IExternAttrib*, double, double), IUxSymbol* symbol,
                        IExternAttrib* attrib, double xOffset, double yOffset) {
    // Asked by identifier, so that geometry interfaces this library only names can be passed on.
    void* raw = nullptr;
    // An entity that reports a type but does not offer its interface is skipped without an error,
    // so the rest of a composite still gets drawn.
    if (FAILED(entity->QueryInterface(iid, &raw)) || !raw) return S_OK;
    // Every interface derives from IUnknown alone, so the pointer is also its IUnknown.
    com::ComPtr<IUnknown> reference;
    // Takes over the reference QueryInterface added, which is then released on return, after the
    // drawing method has finished.
    reference.Attach(static_cast<IUnknown*>(raw));
    return (this->*method)(static_cast<I*>(raw), symbol, attrib, xOffset, yOffset);
}

HRESULT Display::Draw(IUxGeEntity2d* pEntity, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset, double yOffset) {
    if (!pEntity || !pSym) return S_OK;
    // Starts as a kind that is not drawn, so a get_type that succeeds without writing a type leads
    // to the default case.
    UXGEOTYPE type = UxNurbCurve2dType;
    const HRESULT hr = pEntity->get_type(&type);
    if (FAILED(hr)) return hr;
    // The interface type is deduced from the method, not from the identifier. The two in each case
    // below must name the same interface, since DrawAs casts an untyped pointer.
    const auto as = [&](REFIID iid, auto method) {
        return DrawAs(pEntity, iid, method, pSym, pAttrib, xOffset, yOffset);
    };
    switch (type) {
    case UxPointEnt2dType:
        return as(IID_IUxGePoint2d, &Display::DrawPoint);
    case UxLine2dType:
        return as(IID_IUxGeLineSeg2d, &Display::DrawLine);
    case UxPolyline2dType:
        return as(IID_IUxGePolyline2d, &Display::DrawPolyline);
    case UxCircArc2dType:
        return as(IID_IUxGeCircArc2d, &Display::DrawCircle);
    case UxEllipArc2dType:
        return as(IID_IUxGeEllipArc2d, &Display::DrawEllipArc);
    case UxCompositeCurve2dType:
        return as(IID_IUxGeCompositeCurve2d, &Display::DrawCompositeCurve);
    case UxBezierCurve2dType:
        return as(IID_IUxGeBezier, &Display::DrawBezier);
    case UxEnvelopeType:
        return as(IID_IUxGeBound2d, &Display::DrawBound);
    default:
        return S_OK;  // NURBS curves and unknown kinds are not drawn
    }
}

HRESULT Display::IsInnerRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pBound) return S_OK;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    const HRESULT hr = pBound->get(&xMin, &xMax, &yMin, &yMax);
    if (FAILED(hr)) return hr;
    const MapRect& f = transform_->Fitted();
    // Tests for overlap, not containment, and shared edges count: a fitted x range of 0 to 400
    // accepts a bound that starts at x = 400.
    if (f.x2 >= xMin && f.x1 <= xMax && f.y2 >= yMin && f.y1 <= yMax) *pRes = VARIANT_TRUE;
    return S_OK;
}

HRESULT Display::get_hdc(OLE_HANDLE* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = hdc_;
    return S_OK;
}

HRESULT Display::put_hdc(OLE_HANDLE newVal) {
    hdc_ = newVal;
    return S_OK;
}

HRESULT Display::GetWndDC(OLE_HANDLE* ndc) {
    if (!ndc) return E_POINTER;
    DrawingWindow* window = ToDrawingWindow(hWnd_);
    gdi::DeviceContext* dc = window ? window->GetDC() : nullptr;
    *ndc = ToHandle(dc);
    // Without a window, or a window without a back buffer, there is nothing to draw on.
    return dc ? S_OK : E_HANDLE;
}

HRESULT Display::ReleaseWndDC(OLE_HANDLE ndc) {
    DrawingWindow* window = ToDrawingWindow(hWnd_);
    // The window is looked up again from hWnd_, so a context must be given back before put_hWnd
    // names another window.
    if (window && ndc) window->ReleaseDC(ToDeviceContext(ndc));
    return S_OK;
}

HRESULT Display::GetDisableSymbol(IUxSymbol** pVal) { return HandOutSymbol(disableSymbol_, pVal); }
HRESULT Display::GetSimpleArraySymbol(IUxSymbol** pVal) { return HandOutSymbol(simpleArraySymbol_, pVal); }
HRESULT Display::GetAnchorSymbol(IUxSymbol** pVal) { return HandOutSymbol(anchorSymbol_, pVal); }

HRESULT Display::Draw2(IUxGeEntity2d*, IUxSymbol*, double, double, double, double, double) { return S_OK; }

HRESULT Display::get_OutlinesArrays(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = outlinesArrays_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Display::put_OutlinesArrays(VARIANT_BOOL newVal) {
    // Anything but VARIANT_FALSE counts as on, so a 1 put in reads back as VARIANT_TRUE, which is
    // -1.
    outlinesArrays_ = newVal != VARIANT_FALSE;
    return S_OK;
}

}  // namespace ux
