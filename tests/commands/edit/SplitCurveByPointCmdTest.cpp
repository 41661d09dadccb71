/*
 * Drives the splitting tool with simulated mouse input and checks the pieces, the selection, the
 * cursor and the undo state. The tool is active from set-up on, so a test only adds curves,
 * selects and clicks. A click cuts the first selected curve where it is hit; where it cuts
 * nothing, it acts as a plain selection click.
 */
#include "commands/edit/curves/SplitCurveByPointCmd.h"

#include <gtest/gtest.h>

#include "tests/commands/edit/CurveCommandFixture.h"
#include "tests/commands/edit/FailingClass.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class SplitCurveByPoint : public CurveCommandFixture {
protected:
    void SetUp() override {
        CurveCommandFixture::SetUp();
        tool = Activate<SplitCurveByPointCmd>();
    }
    void TearDown() override {
        // Lets go of the tool before the base class takes down the application it was activated
        // in.
        tool = nullptr;
        CurveCommandFixture::TearDown();
    }
    com::ComPtr<SplitCurveByPointCmd> tool;
};

TEST_F(SplitCurveByPoint, AClickAtTheMiddleCutsTheLineInTwoThatOneUndoJoinsAgain) {
    const LONG line = AddLine({20, 20}, {80, 20});
    Select({line});
    const auto record = Record(line);
    Click({50, 20});
    const auto pieces = Created();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(Selected(), pieces);
    EXPECT_EQ(Ends(pieces[0]), (Points{{20, 20}, {50, 20}}));
    EXPECT_EQ(Ends(pieces[1]), (Points{{50, 20}, {80, 20}}));
    for (LONG piece : pieces) EXPECT_EQ(LayerOfObject(piece).Get(), open_.Get());
    // The pieces take the line's place in the drawing, in its direction; the line itself is gone
    // until the undo.
    EXPECT_EQ(Order(), pieces);

    EXPECT_TRUE(UndoOnce());
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Order(), std::vector<LONG>{line});
    EXPECT_EQ(Record(line), record);
}

TEST_F(SplitCurveByPoint, AClickThatSplitsNothingSelectsWhatLiesUnderIt) {
    const LONG selected = AddLine({20, 20}, {80, 20});
    const LONG other = AddLine({20, 100}, {80, 100});
    const LONG locked = AddLine({20, 150}, {80, 150}, locked_.Get());
    // The cases share one drawing and run in turn, which works because none of them may change it.
    // A cut at (80, 20), the line's end, would leave a piece of no length, so the curve just stays
    // selected.
    struct Case {
        const char* what;
        std::vector<LONG> selection;
        XY at;
        std::vector<LONG> after;
    } cases[] = {
        {"another curve", {selected}, {50, 100}, {other}},
        {"nothing", {selected}, {150, 60}, {}},
        {"the end of an open curve", {selected}, {80, 20}, {selected}},
        {"a curve on a locked layer", {locked}, {50, 150}, {locked}},
    };
    for (const Case& c : cases) {
        Select(c.selection);
        Click(c.at);
        EXPECT_EQ(Selected(), c.after) << c.what;
    }
    EXPECT_TRUE(Created().empty());
    EXPECT_FALSE(CanUndo());
}

TEST_F(SplitCurveByPoint, OnlyTheFirstSelectedCurveIsCutAndTheRightButtonDoesNothing) {
    const LONG a = AddLine({20, 20}, {80, 20});
    // Both curves pass through (50, 20). b was added second but is selected first, and it is the
    // one to be cut.
    const LONG b = AddPolyline({{50, 0}, {50, 20}, {50, 60}});
    Select({b, a});
    RightClick({50, 20});
    EXPECT_TRUE(Created().empty());
    Click({50, 20});
    EXPECT_TRUE(InDrawing(a));
    EXPECT_FALSE(InDrawing(b));
    EXPECT_EQ(Created().size(), 2u);
}

TEST_F(SplitCurveByPoint, TheCursorShowsWhetherThePointerSnaps) {
    AddLine({20, 20}, {80, 20});
    Move({80, 20});
    EXPECT_EQ(tool->CursorNumber(), kSnapCursor);
    Move({150, 150});
    EXPECT_EQ(tool->CursorNumber(), kCrossCursor);
}

TEST_F(SplitCurveByPoint, APieceThatCannotBeMadeLeavesTheCurveAsItWas) {
    const LONG line = AddLine({20, 20}, {80, 20});
    Select({line});
    // With this setting the split also needs an object of the class that is made to fail below, so
    // the failure comes while the pieces are being built.
    SetSetting("TechcisMode", "SupportMachineEngrave", "1");
    const FailingClass<CLSID_UxDbMachineEngrave> unavailable;
    Move({50, 20});
    // The press goes to the tool directly so that its result code can be checked; the order and
    // undo checks after it show that no half-made split remains.
    EXPECT_TRUE(FAILED(tool->OnMouseDown(0, 0, Pixel(50, 20).x(), Pixel(50, 20).y())));
    EXPECT_TRUE(TakeErrorInfo());
    EXPECT_EQ(Order(), std::vector<LONG>{line});
    EXPECT_FALSE(CanUndo());
}

}  // namespace
