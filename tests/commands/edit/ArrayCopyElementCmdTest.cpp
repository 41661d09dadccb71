/*
 * Runs the array copy command against a scripted dialog and checks the copies it leaves in the
 * drawing. A test selects rectangles, queues the dialog's answer, clicks the command and then
 * looks at the created objects' boxes and layers. Comparing State before the command and after one
 * undo shows that a whole array is a single undo step. The answer has to be queued before OnClick,
 * which is where the dialog is answered.
 */
#include "commands/edit/arrays/ArrayCopyElementCmd.h"

#include <gtest/gtest.h>

#include "commands/edit/arrays/ArrayCopyDlg.h"
#include "tests/commands/edit/ObjectCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class ArrayCopy : public ObjectCommandFixture {
protected:
    // Runs the command with the dialog's fields typed in and OK answered.
    void Run(const std::string& rows, const std::string& columns, const std::string& rowGap = "0",
             const std::string& columnGap = "0") {
        AnswerWith(rows, columns, rowGap, columnGap);
        EXPECT_EQ(MakeCommand<ArrayCopyElementCmd>()->OnClick(), S_OK);
    }

    // The dialog's next showing answers OK with the fields typed in.
    void AnswerWith(const std::string& rows, const std::string& columns, const std::string& rowGap = "0",
                    const std::string& columnGap = "0") {
        // Captured by value because the function runs only when the dialog is shown, which can be
        // after AnswerWith has returned and its strings are gone.
        AnswerDialog(IDOK, [=](shell::TemplateDialog& dialog) {
            // Checked at every showing, so values typed in an earlier run must not come back as
            // defaults.
            EXPECT_EQ(Text(dialog, ArrayCopyDlg::kRowsEdit), "1");
            EXPECT_EQ(Text(dialog, ArrayCopyDlg::kColumnsEdit), "1");
            EXPECT_EQ(Text(dialog, ArrayCopyDlg::kRowGapEdit), "0");
            EXPECT_EQ(Text(dialog, ArrayCopyDlg::kColumnGapEdit), "0");
            Edit(dialog, ArrayCopyDlg::kRowsEdit)->setText(QString::fromStdString(rows));
            Edit(dialog, ArrayCopyDlg::kColumnsEdit)->setText(QString::fromStdString(columns));
            Edit(dialog, ArrayCopyDlg::kRowGapEdit)->setText(QString::fromStdString(rowGap));
            Edit(dialog, ArrayCopyDlg::kColumnGapEdit)->setText(QString::fromStdString(columnGap));
        });
    }

    // The lower left corners of the copies made, in order of creation.
    Points Corners() {
        Points corners;
        for (LONG id : Created()) corners.push_back({BoxOf(id).xMin, BoxOf(id).yMin});
        return corners;
    }
};

// A step is the selection's size plus the gap, and the source fills the first cell, so 2 x 3 makes
// five copies. With counts -2 and -3 and gaps 1 and 2 the steps are -(10 + 2) = -12 across and -(5
// + 1) = -6 in height. A count of 3.7 is cut to 3. With the serpentine setting the second row runs
// backwards.
TEST_F(ArrayCopy, CopiesLieAtMultiplesOfTheSelectionInTheChosenOrder) {
    // The selection spans (0, 0)-(10, 5).
    const struct {
        const char* rows;
        const char* columns;
        const char* rowGap;
        const char* columnGap;
        const char* serpentine;
        Points corners;
    } cases[] = {
        {"2", "3", "0", "0", "1", {{10, 0}, {20, 0}, {20, 5}, {10, 5}, {0, 5}}},
        {"2", "3", "0", "0", "0", {{10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}}},
        {"-2", "-3", "1", "2", "0", {{-12, 0}, {-24, 0}, {0, -6}, {-12, -6}, {-24, -6}}},
        {"3.7", "1", "0", "0", "1", {{0, 5}, {0, 10}}},
    };
    for (const auto& c : cases) {
        SetSetting("ArrayCopyCmd", "SupportSPath", c.serpentine);
        const LONG source = AddRectangle({0, 0}, {10, 5}, unselectable_.Get());
        Select({source});
        // The rounds share one fixture, so earlier events are dropped before this round's copies
        // are looked at.
        Events().clear();
        const auto before = State();
        Run(c.rows, c.columns, c.rowGap, c.columnGap);
        EXPECT_EQ(Corners(), c.corners) << c.rows << " x " << c.columns;
        for (LONG id : Created()) EXPECT_EQ(LayerOfObject(id), unselectable_) << id;
        // One undo takes every copy away and leaves the rest as it was.
        ASSERT_TRUE(UndoOnce());
        EXPECT_EQ(State(), before);
        // Leaves the next round with only its own rectangle at this place.
        system_->Remove(source);
    }
}

// The step comes from the joint box of the selection, (0, 0)-(10, 4), so both copies move by 10
// and keep their distance. Copies follow the order of the selection, and the one on the locked
// layer is made there too.
TEST_F(ArrayCopy, SeveralEntitiesKeepTheirPlacesInEveryCopy) {
    const LONG a = AddRectangle({0, 0}, {4, 4});
    const LONG b = AddRectangle({6, 0}, {10, 2}, locked_.Get());
    Select({a, b});
    Run("1", "2");
    const auto created = Created();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(BoxOf(created[0]), (Box{10, 14, 0, 4}));
    EXPECT_EQ(BoxOf(created[1]), (Box{16, 20, 0, 2}));
    EXPECT_EQ(LayerOfObject(created[1]), locked_);
}

// Counts that leave no cell besides the source end quietly with S_OK, while text that is no finite
// number is refused when OK is pressed.
TEST_F(ArrayCopy, SmallCountsCancelAndBadNumbersCreateNothing) {
    Select({AddRectangle({0, 0}, {10, 5})});
    const auto before = State();
    for (auto [rows, columns] : {std::pair{"1", "1"}, std::pair{"0", "1"}, std::pair{"-1", "0"}}) {
        Run(rows, columns);
        EXPECT_TRUE(Created().empty()) << rows << " x " << columns;
    }
    AnswerDialog(IDCANCEL);
    EXPECT_EQ(MakeCommand<ArrayCopyElementCmd>()->OnClick(), S_OK);
    for (int field : {ArrayCopyDlg::kRowsEdit, ArrayCopyDlg::kColumnGapEdit, ArrayCopyDlg::kRowGapEdit}) {
        for (const char* text : {"two", "inf", "nan"}) {
            EXPECT_TRUE(RefusedOnOk(MakeCommand<ArrayCopyElementCmd>(),
                                    [&](shell::TemplateDialog& dialog) {
                                        // A valid count of 3 would make copies, so the refusal can
                                        // come only from the field filled next.
                                        Edit(dialog, ArrayCopyDlg::kColumnsEdit)->setText("3");
                                        Edit(dialog, field)->setText(text);
                                    }))
                << field << " " << text;
        }
    }
    EXPECT_TRUE(Created().empty());
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(ArrayCopy, ALargeGridIsAskedAboutAndACancelRecordsWhatWasMade) {
    const LibraryStarted library;
    Select({AddRectangle({0, 0}, {1, 1})});
    // 101 x 100 of one entity: 10,099 copies, more than the limit; "No" makes none.
    AnswerWith("101", "100");
    ui::ModalScript::Instance().Answer(IDNO);
    EXPECT_EQ(MakeCommand<ArrayCopyElementCmd>()->OnClick(), S_OK);
    EXPECT_TRUE(Created().empty());
    const auto& asked = ui::ModalScript::Instance().Asked();
    // Guards the call to back() below, which is undefined on an empty list.
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back().text.toStdString().find("10099"), std::string::npos);

    // The second part stops a run of 30 x 30 - 1 = 899 copies midway. Some copies must remain,
    // fewer than all, and one undo has to remove them.
    const auto before = State();
    CancelProgressAt(2);
    Run("30", "30");
    canceller_.reset();
    const size_t made = Created().size();
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, 899u);
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(State(), before);
}

// The same command object is asked twice, so its state must follow the selection rather than be
// fixed at creation.
TEST_F(ArrayCopy, IsEnabledWithASelection) {
    const auto command = MakeCommand<ArrayCopyElementCmd>();
    EXPECT_FALSE(IsEnabled(command));
    Select({AddRectangle({0, 0}, {1, 1})});
    EXPECT_TRUE(IsEnabled(command));
}

}  // namespace
