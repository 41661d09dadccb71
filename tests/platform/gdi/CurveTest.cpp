// Bezier chains and arcs.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"

namespace gdi_test {
namespace {

using namespace gdi;

bool AnyNeighbourDrawn(const Canvas& canvas, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if ((dx || dy) && canvas.At(x + dx, y + dy) == kBlack) return true;
        }
    }
    return false;
}

TEST(GdiBezier, ChainPassesThroughItsEndPointsAndStaysInsideItsControlHull) {
    Canvas canvas;
    const POINT points[] = {{10, 30}, {20, 10}, {30, 50}, {40, 30}, {50, 10}, {60, 50}, {70, 30}};
    ASSERT_TRUE(canvas.dc.PolyBezier(points));
    EXPECT_EQ(canvas.At(10, 30), kBlack);
    EXPECT_EQ(canvas.At(40, 30), kBlack);  // where the two segments meet
    // Like every line, the chain stops just before its last point.
    EXPECT_EQ(canvas.At(70, 30), kWhite);
    EXPECT_TRUE(AnyNeighbourDrawn(canvas, 70, 30));
    const PixelSet drawn = canvas.WithColor(kBlack);
    EXPECT_GT(drawn.size(), 60u);
    for (auto [x, y] : drawn) EXPECT_TRUE(x >= 10 && x <= 70 && y >= 10 && y <= 50);
    // The curve's middle of the first segment: (10 + 3*20 + 3*30 + 40) / 8, (30 + 30 + 150 + 30) / 8.
    EXPECT_TRUE(canvas.At(25, 30) == kBlack || AnyNeighbourDrawn(canvas, 25, 30));
}

TEST(GdiBezier, NeedsThreePointsPerSegmentAfterTheFirst) {
    Canvas canvas;
    const POINT points[] = {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}, {60, 10}};
    EXPECT_FALSE(canvas.dc.PolyBezier(std::span(points, 3)));
    EXPECT_FALSE(canvas.dc.PolyBezier(std::span(points, 5)));
    EXPECT_FALSE(canvas.dc.PolyBezier(std::span(points, 6)));
    EXPECT_TRUE(canvas.WithColor(kBlack).empty());
    EXPECT_TRUE(canvas.dc.PolyBezier(std::span(points, 4)));
}

TEST(GdiBezier, DrawnTwiceWithTheNotXorPenRestoresThePicture) {
    Canvas canvas;
    PaintGradient(canvas.image);
    const QImage blank = canvas.image.copy();
    canvas.dc.SetROP2(R2_NOTXORPEN);
    // A loop that crosses itself.
    const POINT points[] = {{10, 50}, {120, 0}, {-20, 0}, {90, 50}};
    canvas.dc.PolyBezier(points);
    EXPECT_FALSE(canvas.ChangedFrom(blank).empty());
    canvas.dc.PolyBezier(points);
    EXPECT_TRUE(canvas.ChangedFrom(blank).empty());
}

TEST(GdiBezier, CurvesFarLargerThanTheImageShowOnlyWhereTheyCross) {
    PixelSet row25;
    for (int x = 0; x < 50; ++x) row25.insert({x, 25});
    // A straight Bezier reaching beyond the 32-bit range both ways.
    Canvas straight(50, 50);
    const POINT line[] = {{INT32_MIN, 25}, {-1000000, 25}, {1000000, 25}, {INT32_MAX, 25}};
    straight.dc.PolyBezier(line);
    EXPECT_EQ(straight.WithColor(kBlack), row25);
    // A circle of radius 100000 whose top grazes the image: flat across it, and flattened finely
    // only there (a whole circle that fine would take far too long).
    Canvas circle(50, 50);
    circle.dc.MoveTo(25, 25);
    circle.dc.AngleArc(25, 100025, 100000, 90, 360);
    EXPECT_EQ(circle.WithColor(kBlack), row25);
    EXPECT_EQ(circle.dc.GetCurrentPosition(), (POINT{25, 25}));
}

TEST(GdiArc, AngleArcDrawsALineFromTheCurrentPositionThenTheArc) {
    Canvas canvas;
    canvas.dc.MoveTo(5, 50);
    ASSERT_TRUE(canvas.dc.AngleArc(50, 50, 20, 0, 360));
    EXPECT_EQ(canvas.At(20, 50), kBlack);  // on the line from (5, 50) to (70, 50)
    EXPECT_EQ(canvas.At(50, 30), kBlack);  // top of the circle
    EXPECT_EQ(canvas.At(50, 70), kBlack);
    EXPECT_EQ(canvas.At(30, 50), kBlack);
    EXPECT_EQ(canvas.dc.GetCurrentPosition(), (POINT{70, 50}));
    // A sweep of 90 degrees counter-clockwise from 0 ends at the top.
    Canvas quarter;
    quarter.dc.MoveTo(70, 50);
    quarter.dc.AngleArc(50, 50, 20, 0, 90);
    EXPECT_EQ(quarter.dc.GetCurrentPosition(), (POINT{50, 30}));
    EXPECT_TRUE(quarter.At(64, 36) == kBlack || AnyNeighbourDrawn(quarter, 64, 36));
    EXPECT_FALSE(AnyNeighbourDrawn(quarter, 36, 64));
    EXPECT_FALSE(quarter.dc.AngleArc(50, 50, 20, NAN, 90));
}

TEST(GdiArc, RunsBetweenTheRaysInTheArcDirection) {
    struct DirectionCase {
        int direction;
        bool upperRight;
        bool lowerLeft;
    };
    for (const DirectionCase& c :
         {DirectionCase{AD_COUNTERCLOCKWISE, true, false}, DirectionCase{AD_CLOCKWISE, false, true}}) {
        SCOPED_TRACE(c.direction);
        Canvas canvas;
        canvas.dc.SetArcDirection(c.direction);
        // Box of the circle with centre (50, 50) and radius 20; from the ray to the right to the
        // ray upwards.
        canvas.dc.Arc(30, 30, 71, 71, 90, 50, 50, 0);
        EXPECT_EQ(AnyNeighbourDrawn(canvas, 64, 36), c.upperRight);
        EXPECT_EQ(AnyNeighbourDrawn(canvas, 36, 64), c.lowerLeft);
        EXPECT_EQ(canvas.At(70, 50), kBlack);  // the start
    }
}

}  // namespace
}  // namespace gdi_test
