// The context's objects and state: selection with restore, saved states, device capabilities,
// pixels, and the image it draws into.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"

namespace gdi_test {
namespace {

using namespace gdi;

// A COLORREF holds red in the low byte, while a QRgb holds blue there. Passing one for the other
// swaps red and blue, which is why Canvas converts with ToQRgb.
TEST(GdiColorHelpers, StoreRedInTheLowByte) {
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(GetRValue(0x00563412), 0x12);
    EXPECT_EQ(GetGValue(0x00563412), 0x34);
    EXPECT_EQ(GetBValue(0x00563412), 0x56);
}

TEST(GdiDeviceContext, NeedsAThirtyTwoBitImage) {
    QImage indexed(10, 10, QImage::Format_Indexed8);
    // The braces matter: DeviceContext(indexed) as a statement would declare a new variable called
    // indexed and not construct from the image.
    EXPECT_THROW(DeviceContext{indexed}, std::invalid_argument);
    QImage null;
    EXPECT_THROW(DeviceContext{null}, std::invalid_argument);
    // The colour is written through the context and read back from the image. qRgb() has alpha
    // 255, so in the two formats with alpha the written pixel must also come out opaque.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage image(4, 4, format);
        image.fill(Qt::white);
        DeviceContext dc(image);
        EXPECT_EQ(dc.SetPixel(1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
        EXPECT_EQ(image.pixel(1, 1), qRgb(1, 2, 3));
    }
}

TEST(GdiDeviceContext, SelectingReturnsThePreviousObjectAndRefusesNoObject) {
    Canvas canvas;
    const Pen red = CreatePen(PS_DASH, 2, RGB(255, 0, 0));
    const Pen first = canvas.dc.SelectObject(red);
    EXPECT_EQ(first, GetStockPen(BLACK_PEN));
    // An empty pen converts to false and is refused with an empty result, and the red pen stays
    // selected. Callers can therefore pass on the result of a failed CreatePen without losing the
    // current pen.
    EXPECT_FALSE(canvas.dc.SelectObject(Pen{}));
    EXPECT_EQ(canvas.dc.GetCurrentPen(), red);
    EXPECT_EQ(canvas.dc.SelectObject(first), red);

    // NULL_BRUSH is a real object that can be selected and fills nothing, unlike the empty Brush{}
    // refused in the next step.
    EXPECT_EQ(canvas.dc.SelectObject(GetStockBrush(NULL_BRUSH)), GetStockBrush(WHITE_BRUSH));
    EXPECT_FALSE(canvas.dc.SelectObject(Brush{}));
    EXPECT_TRUE(canvas.dc.GetCurrentBrush().IsHollow());

    const Font font{.faceName = "DejaVu Sans", .height = -12};
    EXPECT_EQ(canvas.dc.SelectObject(font), Font{});
    EXPECT_EQ(canvas.dc.GetCurrentFont(), font);
}

TEST(GdiDeviceContext, ObjectsMadeFromUnknownArgumentsAreNoObjects) {
    EXPECT_FALSE(CreatePen(6, 1, 0));
    EXPECT_FALSE(CreatePen(-1, 1, 0));
    EXPECT_FALSE(CreatePen(PS_SOLID, -2, 0));
    // A null pen is still a pen: it converts to true, unlike the empty results above.
    EXPECT_TRUE(CreatePen(PS_NULL, 0, 0));
    EXPECT_FALSE(CreateBrushIndirect(LOGBRUSH{BS_HATCHED, 0, 1}));
    EXPECT_FALSE(CreateBrushIndirect(LOGBRUSH{7, 0, 0}));
    EXPECT_TRUE(CreateBrushIndirect(LOGBRUSH{BS_SOLID, RGB(1, 2, 3), 0}));
    // Stock pens and brushes share one numbering, so asking for a pen with a brush's index gives
    // no object.
    EXPECT_FALSE(GetStockPen(WHITE_BRUSH));
    EXPECT_FALSE(GetStockBrush(BLACK_PEN));
    // The colour keeps its 24 colour bits only.
    EXPECT_EQ(CreatePen(PS_SOLID, 1, 0xFF123456).Color(), 0x00123456u);
}

TEST(GdiDeviceContext, ModeSettersRefuseUnknownValues) {
    Canvas canvas;
    // On refusal the setter returns 0 and keeps the old mode.
    EXPECT_EQ(canvas.dc.SetBkMode(3), 0);
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(canvas.dc.SetPolyFillMode(0), 0);
    EXPECT_EQ(canvas.dc.GetPolyFillMode(), ALTERNATE);
    EXPECT_EQ(canvas.dc.SetArcDirection(3), 0);
    EXPECT_EQ(canvas.dc.SetStretchBltMode(5), 0);
    // A successful call returns the previous mode. Getting BLACKONWHITE here also shows that the
    // refused value 5 was not stored.
    EXPECT_EQ(canvas.dc.SetStretchBltMode(COLORONCOLOR), BLACKONWHITE);
    // Text alignment reports failure with GDI_ERROR because 0 is a valid previous value: TA_LEFT |
    // TA_TOP is 0.
    EXPECT_EQ(canvas.dc.SetTextAlign(4), GDI_ERROR);
    EXPECT_EQ(canvas.dc.SetTextAlign(TA_CENTER | TA_BASELINE), TA_LEFT | TA_TOP);
    EXPECT_EQ(canvas.dc.GetTextAlign(), TA_CENTER | TA_BASELINE);
}

// Saved states form a stack. A positive argument names a level and drops it with those above it,
// while -1 takes the most recent one.
TEST(GdiDeviceContext, RestoreDCBringsBackASavedState) {
    Canvas canvas;
    canvas.dc.MoveTo(5, 6);
    const int level = canvas.dc.SaveDC();
    EXPECT_EQ(level, 1);
    canvas.dc.SelectObject(CreatePen(PS_DOT, 0, RGB(1, 2, 3)));
    canvas.dc.SetROP2(R2_XORPEN);
    canvas.dc.SetTextColor(RGB(9, 9, 9));
    canvas.dc.MoveTo(50, 60);
    EXPECT_EQ(canvas.dc.SaveDC(), 2);
    canvas.dc.SetBkMode(TRANSPARENT);
    // The second state was saved after the XOR mode was set, so only the background mode goes back
    // and R2_XORPEN remains.
    EXPECT_TRUE(canvas.dc.RestoreDC(-1));
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(canvas.dc.GetROP2(), R2_XORPEN);
    EXPECT_TRUE(canvas.dc.RestoreDC(level));
    EXPECT_EQ(canvas.dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(canvas.dc.GetCurrentPen(), GetStockPen(BLACK_PEN));
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetCurrentPosition(), (POINT{5, 6}));
    // Restoring level 1 emptied the stack, so neither a level nor -1 finds anything, and 0 is no
    // level.
    EXPECT_FALSE(canvas.dc.RestoreDC(1));
    EXPECT_FALSE(canvas.dc.RestoreDC(-1));
    EXPECT_FALSE(canvas.dc.RestoreDC(0));
}

TEST(GdiDeviceContext, DeviceCapsDescribeTheImage) {
    Canvas canvas(800, 600);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(HORZRES), 800);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(VERTRES), 600);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSY), 96);
    // 800 / 96 * 25.4 = 211.67 millimetres, rounded to the nearest whole number.
    EXPECT_EQ(canvas.dc.GetDeviceCaps(HORZSIZE), 212);  // 800 / 96 inch
    EXPECT_EQ(canvas.dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(12345), 0);
    // A printer page tells its own resolution.
    EXPECT_TRUE(canvas.dc.SetPixelsPerInch(300, 600));
    EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSY), 600);
    // The size follows the new resolution: 800 / 300 * 25.4 = 67.7, rounded to 68. The pixel count
    // is unchanged.
    EXPECT_EQ(canvas.dc.GetDeviceCaps(HORZSIZE), 68);
    // A zero resolution is refused as a whole, and the values set before stay in force.
    EXPECT_FALSE(canvas.dc.SetPixelsPerInch(0, 96));
    EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSX), 300);
}

TEST(GdiDeviceContext, PixelsOutsideTheImageAreInvalid) {
    Canvas canvas(10, 10);
    // The first four points lie one pixel beyond each edge. The last one uses the extreme
    // integers, which an offset calculated before the range check would overflow.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {10, 0}, {0, 10}, {INT32_MIN, INT32_MAX}}) {
        EXPECT_EQ(canvas.dc.GetPixel(x, y), CLR_INVALID);
        EXPECT_EQ(canvas.dc.SetPixel(x, y, 0), CLR_INVALID);
    }
    EXPECT_EQ(canvas.dc.SetPixel(9, 9, RGB(4, 5, 6)), RGB(4, 5, 6));
    EXPECT_EQ(canvas.dc.GetPixel(9, 9), RGB(4, 5, 6));
}

TEST(GdiDeviceContext, DrawingLeavesCopiesOfTheImageAlone) {
    // The view's paint event copies the back buffer; later drawing must not show in the copy.
    Canvas canvas(20, 20);
    // A plain QImage copy shares its pixels with the original until one of them is written through
    // QImage, unlike copy(). The context must therefore make sure the canvas has its own pixels
    // before it writes.
    const QImage shown = canvas.image;
    canvas.dc.MoveTo(0, 5);
    // A line stops before its end point, so going to x 20 draws up to the last column, 19.
    canvas.dc.LineTo(20, 5);
    canvas.dc.SetPixel(3, 3, 0);
    EXPECT_EQ(shown.pixel(10, 5), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.At(10, 5), RGB(0, 0, 0));
}

}  // namespace
}  // namespace gdi_test
