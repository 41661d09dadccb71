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
    const Case cases[] = {
        {{50, 50}, {53, 150}, {50, 53, 50, 150}},
        {{50, 50}, {150, 53}, {50, 150, 50, 53}},
        // 0.65 of the 200 × 200 window, centred on the press point.
        {{50, 50}, {53, 53}, {-15, 115, -15, 115}},
        {{40, 60}, {40, 60}, {-25, 105, -5, 125}},
    };
    for (const Case& c : cases) {
        transformation_->SetVisibleBounds(0, kSide, 0, kSide);
        Activate<ZoomInCmd>();
        DragTool(c.from, c.to);
        ExpectBox(Visible(), c.expected);
    }
}

TEST_F(ZoomCommands, ZoomInStopsOnceTheWindowWouldBeAHundredthOrLess) {
    Activate<ZoomInCmd>();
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
    DragTool({50, 50}, {80, 30});
    ExpectBox(Visible(), {-30, 170, 20, 220});
    DragTool({60, 60}, {60, 60});
    ExpectBox(Visible(), {-30, 170, 20, 220});
}

TEST_F(ZoomCommands, ZoomToAllTakesEveryObjectOfTheDrawingWhateverIsSelected) {
    const LONG line = Add(Line({20, 50}, {120, 50}));
    const LONG point = Add(Polyline({{70, 80}, {70, 80}}));
    Add(Line({0, 0}, {10, 150}));
    for (const std::vector<LONG>& selected : {std::vector<LONG>{line}, std::vector<LONG>{point}, std::vector<LONG>{}}) {
        Select(selected);
        transformation_->SetVisibleBounds(0, kSide, 0, kSide);
        Run<ZoomWholeCmd>();
        ExpectBox(Visible(), {-6, 126, -7.5, 157.5});
    }
}

// A horizontal line takes its length as the margin base across too.
TEST_F(ZoomCommands, ZoomToAllOfALoneLineTakesItsLengthAsTheMarginAcross) {
    Add(Line({20, 50}, {120, 50}));
    Run<ZoomWholeCmd>();
    ExpectBox(Visible(), {15, 125, 45, 55});
}

TEST_F(ZoomCommands, ZoomToAllOfALonePointShowsATenthOfAUnitAboutIt) {
    Add(Polyline({{70, 80}, {70, 80}}));
    Run<ZoomWholeCmd>();
    ExpectBox(Visible(), {69.95, 70.05, 79.95, 80.05});
}

TEST_F(ZoomCommands, ZoomToAllLeavesADrawingWithoutVisibleFeatureDataAlone) {
    Add(Line({20, 50}, {120, 50}), hidden_.Get());
    Add(Line({20, 50}, {120, 90}), system_layer_.Get());
    Run<ZoomWholeCmd>();
    EXPECT_EQ(Visible(), (Box{0, kSide, 0, kSide}));
}

TEST_F(ZoomCommands, ZoomToTableFitsTheTableWithItsMargin) {
    Run<ZoomWholeTableCmd>();
    ExpectBox(Visible(), {-30, 630, -20, 420});
}

TEST_F(ZoomCommands, TheToolsShowTheirOwnCursors) {
    EXPECT_EQ(HotSpotOf(Activate<ZoomInCmd>().As<ITool>().Get()), QPoint(10, 10));
    EXPECT_EQ(HotSpotOf(Activate<MovePanCmd>().As<ITool>().Get()), QPoint(7, 7));
}

}  // namespace
