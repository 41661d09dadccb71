/*
 * Drives the two tools that span a shape between two clicks, through mouse and key events, and
 * reads back the geometry that lands in the drawing. The first click fixes a corner, pointer moves
 * stretch a rubber band, and the second press commits what the band held. The ellipse is judged by
 * sampling its cubic spans and measuring how far the samples stray from the true curve.
 */
#include "commands/draw/shapes/NewEnvelopeCmd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/draw/shapes/NewEllipseCmd.h"
#include "tests/commands/draw/DrawingToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class SpanTools : public DrawingToolFixture {
protected:
    // First click at `from`, pointer to `to`, second click somewhere else.
    void Span(XY from, XY to) {
        // The closing press lands at (190, 190) whatever `to` is, so a tool that took the press
        // position instead of the last move would fail.
        Click(from);
        Move(to);
        Press({190, 190});
    }

    // A point of the cubic span P0..P3 at t.
    static XY OnSpan(const XY* p, double t) {
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
    }
    // How far the point lies from the ellipse, to first order.
    static double OffEllipse(XY p, XY centre, double rx, double ry) {
        const double u = (p.x - centre.x) / rx, v = (p.y - centre.y) / ry;
        const double f = u * u + v * v - 1;
        // Divides the residue by the length of its gradient. For (-0.05, 2) against centre (5, 2)
        // and radii 5 and 2, u is -1.01, f is 0.0201 and the gradient 0.404, giving about 0.05.
        // The centre itself has no gradient and must not be passed.
        return std::fabs(f) / std::hypot(2 * u / rx, 2 * v / ry);
    }
};

TEST_F(SpanTools, TheRectangleIsTheClosedFivePointPolylineOfWhatTheRubberBandHeld) {
    Activate<NewEnvelopeCmd>();
    Span({0, 0}, {10, 4});
    const LONG id = OnlyCreated();
    EXPECT_EQ(KindOfGeometry(id), UxPolyline2dType);
    EXPECT_EQ(PolylinePointsOf(id), (Points{{0, 4}, {10, 4}, {10, 0}, {0, 0}, {0, 4}}));
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    undo_->Undo();
    EXPECT_FALSE(InDrawing(id));
}

TEST_F(SpanTools, TheEllipseIsABezierFromItsLeftmostPointOnTheInscribedEllipse) {
    Activate<NewEllipseCmd>();
    Span({0, 0}, {10, 4});
    const LONG id = OnlyCreated();
    EXPECT_EQ(KindOfGeometry(id), UxBezierCurve2dType);
    const Points points = BezierPointsOf(id);
    ASSERT_GE(points.size(), 7u);
    // Neighbouring spans share an end point, so n spans take 3n + 1 points: 7 points are two
    // spans, starting at 0 and 3.
    ASSERT_EQ((points.size() - 1) % 3, 0u);
    EXPECT_NEAR(points.front().x, 0, 1e-9);
    EXPECT_NEAR(points.front().y, 2, 1e-9);
    EXPECT_NEAR(points.back().x, 0, 1e-9);
    EXPECT_NEAR(points.back().y, 2, 1e-9);
    double worst = 0;
    for (size_t start = 0; start + 3 < points.size(); start += 3)
        for (int step = 0; step <= 20; ++step)
            worst = std::max(worst, OffEllipse(OnSpan(&points[start], step / 20.0), {5, 2}, 5, 2));
    EXPECT_LT(worst, 0.005);
    // Clockwise: from the leftmost point it heads up first.
    EXPECT_GT(points[1].y, 2);
}

TEST_F(SpanTools, CtrlSpansASquareInThePointersQuadrant) {
    // The side is the shorter of the two distances and each axis keeps its sign: (-3, -8) gives 3
    // to the left and down, (10, 4) gives 4.
    const struct {
        XY to;
        Points expected;
    } cases[] = {
        {{-3, -8}, {{-3, 0}, {0, 0}, {0, -3}, {-3, -3}, {-3, 0}}},
        {{10, 4}, {{100, 104}, {104, 104}, {104, 100}, {100, 100}, {100, 104}}},
    };
    Activate<NewEnvelopeCmd>();
    XY start{0, 0};
    for (const auto& c : cases) {
        Events().clear();
        Click(start);
        HoldControl(true);
        Move({start.x + c.to.x, start.y + c.to.y});
        // Ctrl is let go before the second press, so the square must come from the band as the
        // move left it.
        HoldControl(false);
        Press({190, 190});
        EXPECT_EQ(PolylinePointsOf(OnlyCreated()), c.expected);
        start = {100, 100};
    }
    EXPECT_EQ(ConstrainToSquare({0, 0}, {-3, -8}).y, -3);
}

TEST_F(SpanTools, NothingComesOfATinyRectangleARightClickOrEsc) {
    auto tool = Activate<NewEllipseCmd>();
    Click({30, 30});
    // A second press on the starting point closes a box without size, which creates nothing.
    Press({30, 30});
    Click({30, 30});
    Move({60, 60});
    RightClick({60, 60});
    EXPECT_FALSE(tool->Span().IsSpanning());
    Click({30, 30});
    Move({60, 60});
    Key(VK_ESCAPE);
    EXPECT_FALSE(tool->Span().IsSpanning());
    EXPECT_TRUE(Created().empty());
    EXPECT_FALSE(CanUndo());
}

TEST_F(SpanTools, EscWipesTheRubberRectangle) {
    Activate<NewEnvelopeCmd>();
    Move({20, 20});
    const QImage before = Screen();
    Click({20, 20});
    Move({80, 60});
    EXPECT_NE(Screen(), before);
    Key(VK_ESCAPE);
    EXPECT_EQ(Screen(), before);
}

}  // namespace
