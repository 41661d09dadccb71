#pragma once
// Helpers for the view classes' tests: an image to draw on with a device context as the view
// interfaces pass it, a window over such an image, and geometry made by class identifier.
#include <QImage>

#include <initializer_list>
#include <memory>
#include <set>
#include <utility>

#include "core/interfaces/DeviceHandles.h"
#include "platform/gdi/DeviceContext.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/platform/gdi/GuiApplicationForTests.h"

namespace view_test {

using PixelSet = std::set<std::pair<int, int>>;
using core_test::Make;

constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);
constexpr gdi::COLORREF kBlack = gdi::RGB(0, 0, 0);
constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0);

// A white image and a device context on it.
struct Canvas {
    explicit Canvas(int width = 100, int height = 100, gdi::COLORREF fill = kWhite)
        : image(width, height, QImage::Format_RGB32),
          dc((image.fill(qRgb(gdi::GetRValue(fill), gdi::GetGValue(fill), gdi::GetBValue(fill))), image)) {}

    OLE_HANDLE Handle() { return ux::ToHandle(&dc); }
    gdi::COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    PixelSet WithColor(gdi::COLORREF color) const {
        PixelSet found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (dc.GetPixel(x, y) == color) found.insert({x, y});
        return found;
    }
    PixelSet NotColor(gdi::COLORREF color) const {
        PixelSet found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (dc.GetPixel(x, y) != color) found.insert({x, y});
        return found;
    }
    // Pixels of another colour than `color` inside the rectangle left..right, top..bottom.
    int CountNot(gdi::COLORREF color, int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (dc.GetPixel(x, y) != color && dc.GetPixel(x, y) != gdi::CLR_INVALID) ++count;
        return count;
    }

    QImage image;
    gdi::DeviceContext dc;
};

// A window whose back buffer is a canvas; counts how often its context is taken and handed back.
class CanvasWindow : public ux::DrawingWindow {
public:
    CanvasWindow(int width, int height) : canvas(width, height) {}
    gdi::DeviceContext* GetDC() override {
        ++taken;
        return &canvas.dc;
    }
    void ReleaseDC(gdi::DeviceContext* dc) override {
        EXPECT_EQ(dc, &canvas.dc);
        ++handedBack;
    }
    void InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        invalidated.push_back(gdi::RECT{left, top, right, bottom});
    }
    OLE_HANDLE Handle() { return ux::ToHandle(static_cast<ux::DrawingWindow*>(this)); }

    Canvas canvas;
    int taken = 0;
    int handedBack = 0;
    std::vector<gdi::RECT> invalidated;
};

struct Xy {
    double x, y;
};

inline com::ComPtr<IUxGePolyline2d> MakePolyline(std::initializer_list<Xy> points) {
    auto line = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const Xy& p : points) line->Add(p.x, p.y);
    return line;
}

inline com::ComPtr<IUxGeLineSeg2d> MakeSegment(double x1, double y1, double x2, double y2) {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(x1, y1, x2, y2);
    return line;
}

inline com::ComPtr<IUxGeBound2d> MakeBound(double xMin, double xMax, double yMin, double yMax) {
    auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    bound->set(xMin, xMax, yMin, yMax);
    return bound;
}

inline com::ComPtr<IUxGeCircArc2d> MakeCircle(double cx, double cy, double r) {
    auto circle = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    circle->setCR(core_test::MakePoint(cx, cy).Get(), r);
    return circle;
}

inline com::ComPtr<IUxGeBezier> MakeBezier(std::initializer_list<Xy> points) {
    auto bezier = Make<IUxGeBezier>(CLSID_UxGeBezier);
    for (const Xy& p : points) bezier->Add(p.x, p.y);
    return bezier;
}

inline com::ComPtr<IUxSymbol> MakeSymbol(gdi::COLORREF colour, SymbolRasterOpCode rop = SymR2_COPYPEN) {
    auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
    symbol->put_LineColor(colour);
    symbol->put_RasterMode(rop);
    return symbol;
}

// Binds the symbol with one map unit per pixel, map y up, the map origin at the device point
// (originX, originY).
inline void BindPixelMapping(IUxSymbol* symbol, Canvas& canvas, double originX = 0, double originY = 0) {
    ASSERT_EQ(symbol->SetDeviceContent2(canvas.Handle(), 1.0, -1.0, originX, originY, 0.0, 0.0), S_OK);
}

}  // namespace view_test
