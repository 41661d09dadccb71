// Filled figures: rectangles, ellipses, polygons under both fill modes, and how outline and fill
// share their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"

namespace gdi_test {
namespace {

using namespace gdi;

PixelSet Box(int left, int top, int right, int bottom) {
    PixelSet pixels;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) pixels.insert({x, y});
    }
    return pixels;
}

PixelSet Minus(PixelSet a, const PixelSet& b) {
    for (const auto& p : b) a.erase(p);
    return a;
}

TEST(GdiFigure, RectangleOutlinesTheBoxWithoutItsRightAndBottomEdgeAndFillsInside) {
    Canvas canvas(40, 40);
    canvas.dc.SelectObject(CreateSolidBrush(kRed));
    // Corners in either order give the same rectangle.
    canvas.dc.Rectangle(20, 15, 10, 10);
    EXPECT_EQ(canvas.WithColor(kBlack), Minus(Box(10, 10, 20, 15), Box(11, 11, 19, 14)));
    EXPECT_EQ(canvas.WithColor(kRed), Box(11, 11, 19, 14));
}

TEST(GdiFigure, RectangleWithTheNullPenFillsOnePixelLessEachWay) {
    Canvas canvas(40, 40);
    canvas.dc.SelectObject(GetStockPen(NULL_PEN));
    canvas.dc.SelectObject(CreateSolidBrush(kRed));
    canvas.dc.Rectangle(10, 10, 20, 15);
    EXPECT_EQ(canvas.WithColor(kRed), Box(10, 10, 19, 14));
}

TEST(GdiFigure, HollowBrushLeavesTheInsideAlone) {
    Canvas canvas(40, 40);
    canvas.dc.SelectObject(GetStockBrush(HOLLOW_BRUSH));
    canvas.dc.Rectangle(10, 10, 20, 15);
    EXPECT_EQ(canvas.At(15, 12), kWhite);
    EXPECT_EQ(canvas.At(10, 12), kBlack);
}

TEST(GdiFigure, EllipseFitsItsBoxSymmetrically) {
    struct EllipseCase {
        int left, top, right, bottom;
    };
    // Odd and even box sizes, circles and flat ellipses, down to the small marker sizes.
    for (const EllipseCase& c : {EllipseCase{10, 10, 31, 31}, EllipseCase{10, 10, 30, 30}, EllipseCase{5, 20, 55, 35},
                                 EllipseCase{20, 20, 24, 24}, EllipseCase{20, 20, 25, 25}, EllipseCase{3, 3, 57, 58}}) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        Canvas canvas(60, 60);
        canvas.dc.SelectObject(CreateSolidBrush(kRed));
        canvas.dc.Ellipse(c.left, c.top, c.right, c.bottom);
        const int twiceCx = c.left + c.right - 1;
        const int twiceCy = c.top + c.bottom - 1;
        // The outline touches the box's four sides in their middles.
        EXPECT_EQ(canvas.At(twiceCx / 2, c.top), kBlack);
        EXPECT_EQ(canvas.At(twiceCx / 2, c.bottom - 1), kBlack);
        EXPECT_EQ(canvas.At(c.left, twiceCy / 2), kBlack);
        EXPECT_EQ(canvas.At(c.right - 1, twiceCy / 2), kBlack);
        const PixelSet drawn = Minus(Box(0, 0, 60, 60), canvas.WithColor(kWhite));
        for (auto [x, y] : drawn) {
            ASSERT_TRUE(x >= c.left && x < c.right && y >= c.top && y < c.bottom) << x << "," << y;
            // Mirror images about the centre are drawn alike.
            EXPECT_EQ(canvas.At(twiceCx - x, y), canvas.At(x, y)) << x << "," << y;
            EXPECT_EQ(canvas.At(x, twiceCy - y), canvas.At(x, y)) << x << "," << y;
        }
        // The fill never shows outside the outline: no red pixel touches an untouched one.
        for (auto [x, y] : canvas.WithColor(kRed)) {
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                EXPECT_NE(canvas.At(x + dx, y + dy), kWhite) << x << "," << y;
            }
        }
    }
}

std::vector<POINT> Pentagram(POINT centre, double radius) {
    std::vector<POINT> points;
    for (int k = 0; k < 5; ++k) {
        const double angle = (-90 + 144 * k) * std::numbers::pi / 180;
        points.push_back(POINT{centre.x + int(std::lround(radius * std::cos(angle))),
                               centre.y + int(std::lround(radius * std::sin(angle)))});
    }
    return points;
}

TEST(GdiFigure, FillModesDifferInTheMiddleOfAStar) {
    struct ModeCase {
        int mode;
        bool middleFilled;
    };
    for (const ModeCase& c : {ModeCase{ALTERNATE, false}, ModeCase{WINDING, true}}) {
        SCOPED_TRACE(c.mode);
        Canvas canvas;
        canvas.dc.SelectObject(GetStockPen(NULL_PEN));
        canvas.dc.SelectObject(CreateSolidBrush(kRed));
        EXPECT_EQ(canvas.dc.SetPolyFillMode(c.mode), ALTERNATE);
        canvas.dc.Polygon(Pentagram({50, 50}, 40));
        EXPECT_EQ(canvas.At(50, 50) == kRed, c.middleFilled);
        EXPECT_EQ(canvas.At(50, 15), kRed);  // the top point
        EXPECT_EQ(canvas.At(5, 95), kWhite);
    }
}

TEST(GdiFigure, PolyPolygonFillsItsRingsTogether) {
    // A square with a square hole: the hole stays empty under ALTERNATE; under WINDING too,
    // because the inner ring runs the other way round.
    const POINT points[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {30, 30}, {30, 70}, {70, 70}, {70, 30}};
    const std::int32_t counts[] = {4, 4};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas canvas;
        canvas.dc.SelectObject(CreateSolidBrush(kRed));
        canvas.dc.SetPolyFillMode(mode);
        ASSERT_TRUE(canvas.dc.PolyPolygon(points, counts));
        EXPECT_EQ(canvas.At(50, 50), kWhite);
        EXPECT_EQ(canvas.At(20, 50), kRed);
        EXPECT_EQ(canvas.At(30, 50), kBlack);  // the inner outline
    }
    Canvas canvas;
    const std::int32_t tooMany[] = {4, 5};
    const std::int32_t tooSmall[] = {4, 1};
    EXPECT_FALSE(canvas.dc.PolyPolygon(points, tooMany));
    EXPECT_FALSE(canvas.dc.PolyPolygon(points, tooSmall));
    EXPECT_FALSE(canvas.dc.PolyPolygon(points, {}));
}

TEST(GdiFigure, FilledFiguresDrawnTwiceWithTheNotXorPenRestoreThePicture) {
    for (int width : {1, 4}) {
        SCOPED_TRACE(width);
        Canvas canvas;
        PaintGradient(canvas.image);
        const QImage blank = canvas.image.copy();
        canvas.dc.SelectObject(CreatePen(PS_DASH, width, RGB(10, 200, 30)));
        canvas.dc.SelectObject(CreateSolidBrush(RGB(10, 200, 30)));
        canvas.dc.SetPolyFillMode(WINDING);
        canvas.dc.SetROP2(R2_NOTXORPEN);
        auto drawAll = [&] {
            canvas.dc.Rectangle(5, 5, 40, 30);
            canvas.dc.Ellipse(30, 20, 90, 70);
            canvas.dc.Polygon(Pentagram({50, 60}, 35));
        };
        drawAll();
        const PixelSet changed = canvas.ChangedFrom(blank);
        // Where outline and fill meet, the pixel is drawn once: the fill of the rectangle reaches
        // its outline without a gap of untouched pixels.
        EXPECT_TRUE(changed.count({6, 6}));
        EXPECT_TRUE(changed.count({20, 15}));
        drawAll();
        EXPECT_TRUE(canvas.ChangedFrom(blank).empty());
    }
}

TEST(GdiFigure, FillRectIgnoresTheRasterOperationAndThePen) {
    Canvas canvas(20, 20);
    canvas.dc.SetROP2(R2_XORPEN);
    EXPECT_TRUE(canvas.dc.FillRect(RECT{2, 3, 7, 5}, CreateSolidBrush(kRed)));
    EXPECT_EQ(canvas.WithColor(kRed), Box(2, 3, 7, 5));
    EXPECT_TRUE(canvas.dc.FillRect(RECT{-100, -100, 100, 100}, GetStockBrush(BLACK_BRUSH)));
    EXPECT_EQ(canvas.WithColor(kBlack).size(), 400u);
    EXPECT_FALSE(canvas.dc.FillRect(RECT{0, 0, 5, 5}, Brush{}));
}

// A window's background, large enough to be filled by bands of rows on several threads: exactly
// the clipped rectangle, to the last row of the last band, which is not a whole band.
TEST(GdiFigure, LargeFillRectCoversExactlyTheClippedRectangle) {
    Canvas canvas(900, 700);
    canvas.dc.IntersectClipRect(3, 5, 890, 650);
    EXPECT_TRUE(canvas.dc.FillRect(RECT{-10, 1, 895, 699}, CreateSolidBrush(kRed)));
    const QImage& image = canvas.dc.Image();
    const QRgb red = Canvas::ToQRgb(kRed);
    long long outside = 0;
    long long inside = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool filled = (row[x] & 0xFFFFFF) == (red & 0xFFFFFF);
            const bool wanted = x >= 3 && x < 890 && y >= 5 && y < 650;
            if (filled != wanted) ++(wanted ? inside : outside);
        }
    }
    EXPECT_EQ(inside, 0) << "pixels of the rectangle left unfilled";
    EXPECT_EQ(outside, 0) << "pixels filled outside it";
}

TEST(GdiFigure, HugeFiguresFarAwayDrawOnlyWhatIsOnTheImage) {
    Canvas canvas(50, 50);
    canvas.dc.SelectObject(CreateSolidBrush(kRed));
    // A circle far larger than the image around its corner: the image lies inside the fill and
    // the outline passes far away.
    canvas.dc.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    EXPECT_EQ(canvas.WithColor(kRed), Box(0, 0, 50, 50));
    // A polygon whose far corners overflow 32 bits when subtracted.
    Canvas second(50, 50);
    second.dc.SelectObject(GetStockPen(NULL_PEN));
    second.dc.SelectObject(CreateSolidBrush(kRed));
    const POINT triangle[] = {{INT32_MIN, 25}, {INT32_MAX, 25}, {INT32_MAX, INT32_MAX}};
    second.dc.Polygon(triangle);
    EXPECT_EQ(second.WithColor(kRed), Box(0, 25, 50, 50));
}

}  // namespace
}  // namespace gdi_test
