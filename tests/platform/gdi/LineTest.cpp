// Lines: which pixels they cover, dashes, widths, the inverting pens of rubber bands, and
// geometry far outside the image.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"

namespace gdi_test {
namespace {

using namespace gdi;

PixelSet DrawnLine(POINT from, POINT to) {
    Canvas canvas(20, 20);
    canvas.dc.MoveTo(from.x, from.y);
    canvas.dc.LineTo(to.x, to.y);
    return canvas.WithColor(kBlack);
}

TEST(GdiLine, CoversItsPixelsUpToButNotIncludingTheEndPoint) {
    // Worked out by hand: the minor coordinate is j * rise / run rounded, halves towards the
    // nearer end.
    const PixelSet expected{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    EXPECT_EQ(DrawnLine({0, 0}, {5, 2}), expected);
    const PixelSet steep{{3, 3}, {3, 4}, {4, 5}, {5, 6}};
    EXPECT_EQ(DrawnLine({3, 3}, {5, 7}), steep);
}

TEST(GdiLine, CoversTheSamePixelsWhicheverWayItRuns) {
    const std::vector<std::pair<POINT, POINT>> segments = {
        {{0, 0}, {5, 2}},   {{1, 17}, {18, 3}}, {{2, 2}, {9, 19}}, {{0, 10}, {19, 10}},
        {{4, 4}, {12, 12}}, {{15, 1}, {2, 6}},  {{7, 0}, {8, 19}},
    };
    for (const auto& [a, b] : segments) {
        SCOPED_TRACE(testing::Message() << a.x << "," << a.y << " - " << b.x << "," << b.y);
        PixelSet forward = DrawnLine(a, b);
        PixelSet backward = DrawnLine(b, a);
        EXPECT_FALSE(forward.count({b.x, b.y}));
        EXPECT_FALSE(backward.count({a.x, a.y}));
        forward.insert({b.x, b.y});
        backward.insert({a.x, a.y});
        EXPECT_EQ(forward, backward);
    }
}

TEST(GdiLine, MoveToAndLineToKeepTheCurrentPosition) {
    Canvas canvas;
    EXPECT_EQ(canvas.dc.MoveTo(10, 20), (POINT{0, 0}));
    canvas.dc.LineTo(30, 20);
    EXPECT_EQ(canvas.dc.GetCurrentPosition(), (POINT{30, 20}));
    canvas.dc.LineTo(30, 40);
    EXPECT_EQ(canvas.At(30, 20), kBlack);  // the corner: first pixel of the second segment
    EXPECT_EQ(canvas.At(30, 39), kBlack);
    EXPECT_EQ(canvas.At(30, 40), kWhite);
    // Polyline neither uses nor moves it.
    const POINT points[] = {{50, 50}, {60, 50}};
    canvas.dc.Polyline(points);
    EXPECT_EQ(canvas.dc.GetCurrentPosition(), (POINT{30, 40}));
}

TEST(GdiLine, PolylineNeedsTwoPoints) {
    Canvas canvas;
    const POINT one[] = {{5, 5}};
    EXPECT_FALSE(canvas.dc.Polyline(one));
    EXPECT_FALSE(canvas.dc.Polyline({}));
    EXPECT_TRUE(canvas.WithColor(kBlack).empty());
}

struct PenCase {
    const char* name;
    int style;
    int width;
    int bkMode;
};

const PenCase kPens[] = {
    {"solid", PS_SOLID, 1, OPAQUE},
    {"dash opaque", PS_DASH, 1, OPAQUE},
    {"dot transparent", PS_DOT, 0, TRANSPARENT},
    {"dash-dot opaque", PS_DASHDOT, 1, OPAQUE},
    {"dash-dot-dot transparent", PS_DASHDOTDOT, 1, TRANSPARENT},
    {"wide solid", PS_SOLID, 5, OPAQUE},
    {"wide even", PS_SOLID, 4, OPAQUE},
    {"wide dash opaque", PS_DASH, 3, OPAQUE},
    {"wide dot transparent", PS_DOT, 4, TRANSPARENT},
};

// A closed star and a path that doubles back over itself: segments overlap and cross.
const POINT kOverlapping[] = {{10, 50}, {90, 50}, {30, 50}, {50, 10}, {70, 90},
                              {20, 30}, {80, 30}, {30, 90}, {50, 10}, {50, 95}};

TEST(GdiLine, DrawingTwiceWithTheNotXorPenRestoresThePicture) {
    for (const PenCase& pen : kPens) {
        SCOPED_TRACE(pen.name);
        Canvas canvas;
        PaintGradient(canvas.image);
        canvas.dc.SetBkColor(RGB(0, 120, 255));
        const QImage blank = canvas.image.copy();
        canvas.dc.SelectObject(CreatePen(pen.style, pen.width, RGB(200, 30, 90)));
        canvas.dc.SetBkMode(pen.bkMode);
        canvas.dc.SetROP2(R2_NOTXORPEN);
        ASSERT_TRUE(canvas.dc.Polyline(kOverlapping));
        EXPECT_GT(canvas.ChangedFrom(blank).size(), 200u);
        canvas.dc.Polyline(kOverlapping);
        EXPECT_TRUE(canvas.ChangedFrom(blank).empty());
    }
}

TEST(GdiLine, OverlapsWithinOneCallAreDrawnOnce) {
    // The path runs right to x 90 and back to x 30: with the xor pen, pixels covered twice would
    // cancel and leave a hole in the line.
    for (const PenCase& pen : kPens) {
        SCOPED_TRACE(pen.name);
        Canvas canvas;
        canvas.dc.SelectObject(CreatePen(pen.style, pen.width, kWhite));
        canvas.dc.SetBkMode(pen.bkMode);
        canvas.dc.SetROP2(R2_XORPEN);
        canvas.dc.Polyline(kOverlapping);
        Canvas reference;  // the same line in copy mode, for which overlaps do not matter
        reference.dc.SelectObject(CreatePen(pen.style, pen.width, kBlack));
        reference.dc.SetBkMode(pen.bkMode);
        reference.dc.SetBkColor(kBlack);
        reference.dc.Polyline(kOverlapping);
        EXPECT_EQ(canvas.WithColor(kBlack), reference.WithColor(kBlack));
    }
}

TEST(GdiLine, DashedPensRunTheirPatternAcrossSegments) {
    Canvas canvas(120, 10);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SelectObject(CreatePen(PS_DASH, 1, kBlack));
    const POINT points[] = {{0, 5}, {10, 5}, {110, 5}};
    canvas.dc.Polyline(points);
    std::string row;
    for (int x = 0; x < 48; ++x) row += canvas.At(x, 5) == kBlack ? '#' : '.';
    EXPECT_EQ(row, std::string(18, '#') + std::string(6, '.') + std::string(18, '#') + std::string(6, '.'));
}

TEST(GdiLine, OpaqueBackgroundFillsTheGapsOfDashes) {
    const COLORREF background = RGB(0, 0, 255);
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas canvas(60, 10);
        canvas.dc.SetBkMode(mode);
        canvas.dc.SetBkColor(background);
        canvas.dc.SelectObject(CreatePen(PS_DOT, 1, kBlack));
        canvas.dc.MoveTo(0, 5);
        canvas.dc.LineTo(50, 5);
        EXPECT_EQ(canvas.At(0, 5), kBlack);
        EXPECT_EQ(canvas.At(3, 5), mode == OPAQUE ? background : kWhite);
        EXPECT_EQ(canvas.At(50, 5), kWhite);
    }
}

TEST(GdiLine, WideLinesCoverTheirWidthAcross) {
    struct WidthCase {
        int width;
        int firstRow;
        int lastRow;
    };
    for (const WidthCase& c : {WidthCase{2, 19, 20}, WidthCase{3, 19, 21}, WidthCase{6, 17, 22}}) {
        SCOPED_TRACE(c.width);
        Canvas canvas(60, 40);
        canvas.dc.SelectObject(CreatePen(PS_SOLID, c.width, kBlack));
        canvas.dc.MoveTo(10, 20);
        canvas.dc.LineTo(40, 20);
        for (int y = 0; y < 40; ++y) {
            EXPECT_EQ(canvas.At(25, y) == kBlack, y >= c.firstRow && y <= c.lastRow) << y;
        }
        // Round caps reach past the end points by half the width.
        EXPECT_EQ(canvas.At(40, 20), kBlack);
        EXPECT_EQ(canvas.At(40 + c.width, 20), kWhite);
    }
}

TEST(GdiLine, NullPenDrawsNothing) {
    Canvas canvas;
    canvas.dc.SelectObject(CreatePen(PS_NULL, 3, kBlack));
    canvas.dc.SetROP2(R2_NOT);
    canvas.dc.MoveTo(0, 0);
    canvas.dc.LineTo(99, 99);
    EXPECT_TRUE(canvas.WithColor(kBlack).empty());
}

TEST(GdiLine, FarAwayCoordinatesNeitherOverflowNorDrawStrayPixels) {
    struct FarCase {
        const char* name;
        POINT from;
        POINT to;
        int width;
        PixelSet expected;
    };
    PixelSet row20;
    PixelSet rows19to21;
    PixelSet diagonal;
    for (int i = 0; i < 50; ++i) {
        row20.insert({i, 20});
        for (int y = 19; y <= 21; ++y) rows19to21.insert({i, y});
        diagonal.insert({i, i});
    }
    const FarCase cases[] = {
        {"across", {-2000000000, 20}, {2000000000, 20}, 1, row20},
        {"across wide", {INT32_MIN, 20}, {INT32_MAX, 20}, 3, rows19to21},
        {"diagonal", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, 1, diagonal},
        {"far off", {2000000000, -5}, {1900000000, 2000000000}, 1, {}},
        {"far off wide", {-2000000000, -2000000000}, {2000000000, -1900000000}, 9, {}},
    };
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(50, 50);
        canvas.dc.SelectObject(CreatePen(PS_SOLID, c.width, kBlack));
        const POINT points[] = {c.from, c.to};
        canvas.dc.Polyline(points);
        EXPECT_EQ(canvas.WithColor(kBlack), c.expected);
    }
}

}  // namespace
}  // namespace gdi_test
