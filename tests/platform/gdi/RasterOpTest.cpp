// The sixteen binary raster operations, drawn with a pen onto a known pixel, against the
// definitions written out by name.
#include <gtest/gtest.h>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"

namespace gdi_test {
namespace {

using namespace gdi;

// Pairs an operation code with a plain function that says what pen and destination should combine
// to. The table's lambdas capture nothing, so they convert to the function pointer held here, and
// the test loop calls it with whole colours.
struct Rop2Case {
    int code;
    const char* name;
    std::uint32_t (*expected)(std::uint32_t pen, std::uint32_t destination);
};

// The functions work on all 32 bits, so those that invert also set the top byte, which is no part
// of a colour. The caller has to mask the result before comparing it.
const Rop2Case kRop2Cases[] = {
    {R2_BLACK, "R2_BLACK", [](std::uint32_t, std::uint32_t) { return 0u; }},
    {R2_NOTMERGEPEN, "R2_NOTMERGEPEN", [](std::uint32_t p, std::uint32_t d) { return ~(p | d); }},
    {R2_MASKNOTPEN, "R2_MASKNOTPEN", [](std::uint32_t p, std::uint32_t d) { return ~p & d; }},
    {R2_NOTCOPYPEN, "R2_NOTCOPYPEN", [](std::uint32_t p, std::uint32_t) { return ~p; }},
    {R2_MASKPENNOT, "R2_MASKPENNOT", [](std::uint32_t p, std::uint32_t d) { return p & ~d; }},
    {R2_NOT, "R2_NOT", [](std::uint32_t, std::uint32_t d) { return ~d; }},
    {R2_XORPEN, "R2_XORPEN", [](std::uint32_t p, std::uint32_t d) { return p ^ d; }},
    {R2_NOTMASKPEN, "R2_NOTMASKPEN", [](std::uint32_t p, std::uint32_t d) { return ~(p & d); }},
    {R2_MASKPEN, "R2_MASKPEN", [](std::uint32_t p, std::uint32_t d) { return p & d; }},
    {R2_NOTXORPEN, "R2_NOTXORPEN", [](std::uint32_t p, std::uint32_t d) { return ~(p ^ d); }},
    {R2_NOP, "R2_NOP", [](std::uint32_t, std::uint32_t d) { return d; }},
    {R2_MERGENOTPEN, "R2_MERGENOTPEN", [](std::uint32_t p, std::uint32_t d) { return ~p | d; }},
    {R2_COPYPEN, "R2_COPYPEN", [](std::uint32_t p, std::uint32_t) { return p; }},
    {R2_MERGEPENNOT, "R2_MERGEPENNOT", [](std::uint32_t p, std::uint32_t d) { return p | ~d; }},
    {R2_MERGEPEN, "R2_MERGEPEN", [](std::uint32_t p, std::uint32_t d) { return p | d; }},
    {R2_WHITE, "R2_WHITE", [](std::uint32_t, std::uint32_t) { return ~0u; }},
};

TEST(GdiRasterOperation, EachBinaryOperationCombinesPenAndDestinationBitByBit) {
    // The red bytes 0x5A and 0x33 hold all four pairs of pen and destination bits (0/0, 0/1, 1/0,
    // 1/1), and so do the green ones, so two operations that differ in any one pair give different
    // colours.
    const COLORREF destination = RGB(0x5A, 0xC3, 0x0F);
    const COLORREF penColor = RGB(0x33, 0x66, 0xF0);
    for (const Rop2Case& c : kRop2Cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each code keeps the result of one operation from becoming the
        // destination of the next, and brings back the default mode that the SetROP2 check
        // expects.
        Canvas canvas(4, 1);
        canvas.dc.SetPixel(1, 0, destination);
        canvas.dc.SelectObject(CreatePen(PS_SOLID, 1, penColor));
        // SetROP2 returns the mode it replaces, which in a new context is R2_COPYPEN.
        EXPECT_EQ(canvas.dc.SetROP2(c.code), R2_COPYPEN);
        canvas.dc.MoveTo(1, 0);
        canvas.dc.LineTo(2, 0);  // draws (1, 0) alone
        // A COLORREF is laid out as 0x00BBGGRR, so the destination is 0x000FC35A and the pen
        // 0x00F06633. R2_XORPEN then gives 0x00FFA569 and R2_MASKPEN 0x00004212.
        EXPECT_EQ(canvas.At(1, 0), c.expected(penColor, destination) & 0x00FFFFFF);
        EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(2, 0), RGB(255, 255, 255));
        // The pixel stays opaque whatever the operation made of its colour bits.
        EXPECT_EQ(qAlpha(canvas.image.pixel(1, 0)), 255);
    }
}

TEST(GdiRasterOperation, BrushFillsUseTheOperationToo) {
    Canvas canvas(10, 10, RGB(0x0F, 0xF0, 0x3C));
    // Without an outline only the brush can change pixels inside the rectangle.
    canvas.dc.SelectObject(GetStockPen(NULL_PEN));
    canvas.dc.SelectObject(CreateSolidBrush(RGB(0xFF, 0x0F, 0x0F)));
    canvas.dc.SetROP2(R2_XORPEN);
    canvas.dc.Rectangle(0, 0, 6, 6);
    // Channel by channel this is 0xF0, 0xFF and 0x33.
    EXPECT_EQ(canvas.At(2, 2), RGB(0x0F ^ 0xFF, 0xF0 ^ 0x0F, 0x3C ^ 0x0F));
}

TEST(GdiRasterOperation, InvalidCodesAreRefusedAndKeepTheCurrentOne) {
    Canvas canvas;
    // A mode other than the default, so that a refused call falling back to R2_COPYPEN would be
    // noticed.
    canvas.dc.SetROP2(R2_NOTXORPEN);
    // The valid codes run from R2_BLACK = 1 to R2_WHITE = 16, so 0 and 17 lie just outside either
    // end. SetROP2 reports the refusal by returning 0.
    for (int code : {0, 17, -1}) {
        EXPECT_EQ(canvas.dc.SetROP2(code), 0);
        EXPECT_EQ(canvas.dc.GetROP2(), R2_NOTXORPEN);
    }
}

}  // namespace
}  // namespace gdi_test
