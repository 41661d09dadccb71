/*
 * Tests the dialog that repeats the whole job in rows and columns. Run prepares a script for the
 * dialog, clicks the command and closes with Cancel; the script types into the fields, and the
 * tests then compare the stored settings, the drawing and the messages. Each valid edit takes
 * effect at once and, while "MoveData" is on, also centres the array on the work table by moving
 * either the data or the table's origin. A whole dialog session makes one undo step, so a single
 * undo must bring back both drawing and settings.
 */
#include "commands/edit/arrays/MapArrayCmd.h"

#include <gtest/gtest.h>

#include "commands/edit/arrays/ArrayOutputRecord.h"
#include "commands/edit/arrays/MapArrayDlg.h"
#include "commands/edit/arrays/MaterialSizeDlg.h"
#include "core/interfaces/BackGroundInterface.h"
#include "tests/commands/edit/ObjectCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;
using Dlg = MapArrayDlg;

class MapArray : public ObjectCommandFixture {
protected:
    void SetUp() override {
        ObjectCommandFixture::SetUp();
        table_ = SetUpWorkTable();
        // Recentring is on by default here; tests that look only at counts and gaps set this to
        // "0" so that their objects stay where they are.
        SetSetting("MAPARRAY", "MoveData", "1");
    }

    // Runs the command; `work` types into the dialog, which then closes with Cancel.
    void Run(const std::function<void(shell::TemplateDialog&)>& work, bool moveTable = false) {
        // Must come before OnClick, which runs the dialog and returns after it has closed.
        AnswerDialog(IDCANCEL, work);
        const auto command = MakeCommand<MapArrayCmd>();
        EXPECT_EQ(command->put_IsMoveTable(moveTable ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        EXPECT_EQ(command->OnClick(), S_OK);
    }

    // Sets the whole text in one go, so the dialog sees "100" and not "1" and "10" on the way.
    // Counts would otherwise be applied and announced for each digit.
    static void Type(shell::TemplateDialog& dialog, int number, const char* text) {
        Edit(dialog, number)->setText(QString::fromUtf8(text));
    }

    ArrayOutputState Settings() { return ReadArrayOutputState(app_.Get()); }

    // Counts the events about the map as a whole; events about single elements are left out even
    // if their type is the same.
    size_t ArrayEvents() {
        return static_cast<size_t>(std::count_if(Events().begin(), Events().end(), [](const MapEvent& e) {
            return !e.element && e.type == ChangeType_MapArray;
        }));
    }

    // The message boxes shown, in order.
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        // The script also records the dialogs it answers, so these are filtered out.
        for (const auto& asked : ui::ModalScript::Instance().Asked())
            if (asked.kind == ui::AskedPrompt::Kind::MessageBox) texts.push_back(asked.text.toStdString());
        return texts;
    }

    com::ComPtr<IBackGround> table_;
};

TEST_F(MapArray, EveryFieldGoesToItsSettingAndCountsBelowOneBecomeOne) {
    SetSetting("MAPARRAY", "MoveData", "0");
    const LONG id = AddRectangle({0, 0}, {10, 5});
    const auto start = Settings();
    const auto record = Record(id);
    // Forgets the events from building the drawing, so that the count below covers the dialog
    // alone.
    Events().clear();
    Run([&](shell::TemplateDialog& dialog) {
        EXPECT_EQ(Text(dialog, Dlg::kCellWidth), "10.00");
        EXPECT_EQ(Text(dialog, Dlg::kCellHeight), "5.00");
        EXPECT_EQ(Text(dialog, Dlg::kRowsEdit), "1");
        EXPECT_EQ(Text(dialog, Dlg::kRowGapEdit), "0.00");
        for (const char* below : {"0", "x", "-4"}) {
            Type(dialog, Dlg::kRowsEdit, below);
            EXPECT_EQ(Text(dialog, Dlg::kRowsEdit), "1") << below;
        }
        Type(dialog, Dlg::kRowsEdit, "2");
        // The fraction is dropped, not rounded: 3.9 gives 3 columns.
        Type(dialog, Dlg::kColumnsEdit, "3.9");
        Type(dialog, Dlg::kRowGapEdit, "1.5");
        Type(dialog, Dlg::kColumnGapEdit, "2.5");
        Type(dialog, Dlg::kShiftXEdit, "4");
        Type(dialog, Dlg::kShiftYEdit, "-3");
        Button(dialog, Dlg::kSimpleDrawBox)->click();
    });
    // Starts from the settings read before the dialog, so the comparison also catches a field that
    // changed without being typed into.
    ArrayOutputState expected = start;
    expected.rows = 2;
    expected.columns = 3;
    expected.offsetRow = 1.5;
    expected.offsetCol = 2.5;
    // The X shift is stored in offsetCWRow and the Y shift in offsetCWCol.
    expected.offsetCWRow = 4;
    expected.offsetCWCol = -3;
    expected.simpleDraw = VARIANT_TRUE;
    EXPECT_EQ(Settings(), expected);
    // Without "MoveData" nothing moves, and every change is announced.
    EXPECT_EQ(Record(id), record);
    // Three counts below one, six valid entries and the click on the box make ten; a count that is
    // put back to 1 is announced as well.
    EXPECT_EQ(ArrayEvents(), 10u);
    // Closing keeps the changes; one undo takes them back.
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Settings(), start);
    EXPECT_FALSE(CanUndo());
}

// The job's counts repeat the whole drawing: counts that take it past the bound of copies (with
// the drawing's own arrays) are refused with the reason, and the fields show the job's counts.
TEST_F(MapArray, CountsThatTakeTheDrawingPastTheBoundOfCopiesAreRefusedWithTheReason) {
    SetSetting("MAPARRAY", "MoveData", "0");
    const LONG id = AddRectangle({0, 0}, {10, 5});
    const auto entity = Entity(id);
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(10);
    entity->put_Column(10);  // 100 copies of the drawing's own
    Run([&](shell::TemplateDialog& dialog) {
        Type(dialog, Dlg::kRowsEdit, "100");
        Type(dialog, Dlg::kColumnsEdit, "100");  // 1,000,000: the bound itself
        // 100 copies of the entity's own times 100 x 100 of the job is exactly 1,000,000, and that
        // is still accepted. The next entry makes 100 x 100 x 101 = 1,010,000 and is refused.
        ASSERT_TRUE(Messages().empty());
        Type(dialog, Dlg::kColumnsEdit, "101");
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages().back().find("the job's array of 100 x 101"), std::string::npos) << Messages().back();
        EXPECT_EQ(Text(dialog, Dlg::kColumnsEdit), "100");
        // The largest 32-bit count. Multiplied by the other counts it goes far beyond 32 bits, so
        // a product worked out in that width could wrap round and slip under the bound.
        Type(dialog, Dlg::kRowsEdit, "2147483647");
        EXPECT_EQ(Messages().size(), 2u);
        EXPECT_EQ(Text(dialog, Dlg::kRowsEdit), "100");
    });
    EXPECT_EQ(Settings().rows, 100);
    EXPECT_EQ(Settings().columns, 100);
}

TEST_F(MapArray, RecentringMovesTheDataOrTheTableAndOneUndoPutsAllBack) {
    // The table's centre lies at whole units from its origin: (150, 100), not (150.5, 100.5).
    table_->put_BackWidth(301);
    table_->put_BackHeight(201);
    const LONG a = AddRectangle({0, 0}, {10, 4});
    // On a layer whose objects cannot be selected, yet it has to move along with the rest.
    const LONG b = AddRectangle({2, 1}, {4, 3}, unselectable_.Get());
    for (bool moveTable : {false, true}) {
        const DrawingState before = State();
        const auto start = Settings();
        // The gap is already 0, so the settings do not change; the entry alone sets off the
        // recentring.
        Run([&](shell::TemplateDialog& dialog) { Type(dialog, Dlg::kColumnGapEdit, "0"); }, moveTable);
        if (moveTable) {
            EXPECT_EQ(State(), before);
            // The table moves the opposite way: the data's centre (5, 2) less the table's centre
            // (150, 100) gives the origin (-145, -98).
            EXPECT_EQ(Settings().originX, 5 - 150);
            EXPECT_EQ(Settings().originY, 2 - 100);
        } else {
            // The drawing spans 0 to 10 by 0 to 4, so its centre is (5, 2) and the shift to (150,
            // 100) is (145, 98). The box lists both X values before the Y values.
            EXPECT_EQ(BoxOf(a), (Box{145, 155, 98, 102}));
            EXPECT_EQ(BoxOf(b), (Box{147, 149, 99, 101}));
            EXPECT_EQ(Settings(), start);
        }
        const DrawingState after = State();
        const auto settingsAfter = Settings();
        ASSERT_TRUE(UndoOnce());
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Settings(), start);
        EXPECT_FALSE(CanUndo());
        ASSERT_TRUE(RedoOnce());
        EXPECT_EQ(State(), after);
        EXPECT_EQ(Settings(), settingsAfter);
        ASSERT_TRUE(UndoOnce());
        // Drops the step that can still be redone, so the second pass begins with an empty
        // history.
        undo_->Reset();
    }
}

TEST_F(MapArray, AFeatureEntityOnALockedLayerStopsTheRecentringOnly) {
    AddRectangle({0, 0}, {10, 4});
    AddRectangle({20, 0}, {30, 4}, locked_.Get());
    locked_->put_LayerName(com::Bstr::FromUtf8("Cut 20").Get());
    for (bool moveTable : {false, true}) {
        const DrawingState before = State();
        const auto start = Settings();
        // Starts the script afresh, so that the messages of the first pass are not counted in the
        // second.
        ui::ModalScript::Instance().Start();
        Run(
            [&](shell::TemplateDialog& dialog) {
                Type(dialog, Dlg::kRowsEdit, "2");
                Type(dialog, Dlg::kColumnsEdit, "2");
            },
            moveTable);
        // Both entries call for a recentring, but the reason is shown once per session.
        EXPECT_EQ(Messages(), std::vector<std::string>{
                                  "The layer Cut 20 is locked: the array is not moved onto the centre of the table."});
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Settings().originX, start.originX);
        EXPECT_EQ(Settings().originY, start.originY);
        // The counts are applied all the same; the locked layer holds back the move alone.
        EXPECT_EQ(Settings().rows, 2);
        EXPECT_EQ(Settings().columns, 2);
        ASSERT_TRUE(UndoOnce());
        undo_->Reset();
    }
}

TEST_F(MapArray, AutoCoverCountsTheCellsThatFitAndRefusesCellsThatDoNotAdvance) {
    SetSetting("MAPARRAY", "MoveData", "0");
    AddRectangle({0, 0}, {10, 10});
    // A cell is 10 wide, so with a gap of 2 three cells need 10 + 12 + 12 = 34. Material of 35
    // takes three, while at exactly 34 the third is not counted. Gaps of -10 and -12 make the step
    // from cell to cell 0 and -2, which would never fill the material, so they are refused with a
    // message.
    const struct {
        const char* gap;
        const char* material;
        const char* columns;  // in the edit afterwards
        bool refused;
    } cases[] = {
        {"2", "35", "3", false},
        {"2", "34", "2", false},
        {"-10", "35", "1", true},
        {"-12", "35", "1", true},
    };
    for (const auto& c : cases) {
        ui::ModalScript::Instance().Start();
        std::string columns;
        // Answers are used in the order in which they are given: this one for the array dialog,
        // the next for the material size dialog that opens from it.
        AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) {
            Type(dialog, Dlg::kColumnGapEdit, c.gap);
            Button(dialog, Dlg::kAutoCoverButton)->click();
            // The click above returns after the size dialog has closed, so the field already shows
            // the new count.
            columns = Text(dialog, Dlg::kColumnsEdit);
        });
        AnswerDialog(MaterialSizeDlg::kOkButton, [&](shell::TemplateDialog& dialog) {
            EXPECT_EQ(Text(dialog, MaterialSizeDlg::kWidthEdit), "600.00");
            EXPECT_EQ(Text(dialog, MaterialSizeDlg::kHeightEdit), "400.00");
            Type(dialog, MaterialSizeDlg::kWidthEdit, c.material);
            Type(dialog, MaterialSizeDlg::kHeightEdit, "5");
        });
        EXPECT_EQ(MakeCommand<MapArrayCmd>()->OnClick(), S_OK);
        EXPECT_EQ(columns, c.columns) << c.gap << " " << c.material;
        EXPECT_EQ(Settings().columns, std::stol(c.columns));
        EXPECT_EQ(Messages().size(), c.refused ? 1u : 0u) << c.gap;
        UndoOnce();
    }
}

TEST_F(MapArray, BadInputAndNoDataChangeNothingElse) {
    // Nothing to show: Enabled is off, the fields keep their text, no table moves and Auto-cover
    // asks nothing.
    const auto command = MakeCommand<MapArrayCmd>();
    EXPECT_FALSE(IsEnabled(command));
    const auto start = Settings();
    Run([&](shell::TemplateDialog& dialog) {
        Type(dialog, Dlg::kRowsEdit, "2");
        EXPECT_EQ(Text(dialog, Dlg::kArrayWidth), "");
        EXPECT_EQ(Text(dialog, Dlg::kCellWidth), "");
        Button(dialog, Dlg::kAutoCoverButton)->click();
    });
    // The array dialog is the single prompt; a size dialog opened by Auto-cover would make it two.
    EXPECT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    EXPECT_EQ(Settings().originX, start.originX);
    // The count is stored even though there is nothing to repeat.
    EXPECT_EQ(Settings().rows, 2);
    UndoOnce();

    // A session that changes nothing records nothing.
    AddRectangle({0, 0}, {10, 4});
    // The command object is the one that was disabled at the start, so its state is worked out
    // anew at each question.
    EXPECT_TRUE(IsEnabled(command));
    // Clears the history, so that CanUndo afterwards speaks of the empty session alone.
    undo_->Reset();
    Run([](shell::TemplateDialog&) {});
    EXPECT_FALSE(CanUndo());

    // A gap or shift that is no finite number is not applied, and OK refuses it.
    for (const char* text : {"abc", "inf", "-"}) {
        bool stillOpen = false;
        Run([&](shell::TemplateDialog& dialog) {
            Type(dialog, Dlg::kShiftXEdit, text);
            Button(dialog, Dlg::kOkButton)->click();
            // A dialog's result stays 0 until it is closed with another code, so 0 right after the
            // click on OK means that OK did not accept the input. The script's Cancel closes the
            // dialog later.
            stillOpen = dialog.result() == 0;
        });
        EXPECT_TRUE(stillOpen) << text;
        EXPECT_EQ(Messages().back(), "Please enter a number.") << text;
        EXPECT_EQ(Settings().offsetCWRow, 0) << text;
    }

    // Without an application the click is refused.
    EXPECT_EQ(com::MakeObject<MapArrayCmd>()->OnClick(), E_POINTER);
}

}  // namespace
