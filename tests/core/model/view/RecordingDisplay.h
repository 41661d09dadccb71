#pragma once
// A display that records what an entity asks it to draw instead of drawing: which call, with which
// symbol (and that symbol's line type at the time), which geometry kind or how many polygons, the
// lower left corner of what it draws and at which offset; an array's outline (DrawBound) too. Its
// disable and array symbols are real symbols of the library. It says it draws a drawing past the
// bound of copies when told to (OutlineArrays).
#include <algorithm>
#include <vector>

#include "tests/core/CoreTestSupport.h"

namespace core_test {

struct DrawCall {
    bool polygon = false;
    IUxSymbol* symbol = nullptr;
    SymbolLineType lineType = SymLS_SOLID;
    // The geometry kind drawn, for a single geometry.
    UXGEOTYPE type = UxPointEnt2dType;
    // The number of curves, for a polygon set.
    LONG count = 0;
    double x = 0.0;
    double y = 0.0;
    // The lower left corner of the geometry, polygons or bound drawn, before the offset.
    double left = 0.0;
    double bottom = 0.0;
    // An array's outline, drawn as a bound.
    bool outline = false;
};

class RecordingDisplay : public com::Object<com::NoModule, IDisplay, IDisplayArrayOutlines> {
public:
    RecordingDisplay()
        : disableSymbol_(Make<IUxSymbol>(CLSID_UxSymbol)), arraySymbol_(Make<IUxSymbol>(CLSID_UxSymbol)) {}

    const std::vector<DrawCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    IUxSymbol* DisableSymbol() const { return disableSymbol_.Get(); }
    IUxSymbol* ArraySymbol() const { return arraySymbol_.Get(); }
    void OutlineArrays(bool outline) { outlinesArrays_ = outline; }

    HRESULT get_OutlinesArrays(VARIANT_BOOL* pVal) override {
        *pVal = outlinesArrays_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_OutlinesArrays(VARIANT_BOOL newVal) override {
        outlinesArrays_ = newVal != VARIANT_FALSE;
        return S_OK;
    }

    HRESULT Draw(IUxGeEntity2d* pEntity, IUxSymbol* pSym, IExternAttrib*, double xOffset, double yOffset) override {
        DrawCall call = Begin(pSym, xOffset, yOffset);
        if (pEntity) {
            pEntity->get_type(&call.type);
            Corner(pEntity, call, true);
        }
        calls_.push_back(call);
        return S_OK;
    }
    HRESULT DrawPolygon(ISet* pPolygons, IUxSymbol* pSym, double xOffset, double yOffset) override {
        DrawCall call = Begin(pSym, xOffset, yOffset);
        call.polygon = true;
        if (pPolygons) pPolygons->get_Count(&call.count);
        for (LONG i = 0; i < call.count; ++i) {
            com::ComPtr<IUnknown> member;
            pPolygons->GetAt(i, member.Put());
            if (const auto geometry = member ? member.As<IUxGeEntity2d>() : nullptr)
                Corner(geometry.Get(), call, i == 0);
        }
        calls_.push_back(call);
        return S_OK;
    }
    HRESULT GetDisableSymbol(IUxSymbol** pVal) override { return disableSymbol_.CopyTo(pVal); }
    HRESULT GetSimpleArraySymbol(IUxSymbol** pVal) override { return arraySymbol_.CopyTo(pVal); }

    // Nothing else is expected of the display by an entity.
    HRESULT get_DisplayTransform(IDisplayTransformation**) override { return E_NOTIMPL; }
    HRESULT get_hWnd(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hWnd(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT StartDrawing(OLE_HANDLE, IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT FinishDrawing(IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT DrawPolyline(IUxGePolyline2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT DrawBound(IUxGeBound2d* pBound, IUxSymbol* pSym, IExternAttrib*, double xOffset, double yOffset) override {
        DrawCall call = Begin(pSym, xOffset, yOffset);
        call.outline = true;
        double right = 0.0, top = 0.0;
        if (pBound) pBound->get(&call.left, &right, &call.bottom, &top);
        calls_.push_back(call);
        return S_OK;
    }
    HRESULT DrawCircle(IUxGeCircArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT IsInnerRect(IUxGeBound2d*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DrawPoint(IUxGePoint2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT DrawEllipArc(IUxGeEllipArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT DrawCompositeCurve(IUxGeCompositeCurve2d*, IUxSymbol*, IExternAttrib*, double, double) override {
        return Unexpected();
    }
    HRESULT DrawLine(IUxGeLineSeg2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT DrawBezier(IUxGeBezier*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT get_hdc(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hdc(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT GetWndDC(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT ReleaseWndDC(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT GetAnchorSymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT Draw2(IUxGeEntity2d*, IUxSymbol*, double, double, double, double, double) override { return Unexpected(); }

private:
    static DrawCall Begin(IUxSymbol* symbol, double x, double y) {
        DrawCall call;
        call.symbol = symbol;
        call.x = x;
        call.y = y;
        if (symbol) symbol->get_LineType(&call.lineType);
        return call;
    }
    static void Corner(IUxGeEntity2d* geometry, DrawCall& call, bool first) {
        com::ComPtr<IUxGeBound2d> bound;
        if (FAILED(geometry->boundBlock(bound.Put())) || !bound) return;
        double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
        bound->get(&left, &right, &bottom, &top);
        call.left = first ? left : std::min(call.left, left);
        call.bottom = first ? bottom : std::min(call.bottom, bottom);
    }
    static HRESULT Unexpected() {
        ADD_FAILURE() << "the entity should draw through Draw and DrawPolygon only";
        return E_NOTIMPL;
    }

    com::ComPtr<IUxSymbol> disableSymbol_;
    com::ComPtr<IUxSymbol> arraySymbol_;
    std::vector<DrawCall> calls_;
    bool outlinesArrays_ = false;
};

}  // namespace core_test
