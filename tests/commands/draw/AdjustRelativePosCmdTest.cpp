/*
 * Drives the command through its modal dialog with two rectangles selected. A test first queues an
 * answer with AnswerDialog, whose callback may read and change the open dialog, and then clicks
 * the command, which consumes it. Afterwards the boxes, the undo state and the two stored anchor
 * indexes show what was done. Anchors count from 1 at the upper left to 9, with 5 as the centre,
 * and y grows upwards.
 */
#include "commands/draw/transform/AdjustRelativePosCmd.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include "tests/commands/draw/TransformCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

constexpr int kOffsetX = CAdjustRelativePosDlg::kOffsetX;
constexpr int kOffsetY = CAdjustRelativePosDlg::kOffsetY;

// The anchor button of a group (0 source, 1 target) and an index 1 to 9.
int AnchorButton(int group, int index) { return CAdjustRelativePosDlg::kAnchorButtons[group * 9 + index - 1]; }

class RelativePosition : public TransformCommandFixture {
protected:
    void SetUp() override {
        TransformCommandFixture::SetUp();
        // Blanks the stored anchors so that a previous test's choice cannot carry over; with blank
        // settings the dialog opens on the centres.
        for (const char* key : {"SourceIndex", "targetIndex"}) SetSetting("RelativePositionCmd", key, "");
        first_ = AddRectangle({10, 10}, {30, 20});
        second_ = AddRectangle({50, 40}, {70, 60});
        Select({first_, second_});
    }
    // Makes a new command for each click, so whatever the dialog remembers between clicks has to
    // come from the settings. The answer must be queued before this is called.
    void Click() { EXPECT_EQ(MakeCommand<AdjustRelativePosCmd>()->OnClick(), S_OK); }
    std::vector<std::string> Indexes() {
        return {Setting("RelativePositionCmd", "SourceIndex"), Setting("RelativePositionCmd", "targetIndex")};
    }

    // Ids of the two rectangles in order of selection: the first is the source and stays put, the
    // second is the target and moves.
    LONG first_ = -1, second_ = -1;
};

TEST_F(RelativePosition, OkMovesTheSecondObjectSoThatTheChosenAnchorsLieAtTheTypedOffset) {
    std::vector<std::string> shown;
    AnswerDialog(IDOK, [&](shell::TemplateDialog& dialog) {
        shown = {Text(dialog, kOffsetX), Text(dialog, kOffsetY)};
        Button(dialog, AnchorButton(0, 7))->click();  // the first object's lower left
        Button(dialog, AnchorButton(1, 1))->click();  // the second object's upper left
        shown.push_back(Text(dialog, kOffsetX));
        shown.push_back(Text(dialog, kOffsetY));
        Edit(dialog, kOffsetX)->setText("5");
        Edit(dialog, kOffsetY)->setText("-3");
    });
    Click();
    // Centre to centre is (60,50) - (20,15) = (40,35). With the new anchors it is (50,60) -
    // (10,10) = (40,50).
    EXPECT_EQ(shown, (std::vector<std::string>{"40.0000", "35.0000", "40.0000", "50.0000"}));
    EXPECT_EQ(BoxOf(first_), (Box{10, 30, 10, 20}));
    // The upper left corner has to land at (10,10) + (5,-3) = (15,7). It was at (50,60), so the
    // box moves by (-35,-53), and y 40 to 60 becomes -13 to 7.
    EXPECT_EQ(BoxOf(second_), (Box{15, 35, -13, 7}));
    EXPECT_EQ(Indexes(), (std::vector<std::string>{"7", "1"}));
    // One event that names the second object alone, and one undo step that takes the whole move
    // back.
    EXPECT_EQ(ElementEvents(ChangeType_MoveGeo), std::vector<std::vector<LONG>>{{second_}});
    EXPECT_TRUE(UndoOnce());
    EXPECT_EQ(BoxOf(second_), (Box{50, 70, 40, 60}));
}

TEST_F(RelativePosition, TheDialogOpensOnTheAnchorsOfTheLastOk) {
    SetSetting("RelativePositionCmd", "SourceIndex", "3");
    SetSetting("RelativePositionCmd", "targetIndex", "12");  // names no anchor: the centre
    std::vector<std::string> shown;
    AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) {
        shown = {Text(dialog, kOffsetX), Text(dialog, kOffsetY)};
    });
    Click();
    // Anchor 3 is the first object's upper right (30,20), and the fallback is the second's centre
    // (60,50), hence 30 both ways.
    EXPECT_EQ(shown, (std::vector<std::string>{"30.0000", "30.0000"}));
}

TEST_F(RelativePosition, OkWithTheShownOffsetMovesNothingButStillKeepsTheAnchors) {
    AnswerDialog(IDOK);
    Click();
    EXPECT_EQ(BoxOf(second_), (Box{50, 70, 40, 60}));
    // A move of zero must not leave an empty step in the undo history.
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Indexes(), (std::vector<std::string>{"5", "5"}));
}

TEST_F(RelativePosition, EscMovesNothingAndWritesNothing) {
    SetSetting("RelativePositionCmd", "SourceIndex", "2");
    SetSetting("RelativePositionCmd", "targetIndex", "8");
    // Both an anchor and an offset are changed before cancelling, so the old box and the old
    // settings prove that neither is applied.
    AnswerDialog(IDCANCEL, [](shell::TemplateDialog& dialog) {
        Button(dialog, AnchorButton(0, 1))->click();
        Edit(dialog, kOffsetX)->setText("0");
    });
    Click();
    EXPECT_EQ(BoxOf(second_), (Box{50, 70, 40, 60}));
    EXPECT_EQ(Indexes(), (std::vector<std::string>{"2", "8"}));
}

TEST_F(RelativePosition, ALockedObjectOfTheTwoMovesNothingButTheAnchorsAreKept) {
    for (const LONG locked : {first_, second_}) {
        // Either object on a locked layer blocks the move, although only the second would change
        // place. The typed 0 differs from the shown 40, so without the lock the object would move.
        Entity(locked)->put_Layer(locked_.Get());
        AnswerDialog(IDOK, [](shell::TemplateDialog& dialog) { Edit(dialog, kOffsetX)->setText("0"); });
        Click();
        EXPECT_EQ(BoxOf(second_), (Box{50, 70, 40, 60})) << locked;
        EXPECT_EQ(Indexes(), (std::vector<std::string>{"5", "5"}));
        // Unlocks the object again so that the next round has just the other one locked.
        Entity(locked)->put_Layer(open_.Get());
    }
    EXPECT_FALSE(CanUndo());
}

TEST_F(RelativePosition, IsEnabledForExactlyTwoObjectsAndOtherwiseOpensNothing) {
    const auto command = MakeCommand<AdjustRelativePosCmd>();
    EXPECT_TRUE(IsEnabled(command));
    Select({first_});
    EXPECT_FALSE(IsEnabled(command));
    // No answer is queued here: the command is expected to return before asking, which the empty
    // list of dialogs confirms at the end.
    command->OnClick();
    Select({first_, second_, AddLine({0, 0}, {1, 1})});
    EXPECT_FALSE(IsEnabled(command));
    command->OnClick();
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
}

TEST_F(RelativePosition, EveryAnchorIsABlueSquareAndTheChosenOneOfEachGroupIsSunken) {
    std::vector<QImage> source, target;
    AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) {
        Button(dialog, AnchorButton(1, 2))->click();
        for (int index = 1; index <= 9; ++index) {
            // The buttons are grabbed while the dialog is open, since they belong to it; the
            // pictures are judged after it has closed.
            source.push_back(dialog.GetDlgItem(AnchorButton(0, index))->grab().toImage());
            target.push_back(dialog.GetDlgItem(AnchorButton(1, index))->grab().toImage());
        }
    });
    Click();
    ASSERT_EQ(source.size(), 9u);
    const auto centre = [](const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); };
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(centre(source[index]), QColor(0, 0, 255)) << index;
        EXPECT_EQ(centre(target[index]), QColor(0, 0, 255)) << index;
    }
    // A raised edge is light at the top left, a sunken one dark.
    const auto edge = [](const QImage& image) { return image.pixelColor(0, 0).lightness(); };
    // Index 4 is anchor 5, the source's default choice, and target index 1 is the anchor 2 just
    // clicked. Target index 4 was sunken on opening and must look raised again, the same as a
    // source button that was not chosen.
    EXPECT_LT(edge(source[4]), edge(source[0]));
    EXPECT_LT(edge(target[1]), edge(target[4]));
    EXPECT_EQ(edge(source[0]), edge(target[4]));
}

}  // namespace
