// Circular arcs, elliptical arcs and Bezier chains drawn by a symbol: arcs reach the device as
// Bezier chains through their own points, chains as their control points.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/core/model/view/ViewTestSupport.h"

namespace {

using namespace view_test;
using core_test::kPi;

com::ComPtr<IUxGeCircArc2d> MakeArc(Xy center, double radius, double start, double end, bool clockwise) {
    auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    arc->set(core_test::MakePoint(center.x, center.y).Get(), radius, start, end, nullptr,
             clockwise ? VARIANT_TRUE : VARIANT_FALSE);
    return arc;
}

com::ComPtr<IUxGeEllipArc2d> MakeEllipse(Xy center, double rotate, double major, double minor) {
    auto arc = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    arc->setCenterAndAxis(core_test::MakePoint(center.x, center.y).Get(), rotate, major, minor, VARIANT_FALSE);
    return arc;
}

com::ComPtr<IUxGeBezier> MakeBezier(std::initializer_list<Xy> points) {
    auto bezier = Make<IUxGeBezier>(CLSID_UxGeBezier);
    for (const Xy& p : points) bezier->Add(p.x, p.y);
    return bezier;
}

class ArcDrawing : public ::testing::Test {
protected:
    // One map unit per pixel, map y up, the map origin at the canvas's bottom-left corner: the
    // map point (x, y) is the pixel (x, 100 − y).
    void SetUp() override { BindPixelMapping(symbol.Get(), canvas, 0, 100); }
    void TearDown() override { symbol->ReleaseSymbolContent(); }

    // The largest distance of a drawn pixel's map point from the curve that `distance` measures.
    template <class Distance>
    double FarthestInk(Distance&& distance) const {
        double farthest = 0;
        for (const auto& [x, y] : canvas.NotColor(kWhite))
            farthest = std::max(farthest, distance(Xy{double(x), 100.0 - y}));
        return farthest;
    }

    // Draws on another canvas: the symbol is released from the fixture's canvas, bound to that
    // one for the drawing, and released again before the canvas goes.
    template <class Draw>
    void DrawOn(Canvas& other, Draw&& draw) {
        symbol->ReleaseSymbolContent();
        BindPixelMapping(symbol.Get(), other, 0, 100);
        draw();
        symbol->ReleaseSymbolContent();
    }

    Canvas canvas;
    com::ComPtr<IUxSymbol> symbol = MakeSymbol(kBlack);
};

TEST_F(ArcDrawing, ACircleIsDrawnAlongItsCircumference) {
    ASSERT_EQ(symbol->DrawCircle(MakeArc({50, 50}, 30, 0, 2 * kPi, false).Get(), nullptr, 0, 0), S_OK);
    EXPECT_LE(FarthestInk([](Xy p) { return std::fabs(std::hypot(p.x - 50, p.y - 50) - 30); }), 1.5);
    // Round the whole circle: the quadrant points are inked, the centre is not.
    for (const auto& [x, y] : {std::pair{80, 50}, {20, 50}, {50, 20}, {50, 80}})
        EXPECT_GT(canvas.CountNot(kWhite, x - 1, y - 1, x + 1, y + 1), 0) << x << " " << y;
    EXPECT_EQ(canvas.At(50, 50), kWhite);
    const auto ink = canvas.NotColor(kWhite).size();
    EXPECT_GT(ink, 150u);  // about 2π·30 pixels
    EXPECT_LT(ink, 260u);
}

TEST_F(ArcDrawing, AnArcIsDrawnOnlyWhereItRuns) {
    // A quarter from angle 0 to π/2, counter-clockwise, and the clockwise arc between the same
    // points: the other three quarters.
    ASSERT_EQ(symbol->DrawCircle(MakeArc({50, 50}, 30, 0, kPi / 2, false).Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 99, 99) - canvas.CountNot(kWhite, 49, 19, 81, 51), 0)
        << "ink outside the upper right quarter";
    Canvas other;
    DrawOn(other, [&] {
        EXPECT_EQ(symbol->DrawCircle(MakeArc({50, 50}, 30, 0, kPi / 2, true).Get(), nullptr, 0, 0), S_OK);
    });
    EXPECT_EQ(other.CountNot(kWhite, 55, 22, 78, 45), 0) << "the clockwise arc leaves the quarter out";
    EXPECT_GT(other.CountNot(kWhite, 18, 48, 22, 52), 0);
}

TEST_F(ArcDrawing, AnEllipseFollowsItsTurnedAxes) {
    const double turn = kPi / 6, a = 40, b = 15;
    ASSERT_EQ(symbol->DrawEllipArc(MakeEllipse({50, 50}, turn, a, b).Get(), nullptr, 0, 0), S_OK);
    // Each inked pixel lies within a pixel and a half of the ellipse (the distance to a dense
    // sampling of it).
    std::vector<Xy> dense;
    for (int i = 0; i < 2000; ++i) {
        const double t = 2 * kPi * i / 2000, u = a * std::cos(t), v = b * std::sin(t);
        dense.push_back({50 + u * std::cos(turn) - v * std::sin(turn), 50 + u * std::sin(turn) + v * std::cos(turn)});
    }
    const auto offEllipse = [&](Xy p) {
        double nearest = INFINITY;
        for (const Xy& q : dense) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
        return nearest;
    };
    EXPECT_LE(FarthestInk(offEllipse), 1.5);
    // The ends of the major axis, 40 units along 30 degrees either way.
    EXPECT_GT(canvas.CountNot(kWhite, 83, 29, 86, 32), 0);
    EXPECT_GT(canvas.CountNot(kWhite, 14, 68, 17, 71), 0);
}

TEST_F(ArcDrawing, ABezierDrawsItsCompleteSegmentsAndOffsetsShiftThem) {
    ASSERT_EQ(symbol->DrawBezier(MakeBezier({{10, 10}, {10, 60}, {60, 60}, {60, 10}, {80, 0}, {90, 90}}).Get(), nullptr,
                                 0, 0),
              S_OK);
    Canvas one;
    DrawOn(one, [&] { symbol->DrawBezier(MakeBezier({{10, 10}, {10, 60}, {60, 60}, {60, 10}}).Get(), nullptr, 0, 0); });
    EXPECT_EQ(canvas.image, one.image) << "the points behind the first segment are left out";
    EXPECT_FALSE(canvas.NotColor(kWhite).empty());

    Canvas three;
    DrawOn(three, [&] {
        EXPECT_EQ(symbol->DrawBezier(MakeBezier({{10, 10}, {10, 60}, {60, 60}}).Get(), nullptr, 0, 0), S_OK);
    });
    EXPECT_TRUE(three.NotColor(kWhite).empty());

    Canvas shifted;
    DrawOn(shifted, [&] {
        symbol->DrawBezier(MakeBezier({{10, 10}, {10, 60}, {60, 60}, {60, 10}}).Get(), nullptr, 5, -5);
    });
    PixelSet moved;
    for (const auto& [x, y] : one.NotColor(kWhite)) moved.insert({x + 5, y + 5});
    EXPECT_EQ(shifted.NotColor(kWhite), moved);
}

TEST_F(ArcDrawing, ACircleDrawsAsTheChainItIsConvertedTo) {
    auto arc = MakeArc({50, 50}, 30, 0.3, 4, true);
    ASSERT_EQ(symbol->DrawCircle(arc.Get(), nullptr, 2, 3), S_OK);
    // The same chain, drawn as a chain: the twelve-piece circle is made of its own points.
    auto ellipse = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    ASSERT_EQ(ellipse->setCircle(arc.Get()), S_OK);
    Canvas asEllipse;
    DrawOn(asEllipse, [&] { EXPECT_EQ(symbol->DrawEllipArc(ellipse.Get(), nullptr, 2, 3), S_OK); });
    EXPECT_EQ(canvas.image, asEllipse.image);
}

TEST_F(ArcDrawing, NothingIsDrawnUnboundAndArcsThatAreNotNumbersAreRefused) {
    auto bad = MakeArc({50, 50}, 30, 0, 1, false);
    bad->setAngles(NAN, 1);
    EXPECT_EQ(symbol->DrawCircle(bad.Get(), nullptr, 0, 0), E_INVALIDARG);
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(symbol->DrawCircle(MakeArc({50, 50}, 30, 0, 6, false).Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawEllipArc(MakeEllipse({50, 50}, 0, 30, 10).Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawBezier(MakeBezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}}).Get(), nullptr, 0, 0), S_OK);
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
}

}  // namespace
