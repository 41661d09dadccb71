// The tables of the settings pages: the circle speed table of the cut and pen pages and the speed
// bands of the engrave pages, as the operator adds, modifies and deletes rows, and the check on
// apply.
#include "app/technics/dialogs/CutDialogs.h"
#include "app/technics/dialogs/EngraveDialogs.h"
#include "app/technics/dialogs/PenDialogs.h"
#include "app/technics/processes/LaserEngraveTechnics.h"
#include "app/technics/processes/LaserGradeEngraveTechnics.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "tests/app/technics/dialogs/DialogTestSupport.h"

namespace {

using dialog_test::DialogTest;
using technics::CircleSpeedRow;
using technics::ScanBand;
namespace dialogs = technics::dialogs;

// Reads the cells as shown, row by row in display order, so the result depends on both the sorting
// and the number of decimals. A null list gives no rows, which a caller using front() must rule
// out first.
std::vector<std::vector<std::string>> ListTexts(const shell::CSortListCtrl* list) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; list && row < list->GetItemCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < list->GetColumnCount(); ++column)
            rows.back().push_back(list->GetItemText(row, column));
    }
    return rows;
}

// The row is a position in the list as shown now. After a change to a begin value the same number
// may mean another row, so callers select again before the next step.
void SelectRow(shell::CSortListCtrl* list, int row) { list->selectRow(row); }

// Selects the first row that begins and ends at 0: the one just added.
void SelectAddedRow(shell::CSortListCtrl* list) {
    // The cells are compared as numbers because the shown text is "0.00000" or shorter, depending
    // on the page. An added row must be given its range before the next one is added, or the first
    // match could be the older row.
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (std::stod(list->GetItemText(row, 0)) == 0.0 && std::stod(list->GetItemText(row, 1)) == 0.0) {
            list->selectRow(row);
            return;
        }
    // This records a failure without ending the test, so the caller goes on with whatever row was
    // selected before.
    ADD_FAILURE() << "no added row";
}

TEST(RowOrderTest, BeginsCloserThanAThousandthCompareEqualAndKeepTheirOrder) {
    // The speed serves as a tag for each row. The begins 1.0004 and 1.0 differ by 0.0004, which
    // counts as equal, so they keep their order and the tags come out as 4, 2, 3, 1; a strict
    // comparison would give 4, 3, 2, 1.
    std::vector<CircleSpeedRow> rows = {{5.0, 6.0, 1.0}, {1.0004, 2.0, 2.0}, {1.0, 2.0, 3.0}, {0.5, 1.0, 4.0}};
    dialogs::SortRows(rows);
    std::vector<double> speeds;
    for (const auto& row : rows) speeds.push_back(row.speed);
    EXPECT_EQ(speeds, (std::vector<double>{4.0, 2.0, 3.0, 1.0}));
}

TEST(RowOrderTest, RowsJoinWithinAHundredth) {
    struct Case {
        std::vector<CircleSpeedRow> rows;
        bool join;
    };
    // The end of a row is compared with the begin of the next: 5 to 5.005 is off by 0.005 and
    // joins, as does the small overlap at 4.995, while 5 to 6 leaves a gap. A row must not end
    // before it begins, so {5, 4} fails even alone, but 0 to 0 passes.
    const Case cases[] = {
        {{}, true},
        {{{0, 0, 20}}, true},
        {{{0, 5, 30}, {5.005, 10, 50}}, true},
        {{{0, 5, 30}, {6, 10, 50}}, false},
        {{{0, 5, 30}, {4.995, 10, 50}}, true},
        {{{5, 4, 30}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(dialogs::RowsJoin(c.rows), c.join) << c.rows.size();
    std::vector<ScanBand> bands(2);
    bands[0].maxSpeed = 100.0;
    // Speed bands follow the same tolerance as circle rows: after an end of 100, a begin of
    // 100.005 is within a hundredth and 100.02 is not.
    for (const auto& [begin, join] : {std::pair{100.005, true}, std::pair{100.02, false}}) {
        bands[1].minSpeed = begin;
        bands[1].maxSpeed = 200.0;
        EXPECT_EQ(dialogs::RowsJoin(bands), join) << begin;
    }
}

class RowTableTest : public DialogTest {
protected:
    // The table as the program settings hold it, which the page loads.
    static void SeedCircleSpeeds(const std::string& section, const std::string& prefix,
                                 const std::vector<CircleSpeedRow>& rows) {
        // The count goes under the prefix with "Num" and the rows under an index from 0, for
        // example OrvaneCircleSpeed0_MinR. The call has to come before HostPage, because the page
        // reads the table when it is set up.
        orvane::WriteProfileString(section, prefix + "Num", std::to_string(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string row = prefix + std::to_string(i);
            orvane::WriteProfileString(section, row + "_MinR", shell::FormatFixed(rows[i].minR, 6));
            orvane::WriteProfileString(section, row + "_MaxR", shell::FormatFixed(rows[i].maxR, 6));
            orvane::WriteProfileString(section, row + "_Speed", shell::FormatFixed(rows[i].speed, 6));
        }
    }
};

TEST_F(RowTableTest, CircleSpeedsOnTheCutAndPenPages) {
    // The onCutPage list names the pages on which a case runs, true for the cut page and false for
    // the pen page. The count and the last MinR are texts because they are compared with the
    // settings as written.
    struct Case {
        const char* name;
        std::vector<CircleSpeedRow> rows;
        std::vector<bool> onCutPage;
        bool warns;
        std::string count, lastMinR;
    };
    // "Add" on an empty table gives (0, 0, 20), which passes the check.
    const Case cases[] = {
        {"added to an empty table", {}, {true, false}, false, "1", "0.000000"},
        {"joined", {{5.005, 10, 50}, {0, 5, 30}}, {true}, false, "2", "5.005000"},
        {"gapped", {{0, 5, 30}, {6, 10, 50}}, {false}, true, "2", "6.000000"},
    };
    auto cut = Bound<technics::OrvaneTechnics>();
    auto pen = Bound<technics::PenCutTechnics>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ModalScript::Instance().Start();
        for (const bool onCut : c.onCutPage) {
            // Both layer kinds are handled through their common base, so one loop body can serve
            // the two pages. The cast gives both branches of the condition the same type.
            technics::Technics& technics = onCut ? static_cast<technics::Technics&>(*cut) : *pen;
            const std::string section = onCut ? "TECHNICS_ORVANE" : "TECHNICS_PENCUT";
            const std::string prefix = onCut ? "OrvaneCircleSpeed" : "PenCutCircleSpeed";
            SeedCircleSpeeds(section, prefix, c.rows);
            auto page =
                HostPage(technics, onCut ? dialogs::CCutParamPage::kTemplate : dialogs::CPenParamPage::kTemplate);
            ASSERT_NE(page, nullptr);
            auto* list = onCut ? static_cast<dialogs::CCutParamPage&>(*page).CircleList()
                               : static_cast<dialogs::CPenParamPage&>(*page).CircleList();
            ASSERT_NE(list, nullptr);
            if (c.rows.empty()) dialog_test::Click(*page, onCut ? 1009 : 6520);
            // The table check warns but does not block: the gapped case also returns 1, and its
            // second row, beginning at 6, is found in the settings below.
            EXPECT_EQ(page->SavePage(), 1);
            // Row keys count from 0, so a count of "2" makes "1" the index of the last row.
            const std::string last = std::to_string(std::stoi(c.count) - 1);
            EXPECT_EQ(Program(section, prefix + "Num"), c.count);
            EXPECT_EQ(Program(section, prefix + last + "_MinR"), c.lastMinR);
            // The joined case is seeded with the row from 5.005 first, yet row 0 is saved with
            // speed 30. The rows are thus written in sorted order and not in the order they were
            // loaded.
            EXPECT_EQ(Program(section, prefix + "0_Speed"), c.rows.empty() ? "20.000000" : "30.000000");
            // Sorted by MinR; the cut page shows five decimals, the pen page two.
            const std::vector<std::string> first =
                c.rows.empty() ? std::vector<std::string>{"0", "0", "20"} : std::vector<std::string>{"0", "5", "30"};
            std::vector<std::string> shown;
            for (const auto& text : first) shown.push_back(shell::FormatFixed(std::stod(text), onCut ? 5 : 2));
            EXPECT_EQ(ListTexts(list).front(), shown);
        }
        const std::string warning = "M:Set circle speed error !|";
        // The prompts are compared after the inner loop, so they cover the pages of the whole
        // case. The gapped case runs on the pen page alone and gives one warning with that page's
        // caption.
        EXPECT_EQ(Prompts(), c.warns ? std::vector<std::string>{warning + "Knife cut"} : std::vector<std::string>{});
    }
    // This reads what the last case left behind: the second pen row runs from 6 to 10, so its MaxR
    // is 10.
    EXPECT_EQ(dialog_test::PythonIniValues(SettingsFile(), {{"TECHNICS_PENCUT", "PenCutCircleSpeed1_MaxR"}}),
              std::vector<std::string>{"10.000000"});
}

TEST_F(RowTableTest, ModifyAndDeleteTheSelectedCircleRow) {
    auto cut = Bound<technics::OrvaneTechnics>();
    // The rows are seeded in reverse, and the first shown cell below is 0, which proves that the
    // page sorts on loading and not just after an edit.
    SeedCircleSpeeds("TECHNICS_ORVANE", "OrvaneCircleSpeed", {{5, 10, 50}, {0, 5, 30}});
    auto page = HostPage(*cut, dialogs::CCutParamPage::kTemplate);
    ASSERT_NE(page, nullptr);
    auto* list = static_cast<dialogs::CCutParamPage&>(*page).CircleList();
    EXPECT_EQ(ListTexts(list)[0][0], "0.00000");
    // Nothing selected: Delete and Modify do nothing.
    dialog_test::Click(*page, 1151);
    dialog_test::Click(*page, 1020);
    EXPECT_EQ(cut->circleSpeeds.size(), 2U);
    EXPECT_TRUE(Prompts().empty());
    // The first row gets MinR 20, so it sorts last; Cancel leaves a row as it was.
    SelectRow(list, 0);
    // Row 0 is the one from 0 to 5 with speed 30. As 20 to 30 it moves behind the row from 5 to
    // 10, and its speed stays 30 because that field is not typed into.
    Answer({Typing(dialogs::CCircleSpeedDlg::kMinR, "20"), Typing(dialogs::CCircleSpeedDlg::kMaxR, "30"), Clicking(1)});
    dialog_test::Click(*page, 1020);
    // After the sort, position 0 holds the row from 5 to 10. Its speed must still be 50
    // afterwards, since the typed 99 is dropped by Cancel.
    SelectRow(list, 0);
    Answer({Typing(dialogs::CCircleSpeedDlg::kSpeed, "99"), Clicking(2)}, 2);
    // The signal stands in for the operator's double click, which opens the same row dialog as the
    // Modify button.
    emit list->cellDoubleClicked(0, 0);
    EXPECT_EQ(ListTexts(list), (std::vector<std::vector<std::string>>{{"5.00000", "10.00000", "50.00000"},
                                                                      {"20.00000", "30.00000", "30.00000"}}));
    SelectRow(list, 1);
    dialog_test::Click(*page, 1151);
    // The layer object's own table shrinks at once, without SavePage having been called.
    ASSERT_EQ(cut->circleSpeeds.size(), 1U);
    EXPECT_EQ(cut->circleSpeeds[0].minR, 5.0);
    // The two entries come from Modify and from the double click. Delete adds none, so it removes
    // the row without asking.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"D:Set circle speed", "D:Set circle speed"}));
}

// The row dialogs store what is typed (the table check comes on apply); text that is no number is
// refused with the host page's caption, and the row stays as it was.
TEST_F(RowTableTest, RowDialogsTakeTheTypedTexts) {
    // The first part of a typed entry is a field number from 1 to 3, not a control, so that one
    // table can drive both the circle dialog and the band dialog.
    struct Case {
        const char* name;
        std::vector<dialog_test::Typed> typed;
        double begin, end, last;  // MinR, MaxR, speed of a circle row; MinSpeed, MaxSpeed, SFOffsetY of a band
        bool refused;
    };
    const Case cases[] = {
        {"unchanged", {}, 1, 2, 3, false},
        {"reversed as typed", {{1, "9.5"}, {2, "0.25"}}, 9.5, 0.25, 3, false},
        {"last negative as typed", {{3, "-4"}}, 1, 2, -4, false},
        {"no number", {{2, "2,5"}}, 1, 2, 3, true},
        {"not finite", {{3, "nan"}}, 1, 2, 3, true},
    };
    // Position 0 is a filler that lets field numbers 1 to 3 index the array directly. Field 2, for
    // instance, leads to kMaxR here and to 1053 in the band dialog.
    const int circleControls[] = {0, dialogs::CCircleSpeedDlg::kMinR, dialogs::CCircleSpeedDlg::kMaxR,
                                  dialogs::CCircleSpeedDlg::kSpeed};
    const int bandControls[] = {0, 1071, 1053, 514};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto typedInto = [&](const int(&controls)[4]) {
            std::vector<dialog_test::Typed> typed;
            for (const auto& [field, text] : c.typed) typed.push_back({controls[field], text});
            return typed;
        };
        CircleSpeedRow row{1, 2, 3};
        ui::ModalScript::Instance().Start();
        std::vector<dialog_test::Person> steps;
        for (const auto& [control, text] : typedInto(circleControls)) steps.push_back(Typing(control, text));
        steps.push_back(Clicking(1));
        Answer(steps);
        // The caption is handed over by the caller, which is why a refusal in this dialog says
        // "Knife cut" while the band dialog below says "Message".
        dialogs::CCircleSpeedDlg circle(row, dialogs::kKnifeCutCaption, nullptr);
        circle.DoModal();
        EXPECT_EQ(std::vector<double>({row.minR, row.maxR, row.speed}), std::vector<double>({c.begin, c.end, c.last}));
        // The door records a dialog once its person is done, after the message shown meanwhile.
        const std::vector<std::string> circlePrompts =
            c.refused ? std::vector<std::string>{"M:Parameter error!|Knife cut", "D:Set circle speed"}
                      : std::vector<std::string>{"D:Set circle speed"};
        EXPECT_EQ(Prompts(), circlePrompts);

        ScanBand band{1, 2, {25, 0, 40, 6000, 30, 1000, 0, 3}};
        const auto [flag, messages] = Run<dialogs::CScanBandDlg>(band, typedInto(bandControls), 1);
        EXPECT_EQ(std::vector<double>({band.minSpeed, band.maxSpeed, band.values.offsetY}),
                  std::vector<double>({c.begin, c.end, c.last}));
        // The start speed is not among the typed fields, so it must still be 40: the dialog
        // changes what was typed and leaves the band's other values alone.
        EXPECT_EQ(band.values.startVel, 40.0);
        EXPECT_EQ(messages,
                  c.refused ? std::vector<std::string>{"M:Parameter error!|Message"} : std::vector<std::string>{});
    }
}

TEST_F(RowTableTest, ScanPagesTakeTheTypedFrequency) {
    struct Case {
        const char* typed;
        const char* stored;  // null: refused, the stored value stays
    };
    // The setting holds a whole number, so "2.5" is stored as "2". "1e999" looks like a number but
    // exceeds the range of a double, and it is refused in the same way as a word.
    const Case cases[] = {{"20000", "20000"}, {"2.5", "2"}, {"fast", nullptr}, {"1e999", nullptr}};
    auto engrave = Bound<technics::LaserEngraveTechnics>();
    auto grade = Bound<technics::LaserGradeEngraveTechnics>();
    for (const bool onGrade : {false, true}) {
        technics::ScanTechnics& technics = onGrade ? static_cast<technics::ScanTechnics&>(*grade) : *engrave;
        const std::string key = onGrade ? "LaserGradeEngraveFrequency" : "LaserEngraveFrequency";
        auto page = HostPage(technics, onGrade ? 600 : 224);
        ASSERT_NE(page, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (onGrade ? " grade" : " engrave"));
            ui::ModalScript::Instance().Start();
            // The value is read just before typing because the page is kept across the cases. For
            // "fast" and "1e999" the value that must survive is the "2" from the row before, not
            // the one the page started with.
            const std::string before = Program(technics.code, key);
            dialog_test::Type(*page, onGrade ? 607 : 403, c.typed);
            EXPECT_EQ(page->SavePage(), c.stored ? 1 : 0);
            EXPECT_EQ(Program(technics.code, key), c.stored ? c.stored : before);
            EXPECT_EQ(Prompts(),
                      c.stored ? std::vector<std::string>{} : std::vector<std::string>{"M:Parameter error!|Message"});
        }
    }
}

TEST_F(RowTableTest, SpeedBandsOnTheEngravePages) {
    struct Case {
        double secondBegin;
        bool warns;
    };
    auto engrave = Bound<technics::LaserEngraveTechnics>();
    auto grade = Bound<technics::LaserGradeEngraveTechnics>();
    for (const Case c : {Case{100.005, false}, Case{100.02, true}}) {
        SCOPED_TRACE(c.secondBegin);
        ui::ModalScript::Instance().Start();
        for (const bool onGrade : {false, true}) {
            technics::ScanTechnics& technics = onGrade ? static_cast<technics::ScanTechnics&>(*grade) : *engrave;
            const std::string prefix = onGrade ? "LaserGradeEngrave" : "LaserEngrave";
            // The band count is set to 0 before the page is set up, so that it starts with an
            // empty table. Otherwise the two bands saved by the previous case would be loaded and
            // the size check below would fail.
            orvane::WriteProfileString(technics.code, prefix + "CfgNumber", "0");
            auto page = HostPage(technics, onGrade ? 600 : 224);
            ASSERT_NE(page, nullptr);
            auto* list = static_cast<dialogs::ScanParamPage&>(*page).BandList();
            const int add = onGrade ? 602 : 1009;
            const int modify = onGrade ? 603 : 1020;
            // Two new bands, typed out of order: the list shows them by begin speed.
            for (const auto& [begin, end] : {std::pair{c.secondBegin, 200.0}, std::pair{0.0, 100.0}}) {
                dialog_test::Click(*page, add);
                SelectAddedRow(list);
                // The answer must be in place before Modify is clicked, because that click runs
                // the row dialog to its end. It turns the added 0 to 0 row into the typed band, so
                // the next added row is again the one that matches.
                Answer({Typing(1071, shell::FormatFixed(begin, 5)), Typing(1053, shell::FormatFixed(end, 5)),
                        Clicking(1)});
                dialog_test::Click(*page, modify);
            }
            ASSERT_EQ(technics.bands.size(), 2U);
            // An end of 100 in the first row shows that the band from 0 to 100 moved to the front
            // although it was entered second.
            EXPECT_EQ(list->GetItemText(0, 1), "100.00000");
            // The new band's values: the grade page starts slower and steps faster.
            EXPECT_EQ(list->GetItemText(0, 4), onGrade ? "15.00000" : "40.00000");
            EXPECT_EQ(list->GetItemText(0, 6), onGrade ? "40.00000" : "30.00000");
            dialog_test::Type(*page, onGrade ? 605 : 218, "Up To Down");
            // As with the circle table, a gap between the bands brings a warning but the page is
            // still saved, so the checks on the settings hold for both cases.
            EXPECT_EQ(page->SavePage(), 1);
            EXPECT_EQ(Program(technics.code, prefix + "CfgNumber"), "2");
            // Index 1 is the second band in sorted order, the one entered first. It is written
            // with six decimals, 100.005000 in the joined case.
            EXPECT_EQ(Program(technics.code, prefix + "MinSpeed_1"), shell::FormatFixed(c.secondBegin, 6));
            EXPECT_EQ(Program(technics.code, prefix + "ScanDirector"), "1");
        }
        const std::string warning = "M:Engrave setting error !|Message";
        std::vector<std::string> warnings;
        // The record also holds a "D:" entry for each row dialog that was opened, so the messages
        // are picked out before counting.
        for (const auto& prompt : Prompts())
            if (prompt.starts_with("M:")) warnings.push_back(prompt);
        // Both pages run within one case, and each warns once about the gap of 0.02, which makes
        // two. The gap of 0.005 is within the tolerance and gives none.
        EXPECT_EQ(warnings.size(), c.warns ? 2U : 0U);
        for (const auto& shown : warnings) EXPECT_EQ(shown, warning);
    }
}

}  // namespace
