// The clip rectangle: every family of drawing calls leaves the pixels outside it alone and draws
// inside it exactly what it draws without a clip; the clip travels with the saved state.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"
#include "tests/platform/gdi/GuiApplicationForTests.h"

namespace gdi_test {
namespace {

using namespace gdi;

// A 24-bit bitmap of 40 x 40 pixels, every pixel a different colour.
std::vector<std::uint8_t> PictureInfo() {
    // The bytes not written below stay zero, so the compression field reads as BI_RGB and the
    // bitmap has no colour table.
    std::vector<std::uint8_t> info(40, 0);
    // Writes a value low byte first at a byte offset, the order a bitmap header uses whatever the
    // byte order of the host. The caller must keep at + bytes within the 40 bytes, because nothing
    // here checks it.
    auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) info[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    };
    put(0, 40, 4);
    put(4, 40, 4);
    // A positive height means the rows are stored bottom-up, so the first row of PictureBits() is
    // the lowest one on screen.
    put(8, 40, 4);
    put(12, 1, 2);
    put(14, 24, 2);
    return info;
}
// A row takes 40 * 3 = 120 bytes, already a multiple of four, so no padding is written. A width
// such as 41 would need it. The largest factor is 39 * 6 = 234, which still fits a byte, so no two
// pixels share a colour.
std::vector<std::uint8_t> PictureBits() {
    std::vector<std::uint8_t> bits;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) bits.insert(bits.end(), {std::uint8_t(x * 6), std::uint8_t(y * 6), 0x80});
    }
    return bits;
}

// One drawing call under test. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores. The draw function runs on two separate contexts whose
// results are compared, so it has to set up the pen, brush and position it depends on and draw the
// same each time.
struct ClipCase {
    std::string name;
    std::function<void(DeviceContext&)> draw;
};

// Pen and brush get different colours so that an outline pixel cannot pass for a filled one.
void WithPen(DeviceContext& dc, int style, int width, int rop = R2_COPYPEN) {
    dc.SelectObject(CreatePen(style, width, RGB(200, 0, 0)));
    dc.SelectObject(CreateSolidBrush(RGB(0, 0, 200)));
    dc.SetROP2(rop);
}

// The table is a function-local static, so it is built on the first call and the reference stays
// valid for the whole run.
const std::vector<ClipCase>& Cases() {
    static const std::vector<ClipCase> cases = {
        {"ThinPolyline",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 0);
             const POINT points[] = {{2, 3}, {95, 60}, {10, 97}, {70, 5}};
             dc.Polyline(points);
         }},
        {"DashedPolylineNotXor",
         [](DeviceContext& dc) {
             // With R2_NOTXORPEN the result depends on the pixel underneath, so a pixel drawn
             // twice, or a dash pattern that starts afresh at the clip edge, shows up as a
             // difference.
             WithPen(dc, PS_DASH, 0, R2_NOTXORPEN);
             const POINT points[] = {{2, 3}, {95, 60}, {10, 97}, {70, 5}};
             dc.Polyline(points);
         }},
        {"WidePolyline",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 7);
             const POINT points[] = {{2, 3}, {95, 60}, {10, 97}};
             dc.Polyline(points);
         }},
        {"LineTo",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 0);
             dc.MoveTo(0, 50);
             dc.LineTo(99, 52);
         }},
        {"FilledPolygon",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 0);
             const POINT points[] = {{5, 5}, {95, 20}, {50, 95}};
             dc.Polygon(points);
         }},
        {"WideFilledPolygon",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 5);
             const POINT points[] = {{5, 5}, {95, 20}, {50, 95}};
             dc.Polygon(points);
         }},
        {"Rectangle",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 0);
             dc.Rectangle(10, 10, 90, 90);
         }},
        {"ThinEllipse",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 0);
             dc.Ellipse(4, 8, 96, 92);
         }},
        {"WideEllipse",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 4);
             dc.Ellipse(4, 8, 96, 92);
         }},
        {"Arc",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 0);
             // The start ray points right from the centre (50, 50) and the end ray points down.
             dc.Arc(0, 0, 100, 100, 100, 50, 50, 100);
         }},
        {"AngleArc",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 3);
             // AngleArc first draws a line from the current position to the start of the arc, so
             // starting in the corner sends a long line across the clip boxes as well.
             dc.MoveTo(0, 0);
             dc.AngleArc(50, 50, 45, 10, 300);
         }},
        {"PolyBezier",
         [](DeviceContext& dc) {
             WithPen(dc, PS_SOLID, 0);
             // Two control points lie off the image, at y -40 and 140, but the curve itself stays
             // on it.
             const POINT points[] = {{0, 90}, {30, -40}, {70, 140}, {99, 10}};
             dc.PolyBezier(points);
         }},
        {"FillRect",
         [](DeviceContext& dc) {
             dc.FillRect(RECT{5, 5, 95, 95}, CreateSolidBrush(RGB(0, 160, 0)));
         }},
        {"SetPixel",
         [](DeviceContext& dc) {
             // 37 and 100 have no common factor, so the y values do not repeat: one pixel lands in
             // each column and each row, scattered inside and outside the clip.
             for (int i = 0; i < 100; ++i) dc.SetPixel(i, (i * 37) % 100, RGB(0, 0, 0));
         }},
        {"Text",
         [](DeviceContext& dc) {
             // Called here, inside the lambda, so that it runs when the case draws and not when
             // the table is built.
             EnsureGuiApplication();
             dc.SelectObject(Font{.faceName = "DejaVu Sans", .height = -40});
             dc.SetBkColor(RGB(250, 250, 0));
             for (int y = 0; y < 100; y += 30) dc.TextOut(0, y, "WWWWWW");
         }},
        {"StretchedPicture",
         [](DeviceContext& dc) {
             // Stretching 40 pixels to 100 gives a factor of 2.5. If the clip shifted the mapping
             // from destination to source, other source pixels would be picked and the comparison
             // would fail.
             static const std::vector<std::uint8_t> info = PictureInfo(), bits = PictureBits();
             dc.StretchDIBits(0, 0, 100, 100, 0, 0, 40, 40, bits, info, DIB_RGB_COLORS, SRCCOPY);
         }},
    };
    return cases;
}

class GdiClip : public testing::TestWithParam<ClipCase> {};

// The clip as it is set, and the box it leaves on the 100 x 100 image.
struct ClipSetting {
    // Applied to the clipped canvas only, before anything is drawn.
    std::function<void(DeviceContext&)> set;
    // Right and bottom are exclusive, and the box is already cut to the image.
    RECT box;
};

// Draws the same case on two identical gradients, one clipped and one not. Inside the box the
// clipped picture must equal the unclipped one, outside it must equal the gradient as it was
// before drawing.
TEST_P(GdiClip, DrawsInsideAsWithoutAClipAndNothingOutside) {
    // The second setting reaches past the image on the left and at the bottom, so -10 becomes 0
    // and 200 becomes 100. The third has no width (50 to 50), which leaves an empty clip where
    // nothing may be drawn.
    const std::vector<ClipSetting> settings = {
        {[](DeviceContext& dc) { dc.IntersectClipRect(30, 20, 70, 60); }, RECT{30, 20, 70, 60}},
        {[](DeviceContext& dc) {
             const RECT rect{-10, 55, 45, 200};
             dc.SelectClipRgn(&rect);
         },
         RECT{0, 55, 45, 100}},
        {[](DeviceContext& dc) { dc.IntersectClipRect(50, 50, 50, 90); }, RECT{0, 0, 0, 0}},
    };
    for (const ClipSetting& setting : settings) {
        Canvas clipped, whole;
        PaintGradient(clipped.image);
        PaintGradient(whole.image);
        // copy() gives the reference its own pixels, so drawing on the canvas cannot change it.
        const QImage before = clipped.image.copy();
        setting.set(clipped.dc);
        GetParam().draw(clipped.dc);
        GetParam().draw(whole.dc);
        // A case that draws nothing would pass the comparison below without testing anything.
        ASSERT_FALSE(whole.ChangedFrom(before).empty());
        // QRect takes a width and a height, so the exclusive right and bottom edges carry over.
        // With the empty box both are 0 and contains() is false for all pixels.
        const QRect inside(setting.box.left, setting.box.top, setting.box.right - setting.box.left,
                           setting.box.bottom - setting.box.top);
        // Mismatches are counted so that a failure gives one message per clip box and not one per
        // pixel.
        int wrong = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const QImage& expected = inside.contains(x, y) ? whole.image : before;
                wrong += clipped.image.pixel(x, y) != expected.pixel(x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << "clip box " << setting.box.left << "," << setting.box.top << " - " << setting.box.right
                            << "," << setting.box.bottom;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCallFamily, GdiClip, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

TEST(GdiClipState, IsReportedNarrowedOnlyAndKeptWithTheSavedState) {
    Canvas canvas;
    RECT box;
    EXPECT_EQ(canvas.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 100, 100}));
    EXPECT_EQ(canvas.dc.IntersectClipRect(80, 90, 10, 20), SIMPLEREGION);  // corners in any order
    const int level = canvas.dc.SaveDC();
    // The current clip is (10, 20)-(80, 90). Intersecting takes the larger left and top and the
    // smaller right and bottom, which gives (50, 20)-(80, 40).
    EXPECT_EQ(canvas.dc.IntersectClipRect(50, 0, 200, 40), SIMPLEREGION);
    canvas.dc.GetClipBox(&box);
    EXPECT_EQ(box, (RECT{50, 20, 80, 40}));
    // x 49 is just left of the clip edge at 50. The pixel is on the image, yet both reading and
    // writing it are refused.
    EXPECT_EQ(canvas.dc.GetPixel(49, 30), CLR_INVALID);
    EXPECT_EQ(canvas.dc.SetPixel(49, 30, RGB(0, 0, 0)), CLR_INVALID);
    // The right edge 50 is exclusive and the clip begins at 50, so the two only touch and nothing
    // is left.
    EXPECT_EQ(canvas.dc.IntersectClipRect(0, 0, 50, 100), NULLREGION);
    // Undoes both narrowings made since SaveDC, including the one that emptied the clip.
    EXPECT_TRUE(canvas.dc.RestoreDC(level));
    canvas.dc.GetClipBox(&box);
    EXPECT_EQ(box, (RECT{10, 20, 80, 90}));
    // A null rectangle removes the clip. This is the only call here that widens it without
    // restoring a saved state.
    EXPECT_EQ(canvas.dc.SelectClipRgn(nullptr), SIMPLEREGION);
    canvas.dc.GetClipBox(&box);
    EXPECT_EQ(box, (RECT{0, 0, 100, 100}));
    EXPECT_EQ(canvas.dc.GetClipBox(nullptr), RGN_ERROR);
}

}  // namespace
}  // namespace gdi_test
