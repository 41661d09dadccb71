// The drawing against plain references: one-pixel lines against their rounding rule worked out
// pixel by pixel, and every raster operation against the covered pixels combined one at a time,
// for figures crossing the image's edges, thin and wide pens, dashes and fills.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/RasterOps.h"
#include "tests/platform/gdi/Canvas.h"

namespace gdi_test {
namespace {

using namespace gdi;

constexpr int kSize = 40;

// The pixels of a one-pixel segment, its last point left out: step k along the major axis and
// k * rise / run across it, rounded to the nearest pixel; a value exactly halfway goes to the
// nearer end point, and in the very middle to the larger coordinate.
PixelSet SegmentPixels(POINT from, POINT to) {
    PixelSet pixels;
    const long dx = to.x - from.x, dy = to.y - from.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const long run = xMajor ? std::abs(dx) : std::abs(dy);
    const long rise = xMajor ? dy : dx;  // signed
    for (long k = 0; k < run; ++k) {
        // k * rise / run = whole + part / run, with 0 <= part < run.
        long whole = (k * rise) / run;
        long part = (k * rise) % run;
        if (part < 0) whole -= 1, part += run;
        long offset = whole;
        if (2 * part > run) {
            offset = whole + 1;
        } else if (2 * part == run) {
            const bool nearStart = 2 * k < run;
            const bool nearEnd = 2 * k > run;
            const bool towardsLarger = nearEnd ? rise > 0 : nearStart ? rise < 0 : true;
            offset = towardsLarger ? whole + 1 : whole;
        }
        const long major = (xMajor ? from.x : from.y) + (xMajor ? (dx < 0 ? -k : k) : (dy < 0 ? -k : k));
        const long minor = (xMajor ? from.y : from.x) + offset;
        const long x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x >= 0 && x < kSize && y >= 0 && y < kSize) pixels.insert({int(x), int(y)});
    }
    return pixels;
}

TEST(GdiReference, OnePixelLinesCoverTheirRoundedPixelsOnTheImage) {
    // Segments running out of the image at every side, into it from afar, and across it.
    const std::vector<std::pair<POINT, POINT>> segments = {
        {{-7, 3}, {20, 15}},       {{35, 38}, {52, 45}},  {{10, -9}, {16, 30}}, {{30, 20}, {36, 61}},
        {{-15, 50}, {50, -13}},    {{45, 5}, {-6, 33}},   {{39, 0}, {-40, 39}}, {{-3, -3}, {44, 42}},
        {{20, -1000}, {23, 1000}}, {{-500, 7}, {500, 8}}, {{5, 39}, {5, 45}},   {{-2, 20}, {40, 20}},
        {{2, -6}, {38, 12}},       {{37, 30}, {1, 47}},   {{-6, 30}, {12, -2}}, {{47, 9}, {30, 39}},
    };
    for (const auto& [from, to] : segments) {
        SCOPED_TRACE(testing::Message() << from.x << "," << from.y << " - " << to.x << "," << to.y);
        Canvas canvas(kSize, kSize);
        const POINT points[] = {from, to};
        canvas.dc.Polyline(points);
        EXPECT_EQ(canvas.WithColor(kBlack), SegmentPixels(from, to));
    }
}

// A figure drawn with the current pen, brush and background.
struct FigureCase {
    const char* name;
    int penStyle;
    int penWidth;
    bool brush;
    std::function<void(DeviceContext&)> draw;
};

const POINT kZigzag[] = {{-5, 10}, {30, 2}, {12, 35}, {45, 20}, {8, 8}, {20, 44}};
const POINT kStar[] = {{20, -4}, {30, 34}, {-3, 12}, {43, 12}, {10, 34}};

const FigureCase kFigures[] = {
    {"thin polyline over the edges", PS_SOLID, 1, false, [](DeviceContext& dc) { dc.Polyline(kZigzag); }},
    {"thin dashes", PS_DASHDOT, 1, false, [](DeviceContext& dc) { dc.Polyline(kZigzag); }},
    {"wide polyline", PS_SOLID, 5, false, [](DeviceContext& dc) { dc.Polyline(kZigzag); }},
    {"wide dashes", PS_DASH, 3, false, [](DeviceContext& dc) { dc.Polyline(kZigzag); }},
    {"filled star", PS_SOLID, 1, true, [](DeviceContext& dc) { dc.Polygon(kStar); }},
    {"ellipse inside", PS_DOT, 1, true, [](DeviceContext& dc) { dc.Ellipse(4, 6, 31, 37); }},
    {"ellipse across the corner", PS_SOLID, 1, false, [](DeviceContext& dc) { dc.Ellipse(-20, -10, 25, 30); }},
    {"wide ellipse", PS_SOLID, 4, true, [](DeviceContext& dc) { dc.Ellipse(30, 5, 50, 50); }},
};

constexpr COLORREF kPen = RGB(0x33, 0x66, 0xF0);
constexpr COLORREF kBackground = RGB(0xC3, 0x0F, 0x5A);
constexpr COLORREF kBrush = RGB(0x80, 0xE0, 0x11);

void Prepare(DeviceContext& dc, const FigureCase& figure) {
    dc.SelectObject(CreatePen(figure.penStyle, figure.penWidth, kPen));
    dc.SelectObject(figure.brush ? CreateSolidBrush(kBrush) : GetStockBrush(NULL_BRUSH));
    dc.SetBkColor(kBackground);
}

TEST(GdiReference, EveryOperationCombinesEachCoveredPixelOnce) {
    for (const FigureCase& figure : kFigures) {
        SCOPED_TRACE(figure.name);
        // What covers each pixel: the figure in copy mode on white shows the pen, the gaps and
        // the fill in their colours.
        Canvas coverage(kSize, kSize);
        Prepare(coverage.dc, figure);
        figure.draw(coverage.dc);
        ASSERT_FALSE(coverage.ChangedFrom(Canvas(kSize, kSize).image).empty());
        for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
            SCOPED_TRACE(rop2);
            Canvas canvas(kSize, kSize);
            PaintGradient(canvas.image);
            QImage expected = canvas.image.copy();
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const COLORREF covering = coverage.At(x, y);
                    if (covering == kWhite) continue;
                    const std::uint32_t result =
                        ApplyRop2(rop2, ColorToRgb(covering), expected.pixel(x, y) & 0x00FFFFFF) & 0x00FFFFFF;
                    expected.setPixel(x, y, 0xFF000000 | result);
                }
            }
            Prepare(canvas.dc, figure);
            canvas.dc.SetROP2(rop2);
            figure.draw(canvas.dc);
            EXPECT_TRUE(canvas.ChangedFrom(expected).empty());
        }
    }
}

}  // namespace
}  // namespace gdi_test
