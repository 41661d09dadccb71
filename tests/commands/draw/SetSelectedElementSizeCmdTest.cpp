/*
 * Runs the resize command against scripted dialog answers and checks the sizes shown, the scaling
 * and the undo stack. An answer is registered first and runs while OnClick has the dialog open, so
 * AnswerDialog or AnswerSizes must come before the click. New size divided by current size gives a
 * factor for each axis, applied about the centre of the selection. Refused input, a cancelled
 * dialog or a selection that may not change shape leaves the geometry and the undo stack as they
 * were.
 */
#include "commands/draw/transform/SetSelectedElementSizeCmd.h"

#include <gtest/gtest.h>

#include "tests/commands/draw/TransformCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Control ids by which the tests find the dialog's boxes and buttons; they must match the dialog's
// own.
constexpr int kCurrentWidth = 233;
constexpr int kCurrentHeight = 238;
constexpr int kNewWidth = 239;
constexpr int kNewHeight = 241;
constexpr int kKeepWidth = 243;
constexpr int kKeepHeight = 245;

class Size : public TransformCommandFixture {
protected:
    void Click() { EXPECT_EQ(MakeCommand<SetSelectedElementSizeCmd>()->OnClick(), S_OK); }
    // OK with the new sizes typed.
    static void AnswerSizes(const char* width, const char* height) {
        // The pointers are captured by value because the answer runs after this function has
        // returned. The text they point to must last until the click, as string literals do.
        AnswerDialog(IDOK, [width, height](shell::TemplateDialog& dialog) {
            Edit(dialog, kNewWidth)->setText(width);
            Edit(dialog, kNewHeight)->setText(height);
        });
    }
};

TEST_F(Size, ShowsTheSizeAndKeepsProportionsWithTheButtonsThenScalesAboutTheCentre) {
    const LONG id = AddRectangle({40, 40}, {60, 50});
    Select({id});
    std::vector<std::string> shown;
    AnswerDialog(IDOK, [&](shell::TemplateDialog& dialog) {
        for (int box : {kCurrentWidth, kCurrentHeight, kNewWidth, kNewHeight}) shown.push_back(Text(dialog, box));
        EXPECT_TRUE(Edit(dialog, kCurrentWidth)->isReadOnly());
        EXPECT_TRUE(Edit(dialog, kCurrentHeight)->isReadOnly());
        // Width 40 is twice the current 20, so the button fills in height 10 * 2 = 20. Height 5
        // then halves the width to 10.
        Edit(dialog, kNewWidth)->setText("40");
        Button(dialog, kKeepHeight)->click();
        shown.push_back(Text(dialog, kNewHeight));
        Edit(dialog, kNewHeight)->setText("5");
        Button(dialog, kKeepWidth)->click();
        shown.push_back(Text(dialog, kNewWidth));
        // Both factors are 2. About the centre (50, 45) the half sizes grow from 10 and 5 to 20
        // and 10, giving x 30 to 70 and y 35 to 55.
        Edit(dialog, kNewWidth)->setText("40");
        Edit(dialog, kNewHeight)->setText("20");
    });
    Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"20.0000", "10.0000", "20.0000", "10.0000", "20.0000", "10.0000"}));
    EXPECT_EQ(BoxOf(id), (Box{30, 70, 35, 55}));
    EXPECT_EQ(ElementEvents(ChangeType_ModifyGeo), std::vector<std::vector<LONG>>{{id}});
    EXPECT_TRUE(UndoOnce());
    EXPECT_EQ(BoxOf(id), (Box{40, 60, 40, 50}));
}

TEST_F(Size, ShowsFourDecimalsWithAHalfAtTheFifthRoundedUp) {
    EXPECT_EQ(ShownSize(2.00005), "2.0001");
    EXPECT_EQ(ShownSize(20), "20.0000");
    EXPECT_EQ(ShownSize(0), "0.0000");
}

TEST_F(Size, TheShownValuesUnchangedScaleByExactlyOne) {
    CScaleOptionsDlg dialog(nullptr);
    // The sizes go in as rounded text, here 3.3333, so an unedited box equals the current size.
    // Dividing by the unrounded 3.3333333 would give about 0.99999 and shrink the object on a
    // plain OK.
    dialog.SetSizes(ShownSize(3.3333333), ShownSize(7.1));
    double x = 0, y = 0;
    dialog.GetScale(&x, &y);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
}

struct RefusedSize {
    const char* width;
    const char* height;
};

class SizeRefused : public Size, public testing::WithParamInterface<RefusedSize> {};

TEST_P(SizeRefused, AZeroSizeLeavesTheDrawingAndTheUndoStackAlone) {
    const LONG id = AddRectangle({40, 40}, {60, 50});
    Select({id});
    AnswerSizes(GetParam().width, GetParam().height);
    Click();
    EXPECT_EQ(BoxOf(id), (Box{40, 60, 40, 50}));
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(ElementEvents(ChangeType_ModifyGeo).empty());
}

// One bad side is enough to refuse both, and text that is no number or is empty ends the same way
// as a zero.
INSTANTIATE_TEST_SUITE_P(ZeroFactors, SizeRefused,
                         testing::Values(RefusedSize{"0", "10"}, RefusedSize{"20", "0.0"}, RefusedSize{"wide", "10"},
                                         RefusedSize{"", "10"}));

TEST_F(Size, ALineKeepsTheFactorOfItsZeroSideAndItsProportionButtonDoesNothing) {
    const LONG id = AddLine({0, 10}, {20, 10});
    Select({id});
    AnswerDialog(IDOK, [](shell::TemplateDialog& dialog) {
        // The line has no height, so 7 against 0 yields no proportion and the width stays. Width
        // 30 then gives a factor of 1.5 about x = 10, which puts the ends at -5 and 25.
        Edit(dialog, kNewHeight)->setText("7");
        Button(dialog, kKeepWidth)->click();
        EXPECT_EQ(Text(dialog, kNewWidth), "20.0000");
        Edit(dialog, kNewWidth)->setText("30");
    });
    Click();
    ExpectNear(Ends(id), {{-5, 10}, {25, 10}}, "stretched");
}

TEST_F(Size, ASelectionThatMayNotChangeShapeShowsGreyedSizesAndOkChangesNothing) {
    const LONG circle = Add(Arc({50, 50}, 10, 0, 2 * M_PI));
    const LONG locked = AddRectangle({0, 0}, {10, 10}, locked_.Get());
    for (const LONG id : {circle, locked}) {
        Select({id});
        const Box before = BoxOf(id);
        bool greyed = false;
        AnswerDialog(IDOK, [&](shell::TemplateDialog& dialog) {
            greyed = !Edit(dialog, kNewWidth)->isEnabled() && !Edit(dialog, kNewHeight)->isEnabled() &&
                     !Button(dialog, kKeepWidth)->isEnabled() && !Button(dialog, kKeepHeight)->isEnabled();
            // A disabled edit box still takes text set from code, so OK arrives with a changed
            // width that the command has to ignore.
            Edit(dialog, kNewWidth)->setText("40");
        });
        Click();
        EXPECT_TRUE(greyed) << id;
        EXPECT_EQ(BoxOf(id), before) << id;
    }
    EXPECT_FALSE(CanUndo());
}

TEST_F(Size, CancelChangesNothingAndTheCommandIsEnabledOnlyWithASelection) {
    const LONG id = AddRectangle({40, 40}, {60, 50});
    const auto command = MakeCommand<SetSelectedElementSizeCmd>();
    EXPECT_FALSE(IsEnabled(command));
    // With nothing selected the click must return without opening a dialog, so no prompt is
    // recorded.
    command->OnClick();
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
    Select({id});
    EXPECT_TRUE(IsEnabled(command));
    AnswerDialog(IDCANCEL, [](shell::TemplateDialog& dialog) { Edit(dialog, kNewWidth)->setText("40"); });
    command->OnClick();
    EXPECT_EQ(BoxOf(id), (Box{40, 60, 40, 50}));
    EXPECT_FALSE(CanUndo());
}

}  // namespace
