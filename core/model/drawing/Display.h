/*
 * Declares the display object that lends its device context and map transformation to symbols
 * while they draw. Callers set the context with put_hdc and the frame and window on the
 * transformation, then call Draw or the method for a known shape. Those calls bind and release the
 * symbol themselves; StartDrawing and FinishDrawing are the same two steps for callers that drive
 * a symbol directly.
 */
#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/model/drawing/DisplayTransformation.h"

namespace ux {

class Display : public UxObject<IDisplay, IDisplayArrayOutlines> {
public:
    HRESULT FinalConstruct();

    // IDisplay
    HRESULT get_DisplayTransform(IDisplayTransformation** pVal) override;
    HRESULT get_hWnd(OLE_HANDLE* pVal) override;
    HRESULT put_hWnd(OLE_HANDLE newVal) override;
    // A null symbol is an error here, while FinishDrawing and the Draw methods accept one and do
    // nothing.
    HRESULT StartDrawing(OLE_HANDLE nHdc, IUxSymbol* pSym) override;
    HRESULT FinishDrawing(IUxSymbol* pSym) override;
    HRESULT DrawPolyline(IUxGePolyline2d* pLine, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                         double yOffset) override;
    HRESULT DrawBound(IUxGeBound2d* pBound, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                      double yOffset) override;
    // Accepts any entity and forwards it by its reported type; kinds without a drawing method give
    // S_OK.
    HRESULT Draw(IUxGeEntity2d* pEntity, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                 double yOffset) override;
    HRESULT DrawCircle(IUxGeCircArc2d* pCircle, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                       double yOffset) override;
    // Answers VARIANT_FALSE with S_OK for a null bound.
    HRESULT IsInnerRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT DrawPoint(IUxGePoint2d* pPt, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                      double yOffset) override;
    HRESULT DrawEllipArc(IUxGeEllipArc2d* pEllip, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                         double yOffset) override;
    HRESULT DrawCompositeCurve(IUxGeCompositeCurve2d* pCurve, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                               double yOffset) override;
    HRESULT DrawLine(IUxGeLineSeg2d* pLine, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                     double yOffset) override;
    HRESULT DrawBezier(IUxGeBezier* pBezier, IUxSymbol* pSym, IExternAttrib* pAttrib, double xOffset,
                       double yOffset) override;
    HRESULT get_hdc(OLE_HANDLE* pVal) override;
    HRESULT put_hdc(OLE_HANDLE newVal) override;
    // Only hands the context out; drawing uses it once the caller passes it to put_hdc or
    // StartDrawing.
    HRESULT GetWndDC(OLE_HANDLE* ndc) override;
    HRESULT ReleaseWndDC(OLE_HANDLE ndc) override;
    HRESULT DrawPolygon(ISet* pPolygons, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT GetDisableSymbol(IUxSymbol** pVal) override;
    HRESULT GetSimpleArraySymbol(IUxSymbol** pVal) override;
    HRESULT GetAnchorSymbol(IUxSymbol** pVal) override;
    HRESULT Draw2(IUxGeEntity2d* pEntity, IUxSymbol* pSym, double xOffset, double yOffset, double xRotate,
                  double yRotate, double fAngle) override;

    // IDisplayArrayOutlines
    HRESULT get_OutlinesArrays(VARIANT_BOOL* pVal) override;
    HRESULT put_OutlinesArrays(VARIANT_BOOL newVal) override;

private:
    // Binds the symbol to the display's context, runs the drawing and releases the symbol again;
    // nothing without both a geometry and a symbol.
    template <class DrawWithSymbol>
    HRESULT Bracketed(const void* geometry, IUxSymbol* symbol, DrawWithSymbol&& draw);
    // Draw's dispatch for a geometry type: the geometry as its own interface, to the method for it.
    template <class I>
    HRESULT DrawAs(IUxGeEntity2d* entity, REFIID iid,
                   HRESULT (Display::*method)(I*, IUxSymbol*, IExternAttrib*, double, double), IUxSymbol* symbol,
                   IExternAttrib* attrib, double xOffset, double yOffset);

    // The 65th nested level is skipped with S_OK, and the pieces around it are still drawn.
    static constexpr int kMaxCompositeDepth = 64;

    // Held as the concrete class because StartDrawing reads Frame(), Fitted() and IsXReversed()
    // from it directly.
    com::ComPtr<DisplayTransformation> transform_;
    OLE_HANDLE hWnd_ = 0;
    // Used by the Draw methods, and by StartDrawing when it is given 0.
    OLE_HANDLE hdc_ = 0;
    com::ComPtr<IUxSymbol> anchorSymbol_;
    com::ComPtr<IUxSymbol> simpleArraySymbol_;
    com::ComPtr<IUxSymbol> disableSymbol_;
    // Composites being drawn at this moment; back at 0 once the outermost one returns.
    int compositeDepth_ = 0;
    bool outlinesArrays_ = false;
};

}  // namespace ux
