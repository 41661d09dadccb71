/*
 * Checks the zoom and pan commands by the window they leave the view showing. One-shot commands go
 * through Run, while tools are activated and then dragged by the modal script. Most tests set or
 * rely on a known starting window, so the expected boxes follow by arithmetic.
 */
#include "commands/draw/ZoomCommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/commands/draw/ViewCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

using ZoomCommands = ViewCommandFixture;

void ExpectBox(const Box& actual, const Box& expected) {
    EXPECT_NEAR(actual.xMin, expected.xMin, 1e-9);
    EXPECT_NEAR(actual.xMax, expected.xMax, 1e-9);
    EXPECT_NEAR(actual.yMin, expected.yMin, 1e-9);
    EXPECT_NEAR(actual.yMax, expected.yMax, 1e-9);
}

TEST_F(ZoomCommands, ZoomOutGrowsByAQuarterAboutTheCentreBelow10000Only) {
    struct Case {
        double width;
        double expectedWidth;
    };
    // The limit applies to the grown width: 7999 * 1.25 = 9998.75 is below 10000 and is taken, but
    // 8000 * 1.25 is exactly 10000, so the window stays at 8000.
    for (const Case& c : {Case{7999, 9998.75}, Case{8000, 8000}, Case{100, 125}}) {
        transformation_->SetVisibleBounds(0, c.width, 0, c.width);
        Run<ZoomOutScaleCmd>();
        const Box fitted = Fitted();
        EXPECT_NEAR(fitted.xMax - fitted.xMin, c.expectedWidth, 1e-9) << c.width;
        EXPECT_NEAR((fitted.xMin + fitted.xMax) / 2, c.width / 2, 1e-9) << c.width;
    }
}

TEST_F(ZoomCommands, ZoomInTakesABoxWiderOrHigherThanFourPixelsAndElseZoomsAboutThePress) {
    struct Case {
        XY from, to;
        Box expected;
    };
    // One side over the limit is enough for a box, so the first two cases zoom to thin strips. For
    // the presses, 0.65 * 200 = 130, which puts 65 on each side: 50 - 65 = -15 and 50 + 65 = 115.
    const Case cases[] = {
        {{50, 50}, {53, 150}, {50, 53, 50, 150}},
        {{50, 50}, {150, 53}, {50, 150, 50, 53}},
        // 0.65 of the 200 × 200 window, centred on the press point.
        {{50, 50}, {53, 53}, {-15, 115, -15, 115}},
        {{40, 60}, {40, 60}, {-25, 105, -5, 125}},
    };
    for (const Case& c : cases) {
        // Each case needs the full window again, because the one before has zoomed it.
        transformation_->SetVisibleBounds(0, kSide, 0, kSide);
        Activate<ZoomInCmd>();
        DragTool(c.from, c.to);
        ExpectBox(Visible(), c.expected);
    }
}

TEST_F(ZoomCommands, ZoomInStopsOnceTheWindowWouldBeAHundredthOrLess) {
    Activate<ZoomInCmd>();
    // The first press gives 0.016 * 0.65 = 0.0104, still above a hundredth. The second would give
    // 0.00676, so it is refused and the width stays.
    transformation_->SetVisibleBounds(0, 0.016, 0, 0.016);
    DragTool({100, 100}, {100, 100});
    EXPECT_NEAR(Visible().xMax - Visible().xMin, 0.0104, 1e-12);
    DragTool({100, 100}, {100, 100});
    EXPECT_NEAR(Visible().xMax - Visible().xMin, 0.0104, 1e-12);
}

TEST_F(ZoomCommands, TheToolsIgnoreTheRightButton) {
    for (bool pan : {false, true}) {
        if (pan)
            Activate<MovePanCmd>();
        else
            Activate<ZoomInCmd>();
        EXPECT_EQ(Send(WM_RBUTTONDOWN, MK_RBUTTON, {50, 50}), S_OK);
        EXPECT_EQ(Send(WM_RBUTTONUP, 0, {50, 50}), S_OK);
        EXPECT_EQ(Visible(), (Box{0, kSide, 0, kSide}));
    }
}

TEST_F(ZoomCommands, PanMovesTheWindowAgainstTheDragOnRelease) {
    Activate<MovePanCmd>();
    // The drag goes 30 right and 20 down, so the window moves 30 left and 20 up and the drawing
    // follows the pointer.
    DragTool({50, 50}, {80, 30});
    ExpectBox(Visible(), {-30, 170, 20, 220});
    // A press released on the spot moves nothing.
    DragTool({60, 60}, {60, 60});
    ExpectBox(Visible(), {-30, 170, 20, 220});
}

TEST_F(ZoomCommands, ZoomToAllFitsTheSelectionOrElseTheDrawingWithAMarginOfFivePercent) {
    const LONG line = Add(Line({20, 50}, {120, 50}));
    const LONG point = Add(Polyline({{70, 80}, {70, 80}}));
    const LONG slanted = Add(Line({0, 0}, {10, 150}));
    const LONG vertical = Add(Line({300, 10}, {300, 30}));
    const LONG hidden = Add(Line({500, 300}, {540, 320}), hidden_.Get());
    struct Case {
        const char* name;
        std::vector<LONG> selected;
        Box expected;
    };
    // The extent of the whole drawing takes in the line on the hidden layer: 0 to 540 across and 0
    // to 320 up, with margins of 27 and 16.
    const Box whole{-27, 567, -16, 336};
    // The margin is a twentieth of the extent, taken for each direction by itself: the two objects
    // together span 120 by 150, giving 6 and 7.5.
    const Case cases[] = {
        // A horizontal line takes its length as the margin base across too.
        {"a horizontal line", {line}, {15, 125, 45, 55}},
        {"a vertical line", {vertical}, {299, 301, 9, 31}},
        // No extent either way: one unit stands in for both.
        {"a point", {point}, {69.95, 70.05, 79.95, 80.05}},
        {"two objects", {line, slanted}, {-6, 126, -7.5, 157.5}},
        {"nothing: the whole drawing", {}, whole},
        // The extent of what shows of the selection; a selection of which nothing shows (its
        // layer hidden since) leaves the drawing to fit.
        {"a line and an object on a hidden layer", {line, hidden}, {15, 125, 45, 55}},
        {"an object on a hidden layer", {hidden}, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        transformation_->SetVisibleBounds(0, kSide, 0, kSide);
        Run<ZoomWholeCmd>();
        ExpectBox(Visible(), c.expected);
    }
}

TEST_F(ZoomCommands, ZoomToAllLeavesADrawingWithoutVisibleFeatureDataAlone) {
    const LONG hidden = Add(Line({20, 50}, {120, 50}), hidden_.Get());
    const LONG system = Add(Line({20, 50}, {120, 90}), system_layer_.Get());
    // Neither route finds anything to fit: first with no selection, then with only the hidden and
    // system objects selected.
    for (const std::vector<LONG>& selected : {std::vector<LONG>{}, std::vector<LONG>{hidden, system}}) {
        Select(selected);
        Run<ZoomWholeCmd>();
        EXPECT_EQ(Visible(), (Box{0, kSide, 0, kSide}));
    }
}

TEST_F(ZoomCommands, ZoomToTableFitsTheTableWithItsMargin) {
    Run<ZoomWholeTableCmd>();
    // A twentieth of the 600 by 400 table is 30 across and 20 up, added on both sides.
    ExpectBox(Visible(), {-30, 630, -20, 420});
}

TEST_F(ZoomCommands, TheToolsShowTheirOwnCursors) {
    // The helper answers (-1, -1) when the handle has no cursor behind it, so these points also
    // prove that one exists.
    EXPECT_EQ(HotSpotOf(Activate<ZoomInCmd>().As<ITool>().Get()), QPoint(10, 10));
    EXPECT_EQ(HotSpotOf(Activate<MovePanCmd>().As<ITool>().Get()), QPoint(7, 7));
}

}  // namespace
