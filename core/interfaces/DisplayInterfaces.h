#pragma once
// The drawing surface of a view and its map-to-device mapping.
//
// Map coordinates are doubles with y up; device coordinates are whole pixels with y down. The
// transformation shows its visible window of the map whole and centred in its device frame,
// widened in one direction to the frame's proportions (the fitted bounds). The display binds a
// symbol to its device context with that mapping around every primitive it draws.
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/SymbolInterface.h"

struct IDisplayTransformation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IDisplayTransformation);
    // The device rectangle that shows the map; each pair is stored sorted.
    virtual HRESULT SetFrame(LONG x1, LONG x2, LONG y1, LONG y2) = 0;
    virtual HRESULT GetFrame(LONG* x1, LONG* x2, LONG* y1, LONG* y2) = 0;
    // Zooms to the window, unless it is too large, too small or makes the data vanish; refused
    // requests change nothing and still succeed.
    virtual HRESULT SetVisibleBounds(double x1, double x2, double y1, double y2) = 0;
    virtual HRESULT GetVisibleBounds(double* x1, double* x2, double* y1, double* y2) = 0;
    virtual HRESULT GetFittedBounds(double* x1, double* x2, double* y1, double* y2) = 0;
    virtual HRESULT ToMapPoint(LONG nDevX, LONG nDevy, double* X, double* Y) = 0;
    // Not rounded.
    virtual HRESULT FromMapPoint(double xMap, double yMap, double* xDev, double* yDev) = 0;
    // A map distance in device units along x.
    virtual HRESULT ToPoints(double mapDis, double* DevDis) = 0;
    // The full extent of the data; stored sorted, taking effect at the next fit.
    virtual HRESULT SetBounds(double x1, double x2, double y1, double y2) = 0;
    virtual HRESULT GetBounds(double* x1, double* x2, double* y1, double* y2) = 0;
    virtual HRESULT get_DevsPerInch(double* pVal) = 0;
    virtual HRESULT put_DevsPerInch(double newVal) = 0;
    // Map units per device unit of the visible window.
    virtual HRESULT get_Resolution(double* pVal) = 0;
    // Map units per millimetre of screen.
    virtual HRESULT get_ZoomResolution(double* pVal) = 0;
    virtual HRESULT put_ZoomResolution(double newVal) = 0;
    // The x axis mirrored on screen.
    virtual HRESULT get_XReverseDirection(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_XReverseDirection(VARIANT_BOOL newVal) = 0;
    // The vertical scale divided by the horizontal one; values up to 0.001 are ignored.
    virtual HRESULT get_YXViewScale(double* pVal) = 0;
    virtual HRESULT put_YXViewScale(double newVal) = 0;

protected:
    ~IDisplayTransformation() = default;
};

struct IDisplay : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IDisplay);
    // The display's own transformation, with a reference for the caller.
    virtual HRESULT get_DisplayTransform(IDisplayTransformation** pVal) = 0;
    // The window drawn into: an OLE_HANDLE holding a ux::DrawingWindow* (DeviceHandles.h).
    virtual HRESULT get_hWnd(OLE_HANDLE* pVal) = 0;
    virtual HRESULT put_hWnd(OLE_HANDLE newVal) = 0;
    // Binds the symbol to the context (the display's own when nHdc is 0) with the current mapping.
    virtual HRESULT StartDrawing(OLE_HANDLE nHdc, IUxSymbol* pSym) = 0;
    virtual HRESULT FinishDrawing(IUxSymbol* pSym) = 0;
    // Each Draw method binds the symbol, lets it draw the geometry and releases it; nothing is drawn
    // without both a geometry and a symbol.
    virtual HRESULT DrawPolyline(IUxGePolyline2d* pLine, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                                 double yOffset) = 0;
    virtual HRESULT DrawBound(IUxGeBound2d* pBound, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                              double yOffset) = 0;
    // By the geometry's type code; NURBS curves are not drawn.
    virtual HRESULT Draw(IUxGeEntity2d* pEntity, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                         double yOffset) = 0;
    virtual HRESULT DrawCircle(IUxGeCircArc2d* pCircle, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                               double yOffset) = 0;
    // Whether the box overlaps the fitted window, touching edges included.
    virtual HRESULT IsInnerRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT DrawPoint(IUxGePoint2d* pPt, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                              double yOffset) = 0;
    virtual HRESULT DrawEllipArc(IUxGeEllipArc2d* pEllip, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                                 double yOffset) = 0;
    virtual HRESULT DrawCompositeCurve(IUxGeCompositeCurve2d* pCurve, IUxSymbol* pSym, IExternAttrib* pAttrib,
                                       double xOffset, double yOffset) = 0;
    virtual HRESULT DrawLine(IUxGeLineSeg2d* pLine, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                             double yOffset) = 0;
    virtual HRESULT DrawBezier(IUxGeBezier* pBezier, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                               double yOffset) = 0;
    // The device context the Draw methods use: an OLE_HANDLE holding a gdi::DeviceContext*.
    virtual HRESULT get_hdc(OLE_HANDLE* pVal) = 0;
    virtual HRESULT put_hdc(OLE_HANDLE newVal) = 0;
    // A context on the window's back buffer, handed back with ReleaseWndDC.
    virtual HRESULT GetWndDC(OLE_HANDLE* ndc) = 0;
    virtual HRESULT ReleaseWndDC(OLE_HANDLE ndc) = 0;
    virtual HRESULT DrawPolygon(ISet* pPolygons, IUxSymbol* pSym, double xOffset, double yOffset) = 0;
    // The display's own symbols, with a reference for the caller.
    virtual HRESULT GetDisableSymbol(IUxSymbol** pVal) = 0;
    virtual HRESULT GetSimpleArraySymbol(IUxSymbol** pVal) = 0;
    virtual HRESULT GetAnchorSymbol(IUxSymbol** pVal) = 0;
    // Draws nothing.
    virtual HRESULT Draw2(IUxGeEntity2d* pEntity, IUxSymbol* pSym, double xOffset, double yOffset, double xRotate,
                          double yRotate, double fAngle) = 0;

protected:
    ~IDisplay() = default;
};

// What a display knows of the whole drawing it draws, beyond the display contract: whether that
// drawing's copies are past the bound (kMostDrawingCopies, core/base/ArrayGrid.h), so that each
// of its arrays shows by its outline, as the output refuses it. Reached with QueryInterface; a
// display without it draws every array whose own copies stay within the bound. Not part of the
// type library.
struct IDisplayArrayOutlines : IUnknown {
    COM_INTERFACE(IDisplayArrayOutlines, IUnknown, 0xE7E84846, 0xCE77, 0x4367, 0xBA, 0xFC, 0x78, 0x14, 0x86, 0x75, 0x8F,
                  0x21);
    virtual HRESULT get_OutlinesArrays(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_OutlinesArrays(VARIANT_BOOL newVal) = 0;

protected:
    ~IDisplayArrayOutlines() = default;
};
