// Text: where it lands for each alignment, opaque boxes, aliased glyphs and the current position.
#include <gtest/gtest.h>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"
#include "tests/platform/gdi/GuiApplicationForTests.h"

namespace gdi_test {
namespace {

using namespace gdi;

// Shared setup for the text tests. Prepare selects the font and black text, which lets the tests
// read the glyphs back as the set of black pixels. It leaves the background mode alone, so a test
// that wants no box painted has to choose TRANSPARENT itself.
class GdiText : public testing::Test {
protected:
    // Qt needs its GUI application object before fonts are used, so it is set up ahead of each
    // test body.
    void SetUp() override { EnsureGuiApplication(); }

    // The sign of the height matters: the default of -20 asks for a character height of 20, while
    // a positive value asks for a cell height.
    static void Prepare(Canvas& canvas, int height = -20) {
        canvas.dc.SelectObject(Font{.faceName = "DejaVu Sans", .height = height});
        canvas.dc.SetTextColor(kBlack);
    }
};

TEST_F(GdiText, LandsInsideItsBoxForEveryAlignment) {
    struct AlignCase {
        const char* name;
        unsigned align;
        // The box's left and top relative to the anchor, from the extent and ascent.
        int (*left)(int width);
        // Baseline alignment puts only the ascent above the anchor; bottom alignment puts the
        // whole height there.
        int (*top)(int ascent, int height);
    };
    const AlignCase cases[] = {
        {"left top", TA_LEFT | TA_TOP, [](int) { return 0; }, [](int, int) { return 0; }},
        {"centre top", TA_CENTER | TA_TOP, [](int w) { return -w / 2; }, [](int, int) { return 0; }},
        {"right baseline", TA_RIGHT | TA_BASELINE, [](int w) { return -w; }, [](int ascent, int) { return -ascent; }},
        {"centre bottom", TA_CENTER | TA_BOTTOM, [](int w) { return -w / 2; }, [](int, int h) { return -h; }},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(300, 120);
        Prepare(canvas);
        // With no box painted, each pixel that is not ink keeps the canvas's white, which the
        // pixel count at the end of the loop relies on.
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextAlign(c.align);
        SIZE extent;
        ASSERT_TRUE(canvas.dc.GetTextExtentPoint32("Hello, Wg", &extent));
        TEXTMETRIC metrics;
        ASSERT_TRUE(canvas.dc.GetTextMetrics(&metrics));
        EXPECT_EQ(extent.cy, metrics.tmHeight);
        EXPECT_GT(extent.cx, 40);
        ASSERT_TRUE(canvas.dc.TextOut(150, 60, "Hello, Wg"));
        // The anchor is the middle of the canvas, which leaves room on both sides for each
        // alignment. A centred text 90 wide would start at 150 - 45 = 105.
        const int left = 150 + c.left(extent.cx);
        const int top = 60 + c.top(metrics.tmAscent, metrics.tmHeight);
        const PixelSet ink = canvas.WithColor(kBlack);
        EXPECT_GT(ink.size(), 50u);
        // The starting values lie outside the 300 by 120 canvas, so the first ink pixel replaces
        // all four.
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (auto [x, y] : ink) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        // The box is half open: left + extent.cx is the first column outside it, and top +
        // extent.cy the first row.
        EXPECT_GE(minX, left);
        EXPECT_LT(maxX, left + extent.cx);
        EXPECT_GE(minY, top);
        EXPECT_LT(maxY, top + extent.cy);
        // The ink fills most of the box: it is really this box, not a corner of a larger one.
        EXPECT_LT(minX - left, 5);
        EXPECT_GT(maxX - left, extent.cx - 6);
        // Glyphs are aliased: only the text colour and the untouched background.
        EXPECT_EQ(ink.size() + canvas.WithColor(kWhite).size(), 300u * 120u);
    }
}

TEST_F(GdiText, OpaqueModePaintsTheBoxWithTheBackgroundColour) {
    Canvas canvas(200, 60);
    Prepare(canvas);
    canvas.dc.SetBkColor(kRed);
    // The test depends on the default mode, so it stops here if that is not OPAQUE.
    ASSERT_EQ(canvas.dc.GetBkMode(), OPAQUE);
    canvas.dc.TextOut(10, 10, "Box");
    SIZE extent;
    canvas.dc.GetTextExtentPoint32("Box", &extent);
    const PixelSet red = canvas.WithColor(kRed);
    const PixelSet black = canvas.WithColor(kBlack);
    // Glyph and background pixels together fill the box exactly, with no blended colours and
    // nothing outside. An extent of 30 by 24 would need 720 pixels.
    EXPECT_EQ(red.size() + black.size(), std::size_t(extent.cx * extent.cy));
    EXPECT_EQ(canvas.At(10, 10), kRed);
    EXPECT_EQ(canvas.At(10 + extent.cx - 1, 10 + extent.cy - 1), kRed);
    // The first column past the box is still white.
    EXPECT_EQ(canvas.At(10 + extent.cx, 10), kWhite);
}

TEST_F(GdiText, IsNotAffectedByTheRasterOperation) {
    Canvas canvas(200, 60);
    Prepare(canvas);
    canvas.dc.SetBkMode(TRANSPARENT);
    // R2_NOP leaves the destination as it is, so if it applied to glyphs there would be no black
    // pixel at all.
    canvas.dc.SetROP2(R2_NOP);
    canvas.dc.TextOut(10, 10, "Ink");
    EXPECT_FALSE(canvas.WithColor(kBlack).empty());
}

TEST_F(GdiText, UpdatingTheCurrentPositionPlacesTextsOneAfterAnother) {
    Canvas canvas(300, 60);
    Prepare(canvas);
    // TA_LEFT and TA_TOP are both zero, so this flag alone also means left and top: the current
    // position is the top left corner of the text.
    canvas.dc.SetTextAlign(TA_UPDATECP);
    canvas.dc.MoveTo(20, 10);
    SIZE extent;
    canvas.dc.GetTextExtentPoint32("abc", &extent);
    canvas.dc.TextOut(0, 0, "abc");  // the coordinates are not used
    // Only x moves on, by the width of the text; y stays at 10.
    EXPECT_EQ(canvas.dc.GetCurrentPosition(), (POINT{20 + extent.cx, 10}));
    EXPECT_TRUE(canvas.WithColor(kBlack).count({0, 0}) == 0);
}

TEST_F(GdiText, CellHeightAndCharacterHeightAreTakenAsWindowsTakesThem) {
    Canvas canvas;
    TEXTMETRIC metrics;
    Prepare(canvas, 30);  // a positive height is the cell
    canvas.dc.GetTextMetrics(&metrics);
    EXPECT_NEAR(metrics.tmHeight, 30, 1);
    Prepare(canvas, -30);  // a negative one the character, smaller than its cell
    canvas.dc.GetTextMetrics(&metrics);
    EXPECT_GT(metrics.tmHeight, 30);
    // The internal leading is the part of the cell beyond the character height, so a cell of 35
    // would give 5.
    EXPECT_EQ(metrics.tmInternalLeading, metrics.tmHeight - 30);
}

TEST_F(GdiText, TextFarOffTheImageDrawsNothing) {
    Canvas canvas(50, 50);
    Prepare(canvas);
    // The anchor is at the limits of int, so the right edge of the box lies beyond what an int can
    // hold. The call must still report success.
    EXPECT_TRUE(canvas.dc.TextOut(INT32_MAX, INT32_MIN, "far"));
    EXPECT_TRUE(canvas.WithColor(kBlack).empty());
}

}  // namespace
}  // namespace gdi_test
