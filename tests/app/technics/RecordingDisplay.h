/*
 * Stands in for a real display so that a test can check what was drawn, in which colour and on
 * which context. The code under test borrows a context with GetWndDC, sets it with put_hdc, draws,
 * then puts the old one back and releases the loan. Each line or point drawn is appended to a
 * public vector in drawing order, and its colour lookup also checks the context in use. Settled
 * then tells whether the loans balance and the display's own context is 0 again.
 */
#pragma once
// A display that records the lines and points the simulation draws (with their colours) instead
// of drawing them, and checks that each is drawn on a lent window context that is given back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "core/Ux.h"
#include "platform/com/Object.h"

namespace technics_test {

struct DrawnLine {
    double x0, y0, x1, y1;
    unsigned colour;
    // Coordinates may differ by less than 1e-9, which absorbs rounding, while the colour must
    // match exactly. The direction counts too: (0,0)-(1,0) does not equal (1,0)-(0,0).
    bool operator==(const DrawnLine& o) const {
        const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
        return near(x0, o.x0) && near(y0, o.y0) && near(x1, o.x1) && near(y1, o.y1) && colour == o.colour;
    }
    friend std::ostream& operator<<(std::ostream& out, const DrawnLine& l) {
        // The stream keeps its number base, so it is set back to decimal or later integers in the
        // same message would print in hex.
        return out << "(" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ") #" << std::hex << l.colour
                   << std::dec;
    }
};

struct DrawnPoint {
    double x, y;
    unsigned colour;
    // Unlike lines, points compare exactly: 0.1 + 0.2 does not equal 0.3 here, though it does as a
    // line's coordinate.
    bool operator==(const DrawnPoint&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const DrawnPoint& p) {
        return out << "(" << p.x << "," << p.y << ") #" << std::hex << p.colour << std::dec;
    }
};

class RecordingDisplay : public com::Object<com::NoModule, IDisplay> {
public:
    std::vector<DrawnLine> lines;
    std::vector<DrawnPoint> points;
    // Called after each line is recorded (a stop request, a look at the caller's state).
    std::function<void()> onLine;

    HRESULT DrawLine(IUxGeLineSeg2d* pLine, IUxSymbol* pSym, IExternAttrib*, double, double) override {
        DrawnLine line{};
        pLine->get(&line.x0, &line.y0, &line.x1, &line.y1);
        line.colour = ColourOf(pSym);
        lines.push_back(line);
        // Runs after the push, so the callback already finds the new line at the back of the
        // vector. Points trigger no callback.
        if (onLine) onLine();
        return S_OK;
    }
    HRESULT DrawPoint(IUxGePoint2d* pPt, IUxSymbol* pSym, IExternAttrib*, double, double) override {
        DrawnPoint point{};
        pPt->get(&point.x, &point.y);
        point.colour = ColourOf(pSym);
        points.push_back(point);
        return S_OK;
    }
    HRESULT GetWndDC(OLE_HANDLE* ndc) override {
        // Counts loans still open; each release takes one off, so two loans and one release leave
        // 1 and Settled is false.
        ++lent_;
        *ndc = kWindowContext;
        return S_OK;
    }
    HRESULT ReleaseWndDC(OLE_HANDLE ndc) override {
        EXPECT_EQ(ndc, kWindowContext);
        --lent_;
        return S_OK;
    }
    HRESULT get_hdc(OLE_HANDLE* pVal) override {
        *pVal = hdc_;
        return S_OK;
    }
    HRESULT put_hdc(OLE_HANDLE newVal) override {
        hdc_ = newVal;
        return S_OK;
    }
    // Every context lent was given back, and the display's own is as it was.
    bool Settled() const { return lent_ == 0 && hdc_ == 0; }

    // From here to Draw2 the calls record nothing and leave their out parameters unset, so a test
    // sees such a drawing only through the failed result.
    HRESULT get_DisplayTransform(IDisplayTransformation**) override { return E_NOTIMPL; }
    HRESULT get_hWnd(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hWnd(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT StartDrawing(OLE_HANDLE, IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT FinishDrawing(IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT DrawPolyline(IUxGePolyline2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT DrawBound(IUxGeBound2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT Draw(IUxGeEntity2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT DrawCircle(IUxGeCircArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT IsInnerRect(IUxGeBound2d*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DrawEllipArc(IUxGeEllipArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT DrawCompositeCurve(IUxGeCompositeCurve2d*, IUxSymbol*, IExternAttrib*, double, double) override {
        return E_NOTIMPL;
    }
    HRESULT DrawBezier(IUxGeBezier*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT DrawPolygon(ISet*, IUxSymbol*, double, double) override { return E_NOTIMPL; }
    HRESULT GetDisableSymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT GetSimpleArraySymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT GetAnchorSymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT Draw2(IUxGeEntity2d*, IUxSymbol*, double, double, double, double, double) override { return E_NOTIMPL; }

private:
    // Differs from the initial 0 of the display's own context, so drawing without setting the lent
    // one first fails the check in ColourOf.
    static constexpr OLE_HANDLE kWindowContext = 0x5150;

    // Drawing happens only on the lent context.
    unsigned ColourOf(IUxSymbol* symbol) const {
        // A failed expectation does not stop the call, so the line or point is still recorded with
        // its colour.
        EXPECT_EQ(hdc_, kWindowContext);
        OLE_COLOR colour = 0;
        symbol->get_LineColor(&colour);
        return static_cast<unsigned>(colour);
    }

    OLE_HANDLE hdc_ = 0;
    int lent_ = 0;
};

}  // namespace technics_test
