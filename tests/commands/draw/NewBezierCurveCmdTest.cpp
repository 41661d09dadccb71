/*
 * Tests the tool that draws a chain of Bezier curves by pressing at anchors and dragging out their
 * handles. Segment sends one such gesture, and DrawOpenCurve chains three of them; the curve is
 * stored only when a double click, a right click, Enter or C ends it, and Esc drops it. Events are
 * cleared between curves because OnlyCreated expects a single new object since then.
 */
#include "commands/draw/shapes/NewBezierCurveCmd.h"

#include <gtest/gtest.h>

#include "tests/commands/draw/DrawingToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class BezierTool : public DrawingToolFixture {
protected:
    // One segment: press at the anchor, drag to `handle`, release.
    void Segment(XY anchor, XY handle) {
        Move(anchor);
        Press(anchor);
        Move(handle);
        Release(handle);
    }
    // Two segments of an open S curve.
    void DrawOpenCurve() {
        Segment({20, 20}, {40, 20});
        Segment({60, 40}, {80, 60});
        Segment({100, 20}, {110, 10});
    }
};

TEST_F(BezierTool, FinishingWithoutClosingKeepsTheChainAsDrawn) {
    for (int how = 0; how < 3; ++how) {
        Events().clear();
        auto tool = Activate<NewBezierCurveCmd>();
        DrawOpenCurve();
        if (how == 0) DoubleClick({100, 20});
        if (how == 1) RightClick({150, 150});
        if (how == 2) Key(VK_RETURN);
        EXPECT_FALSE(tool->IsDrawing()) << how;
        const LONG id = OnlyCreated();
        EXPECT_EQ(KindOfGeometry(id), UxBezierCurve2dType);
        const Points points = BezierPointsOf(id);
        // Three anchors with two control points between each pair make 3 + 2 * 2 = 7 points; the
        // handle dragged out at the last anchor is not stored.
        ASSERT_EQ(points.size(), 7u) << how;
        EXPECT_EQ(points.front(), (XY{20, 20}));
        EXPECT_EQ(points.back(), (XY{100, 20}));
        EXPECT_EQ(Selected(), std::vector<LONG>{id});
        EXPECT_EQ(LayerOfObject(id), open_);
    }
    ASSERT_TRUE(CanUndo());
    const LONG last = Created().back();
    undo_->Undo();
    EXPECT_FALSE(InDrawing(last));
}

TEST_F(BezierTool, CClosesAnOpenCurveWithThreeMorePoints) {
    Activate<NewBezierCurveCmd>();
    DrawOpenCurve();
    Key(VK_RETURN);
    const Points open = BezierPointsOf(OnlyCreated());
    Events().clear();
    DrawOpenCurve();
    Key('C');
    const Points closed = BezierPointsOf(OnlyCreated());
    ASSERT_EQ(closed.size(), open.size() + 3);
    EXPECT_TRUE(std::equal(open.begin(), open.end(), closed.begin()));
    const XY last = open.back(), beforeLast = open[open.size() - 2], first = open[0], second = open[1];
    // The two new control points mirror the neighbouring ones through the end anchors, which keeps
    // the curve smooth at both joints. With first at (20, 20), a second point at (40, 20) would
    // give (0, 20).
    EXPECT_EQ(closed[open.size()], (XY{2 * last.x - beforeLast.x, 2 * last.y - beforeLast.y}));
    EXPECT_EQ(closed[open.size() + 1], (XY{2 * first.x - second.x, 2 * first.y - second.y}));
    EXPECT_EQ(closed.back(), first);
}

TEST(CloseBezierChain, LeavesAClosedChainAlone) {
    // First and last point are equal, so the chain counts as closed and keeps its 4 points instead
    // of growing to 7.
    auto bezier = Bezier({{0, 0}, {10, 10}, {20, 10}, {0, 0}}).As<IUxGeBezier>();
    CloseBezierChain(bezier.Get());
    LONG count = 0;
    bezier->GetCount(&count);
    EXPECT_EQ(count, 4);
}

TEST_F(BezierTool, TooFewPointsEscAndKeysWithoutACurveCreateNothing) {
    auto tool = Activate<NewBezierCurveCmd>();
    for (int key : {int(VK_RETURN), int('C'), int(VK_ESCAPE)}) Key(key);
    RightClick({10, 10});
    DoubleClick({10, 10});
    // A double click as the very first action: one press, release and double click.
    Click({30, 30});
    DoubleClick({30, 30});
    EXPECT_FALSE(tool->IsDrawing());
    DrawOpenCurve();
    Key(VK_ESCAPE);
    EXPECT_FALSE(tool->IsDrawing());
    EXPECT_TRUE(Created().empty());
    EXPECT_FALSE(CanUndo());
}

TEST_F(BezierTool, EscWipesTheRubberBandFromTheWindow) {
    auto tool = Activate<NewBezierCurveCmd>();
    // The pointer rests at the same place for both pictures, so a difference can only come from
    // what the curve left behind.
    Move({150, 150});
    const QImage before = Screen();
    Segment({20, 20}, {40, 20});
    Segment({60, 40}, {80, 60});
    EXPECT_NE(Screen(), before);
    Key(VK_ESCAPE);
    Move({150, 150});
    EXPECT_EQ(Screen(), before);
}

TEST_F(BezierTool, AnchorsSnapToEntitiesAndEarlierAnchors) {
    auto tool = Activate<NewBezierCurveCmd>();
    Add(Line({150, 150}, {180, 150}));
    // One unit off the line's end in x and y is close enough to snap.
    Move({151, 149});
    EXPECT_TRUE(tool->MarkerShown());
    EXPECT_EQ(tool->CursorNumber(), kSnapCursor);
    Segment({20, 20}, {40, 20});
    Segment({60, 40}, {80, 60});
    // Pressed beside the first anchor, this one is stored as (20, 20) exactly, without C having
    // closed the chain.
    Segment({21, 19}, {10, 10});
    Key(VK_RETURN);
    const Points points = BezierPointsOf(OnlyCreated());
    EXPECT_EQ(points.back(), (XY{20, 20}));
    Move({100, 100});
    EXPECT_FALSE(tool->MarkerShown());
    EXPECT_EQ(tool->CursorNumber(), kBezierCursor);
}

}  // namespace
