// The line batch: lines kept and drawn band by band set exactly the pixels that drawing each at
// once sets, whatever else is drawn between them, and everything reading the image sees them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"

namespace gdi_test {
namespace {

using namespace gdi;

// One step of a drawing: a polyline with the pen and raster operation, under a clip (or none), or
// a figure that the batch does not keep.
struct Step {
    enum Kind { kPolyline, kDashed, kXor, kFilled, kWide } kind = kPolyline;
    std::vector<POINT> points;
    COLORREF colour = 0;
    int rop = R2_COPYPEN;
    bool clipped = false;
    RECT clip{};
};

// Polylines over a picture taller than a few bands, many crossing the bands' edges and the
// picture's, some far outside it, with the copy, merge and mask pens (which a pixel drawn twice
// does not change) and between them figures the batch must not keep or overtake. With one pen (a
// raster operation, not 0), every polyline has the same colour and operation, which lets the batch
// draw them in any order.
struct DrawingKind {
    bool withOthers = false;
    int onePen = 0;
    int polylines = 1500;
    // The other figures this many times further apart: with enough lines between them to fill a
    // batch, which is drawn while the next one fills.
    int othersApart = 1;
    // Every polyline strides across the picture, through most of the strips of rows that a large
    // batch is drawn in side by side.
    bool allLong = false;
};

std::vector<Step> Drawing(const DrawingKind& kind) {
    const bool withOthers = kind.withOthers;
    const int onePen = kind.onePen;
    const int spread = kind.othersApart;
    std::mt19937 random(7);
    const auto between = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
    std::vector<Step> steps;
    const int rops[] = {R2_COPYPEN, R2_MERGEPEN, R2_MASKPEN, R2_BLACK, R2_NOP};
    for (int i = 0; i < kind.polylines; ++i) {
        Step step;
        const int reach = kind.allLong || i % 5 == 0 ? 300 : 25;
        POINT p{between(-40, 340), between(-40, 560)};
        for (int k = 0, n = between(2, 9); k < n; ++k) {
            step.points.push_back(p);
            p = POINT{p.x + between(-reach, reach), p.y + between(-reach, reach)};
        }
        if (i % 97 == 0) step.points.push_back(POINT{between(-1 << 30, 1 << 30), between(-1 << 30, 1 << 30)});
        step.colour = RGB(between(0, 255), between(0, 255), between(0, 255));
        step.rop = rops[i % 11 == 0 ? i / 11 % 5 : 0];
        if (onePen != 0) step.colour = RGB(200, 30, 90), step.rop = onePen;
        step.clipped = i % 7 == 0;
        step.clip = RECT{between(0, 150), between(0, 250), between(150, 300), between(250, 520)};
        if (withOthers) {
            if (i % (31 * spread) == 5) step.kind = Step::kDashed;
            if (i % (37 * spread) == 6) step.kind = Step::kXor;
            if (i % (41 * spread) == 7) step.kind = Step::kFilled;
            if (i % (43 * spread) == 8) step.kind = Step::kWide;
        }
        steps.push_back(step);
    }
    return steps;
}

void Draw(DeviceContext& dc, const Step& step) {
    dc.SaveDC();
    if (step.clipped) dc.IntersectClipRect(step.clip.left, step.clip.top, step.clip.right, step.clip.bottom);
    const int style = step.kind == Step::kDashed ? PS_DASH : PS_SOLID;
    dc.SelectObject(CreatePen(style, step.kind == Step::kWide ? 3 : 0, step.colour));
    dc.SelectObject(CreateSolidBrush(step.colour));
    dc.SetROP2(step.kind == Step::kXor ? R2_XORPEN : step.rop);
    if (step.kind == Step::kFilled && step.points.size() >= 3) {
        dc.Polygon(step.points);
    } else {
        dc.Polyline(step.points);
    }
    dc.RestoreDC(-1);
}

// Lines alone, kept all together; and lines between figures that end each batch early; in pens
// of many colours, and all in one.
TEST(GdiLineBatch, SetsThePixelsOfEachLineDrawnAtOnce) {
    const struct {
        const char* name;
        DrawingKind kind;
    } cases[] = {
        {"lines alone", {false, 0}},
        {"with other figures", {true, 0}},
        {"lines alone in one copy pen", {false, R2_COPYPEN}},
        {"with other figures, the lines in one merge pen", {true, R2_MERGEPEN}},
        {"batches filled between other figures", {true, 0, 40000, 600}},
        {"batches filled between other figures, the lines in one copy pen", {true, R2_COPYPEN, 40000, 600}},
        {"long lines alone, across the strips, in one copy pen", {false, R2_COPYPEN, 1500, 1, true}},
        {"long lines alone, across the bands, in many pens", {false, 0, 1500, 1, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Step> steps = Drawing(c.kind);
        Canvas direct(300, 520);
        PaintGradient(direct.image);
        for (const Step& step : steps) Draw(direct.dc, step);

        Canvas batched(300, 520);
        PaintGradient(batched.image);
        batched.dc.BeginLineBatch();
        for (const Step& step : steps) Draw(batched.dc, step);
        batched.dc.EndLineBatch();
        EXPECT_EQ(batched.ChangedFrom(direct.image), PixelSet{});
    }
}

TEST(GdiLineBatch, WhatReadsTheImageSeesTheLinesKept) {
    const POINT line[] = {{2, 5}, {30, 5}};
    {
        Canvas canvas(40, 10);
        canvas.dc.BeginLineBatch();
        canvas.dc.Polyline(line);
        EXPECT_EQ(canvas.dc.GetPixel(10, 5), kBlack);
        canvas.dc.Polyline(line);
        EXPECT_EQ(canvas.dc.Image().pixel(20, 5) & 0xFFFFFF, 0u);
    }
    // The context's end draws what it kept.
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        DeviceContext dc(image);
        dc.BeginLineBatch();
        dc.Polyline(line);
    }
    EXPECT_EQ(image.pixel(10, 5) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace gdi_test
