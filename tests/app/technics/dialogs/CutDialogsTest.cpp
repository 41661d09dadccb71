// The cut dialogs as the layer panel and the machine options open them: typed texts against the
// stored fields, the change flag and the layer or program settings written.
#include <QKeyEvent>

#include <string>
#include <vector>

#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/IniFile.h"

#include "app/technics/dialogs/CutDialogs.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "tests/app/technics/dialogs/DialogTestSupport.h"

namespace {

// Plays scripted typing and clicks into the cut dialogs and the cut parameter page, then compares
// the fields, the recorded prompts and the settings files with expected values. The fixture binds
// a fresh cut process to layer 10 of the case's own data folder. For a modal dialog the steps are
// queued with Answer before it opens and run inside it; queued answers are taken in the order the
// dialogs open, so a nested dialog takes the one after its parent's. Other cases create the dialog
// or page without running it modally and work its controls directly. Settings are read back from
// disk, partly by a second parser.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

using dialog_test::DialogTest;
using technics::OrvaneTechnics;
using technics::dialogs::CCutAdvancedDlg;
using technics::dialogs::CCutOptionsDlg;
using technics::dialogs::CCutParamPage;

// The form Prompts() gives a message box: kind, text, bar, caption. Comparing it as a one-element
// vector also proves that the box came up exactly once.
const std::string kParameterError = "M:Parameter error!|Message";

class CutDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Bound runs Init against the settings and the machine, so the base SetUp must have put
        // both in place first.
        cut_ = Bound<OrvaneTechnics>();
    }
    std::unique_ptr<OrvaneTechnics> cut_;
};

TEST_F(CutDialogTest, TypedOptionsBecomeTheFieldsAndTheFlag) {
    // A refused case expects flag 0 and every field at its old value; an accepted change gives
    // flag 2. Not every odd value is refused: corner power 60 against work power 50 is stored as
    // 50 without a message, and overlap may be negative.
    struct Case {
        const char* name;
        // Control numbers, as the expected fields show: 1063 speed, 1064 work power, 546 corner
        // power, 550 overlap, 512 the blow choice stored as 2.
        std::vector<dialog_test::Typed> typed;
        int flag;
        double speed, power, corner, overlap;
        std::int16_t blow;
        bool refused;
    };
    // The defaults: speed 75, power 50, corner power 30, overlap 0, no blow.
    const Case cases[] = {
        {"unchanged", {}, 0, 75, 50, 30, 0, 0, false},
        {"speed", {{1063, "100"}}, 2, 100, 50, 30, 0, 0, false},
        {"negative overlap as typed", {{550, "-1.5"}}, 2, 75, 50, 30, -1.5, 0, false},
        {"blow always", {{512, "click"}}, 2, 75, 50, 30, 0, 2, false},
        {"zero speed", {{1063, "0"}}, 0, 75, 50, 30, 0, 0, true},
        {"negative power", {{1064, "-5"}}, 0, 75, 50, 30, 0, 0, true},
        {"no number", {{1063, "fast"}}, 0, 75, 50, 30, 0, 0, true},
        {"not finite", {{1064, "1e999"}}, 0, 75, 50, 30, 0, 0, true},
        {"nan", {{550, "nan"}}, 0, 75, 50, 30, 0, 0, true},
        {"empty", {{546, ""}}, 0, 75, 50, 30, 0, 0, true},
        {"corner above work", {{546, "60"}}, 2, 75, 50, 50, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share cut_, so the fields are put back each time; otherwise the speed 100
        // stored by the second case would break the third, which expects 75.
        cut_->speed = 75.0;
        cut_->workPower = 50.0;
        cut_->cornerPower = 30.0;
        cut_->closeGapLength = 0.0;
        cut_->blowType = 0;
        // The last argument is the button that Run clicks after the typed steps, here OK.
        const auto [flag, messages] = Run<CCutOptionsDlg>(*cut_, c.typed, 1);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(cut_->speed, c.speed);
        EXPECT_EQ(cut_->workPower, c.power);
        EXPECT_EQ(cut_->cornerPower, c.corner);
        EXPECT_EQ(cut_->closeGapLength, c.overlap);
        EXPECT_EQ(cut_->blowType, c.blow);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kParameterError} : std::vector<std::string>{});
    }
}

// The layer panel's EditModal: nothing written without a change; values stored through "..."
// are written even when the layer dialog is then cancelled.
TEST_F(CutDialogTest, TheLayerIsWrittenOnlyAfterAChange) {
    machine_.overlap = 5.0;
    cut_->InitLayerSettings();
    // Read after InitLayerSettings, so the comparison below sees nothing but what EditModal itself
    // writes.
    const std::string before = shell_test::ReadFileText(Twin());
    Answer({Clicking(1)});
    EXPECT_EQ(cut_->EditModal(), 0);
    EXPECT_EQ(shell_test::ReadFileText(Twin()), before);
    // Both answers must be queued before EditModal: the click on "..." opens the advanced dialog
    // in the middle of this first answer, and that dialog takes the second. Control 2 then cancels
    // the layer dialog.
    Answer({Clicking(CCutOptionsDlg::kAdvancedButton), Clicking(2)});
    Answer({Typing(CCutAdvancedDlg::kPower2, "-40"), Clicking(CCutAdvancedDlg::kOkButton)});
    EXPECT_EQ(cut_->EditModal(), 2);
    const std::vector<std::pair<std::string, std::string>> keys = {{"TechnicsLayers_10", "OrvaneWorkPower2"},
                                                                   {"TechnicsLayers_10", "OrvaneWorkPower"}};
    // The typed -40 arrives as its absolute value, and layer values carry five decimals.
    EXPECT_EQ(Layer("OrvaneWorkPower2"), "40.00000");
    EXPECT_EQ(dialog_test::PythonIniValues(Twin(), keys), (std::vector<std::string>{"40.00000", "50.00000"}));
}

TEST_F(CutDialogTest, AdvancedValuesAndTheirGates) {
    // In the second case the second power's edit is disabled, so Type returns early and the flag
    // stays 0 with the power at 50. In the third the "..." button is disabled, its click does
    // nothing, and the advanced dialog never opens.
    struct Case {
        bool allowed;
        double overlap;
        int flag;
        double power2;
        bool power2Enabled;
    };
    // A second laser only with OneAxisOverLapLength above 0 (the disabled edit takes no typing);
    // "..." only with UserHighConfige. The advanced dialog's flag survives Cancel.
    for (const Case c :
         {Case{true, 5.0, 2, 40.0, true}, Case{true, 0.0, 0, 50.0, false}, Case{false, 5.0, 0, 50.0, true}}) {
        SCOPED_TRACE(c.allowed);
        AllowAdvanced(c.allowed);
        machine_.overlap = c.overlap;
        cut_->workPower2 = 50.0;
        ui::ModalScript::Instance().Start();
        // Both start as the opposite of what is expected, so a Looking step that never ran fails
        // the check instead of passing unnoticed.
        bool advancedEnabled = !c.allowed;
        bool power2Enabled = !c.power2Enabled;
        Answer({Looking([&](auto& d) { advancedEnabled = dialog_test::Enabled(d, CCutOptionsDlg::kAdvancedButton); }),
                Clicking(CCutOptionsDlg::kAdvancedButton), Clicking(2)});
        Answer({Looking([&](auto& d) { power2Enabled = dialog_test::Enabled(d, CCutAdvancedDlg::kPower2); }),
                Typing(CCutAdvancedDlg::kPower2, "-40"), Clicking(CCutAdvancedDlg::kOkButton)});
        // Built here rather than through EditModal so that its changeFlag can be read after
        // Cancel.
        CCutOptionsDlg dialog(*cut_, nullptr);
        dialog.DoModal();
        EXPECT_EQ(dialog.changeFlag, c.flag);
        EXPECT_EQ(advancedEnabled, c.allowed);
        EXPECT_EQ(cut_->workPower2, c.power2);
        // Without the advanced dialog nothing has looked at the edit, and power2Enabled still
        // holds its starting value.
        if (c.allowed) {
            EXPECT_EQ(power2Enabled, c.power2Enabled);
        }
    }
}

TEST_F(CutDialogTest, AdvancedDialogStoresAbsolutePowersAndTypedRest) {
    machine_.overlap = 5.0;
    CCutAdvancedDlg dialog(*cut_, nullptr);
    Answer({Typing(CCutAdvancedDlg::kCornerPower2, "-12.5"), Typing(8013, "-0.25"), Typing(393, "-100"),
            Typing(423, "3000"), Clicking(CCutAdvancedDlg::kOkButton)});
    dialog.DoModal();
    // The dialog's own title is the sole prompt, so none of the negative values raised a message.
    EXPECT_EQ(Prompts(), std::vector<std::string>{"D:Set Cut Options(advanced)"});
    EXPECT_EQ(dialog.changeFlag, 2);
    // Just the power loses its sign; the delay and the acceleration below keep theirs.
    EXPECT_EQ(cut_->cornerPower2, 12.5);
    EXPECT_EQ(cut_->delayBeforeLaserOn, -0.25);
    EXPECT_EQ(cut_->cornerAcceleration, -100.0);
    EXPECT_EQ(cut_->frequency, 3000);
    EXPECT_EQ(dialog_test::TextOf(dialog, 423), "3000");
}

// Dashes or spaces shorter than the machine cuts are refused; a length of 0 is no dash line.
TEST_F(CutDialogTest, AdvancedDialogRefusesDashesTheMachineCannotCut) {
    // The cases place the limit above 0.009 and no higher than 0.01. One short value is enough to
    // refuse the pair, as 5 with 0.009 shows, while a space of 0 lets even a tiny length through.
    struct Case {
        const char* length;
        const char* space;
        bool refused;
    };
    const Case cases[] = {{"0.000000001", "0.000000001", true},
                          {"5", "0.009", true},
                          {"0.01", "0.01", false},
                          {"0.000000001", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " " + c.space);
        // Both differ from every typed value, so a refusal that had still stored the valid length
        // 5 would show, and each accepted case counts as a change with flag 2.
        cut_->dashLength = 2.0;
        cut_->dashSpace = 3.0;
        const auto [flag, messages] =
            Run<CCutAdvancedDlg>(*cut_, {{8213, c.length}, {285, c.space}}, CCutAdvancedDlg::kOkButton);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kParameterError} : std::vector<std::string>{});
        EXPECT_EQ(flag, c.refused ? 0 : 2);
        EXPECT_EQ(cut_->dashLength, c.refused ? 2.0 : std::stod(c.length));
        EXPECT_EQ(cut_->dashSpace, c.refused ? 3.0 : std::stod(c.space));
    }
}

TEST_F(CutDialogTest, OrderAndMoveCutControlsFollowTheirBoxes) {
    // The first four members are set on the dialog, the other five are expected. In these cases
    // 397 follows the optimise order, 378 also needs the gap box, and 413 and 414 follow the move
    // cut box. The gap box ticks 1001 and disables it.
    struct Case {
        int order;  // 552 original, 367 optimise
        bool downToUp, gapOptimise, moveCut;
        bool inner, block, autoDirection, autoTicked, moveDelay;
    };
    const Case cases[] = {
        {552, true, false, false, false, false, true, false, false},
        {367, false, false, true, true, false, true, false, true},
        {367, true, true, false, true, true, false, true, false},
    };
    ui::ModalScript::Instance().Start();
    CCutAdvancedDlg dialog(*cut_, nullptr);
    ASSERT_TRUE(dialog.Create());
    // A click toggles, and the one dialog keeps its boxes from case to case, so the present state
    // is checked before clicking.
    const auto setBox = [&](int control, bool ticked) {
        if (dialog_test::Checked(dialog, control) != ticked) dialog_test::Click(dialog, control);
    };
    for (const Case& c : cases) {
        dialog_test::Click(dialog, c.order);
        setBox(8291, c.downToUp);
        // Cleared before the gap box is set, so that a tick found later comes from the gap box and
        // not from an earlier click.
        setBox(1001, false);
        setBox(8433, c.gapOptimise);
        setBox(CCutAdvancedDlg::kMoveCut, c.moveCut);
        EXPECT_EQ(dialog_test::Enabled(dialog, 397), c.inner) << c.order;
        EXPECT_EQ(dialog_test::Enabled(dialog, 378), c.block) << c.order;
        EXPECT_EQ(dialog_test::Enabled(dialog, 1001), c.autoDirection) << c.order;
        EXPECT_EQ(dialog_test::Checked(dialog, 1001), c.autoTicked) << c.order;
        EXPECT_EQ(dialog_test::Enabled(dialog, 413), c.moveDelay) << c.order;
        EXPECT_EQ(dialog_test::Enabled(dialog, 414), c.moveDelay) << c.order;
    }
}

TEST_F(CutDialogTest, ThePageWritesTheProgramUnderTypeTwoAndLeavesTypeZero) {
    auto page = HostPage(*cut_, CCutParamPage::kTemplate);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dialog_test::TextOf(*page, CCutParamPage::kDisperse), "0.05000");
    EXPECT_EQ(dialog_test::TextOf(*page, 541), "25000");
    dialog_test::Type(*page, 541, "20000");
    // Below the minimum on purpose: it comes back as 0.02 in the edit and 0.020000 in the file,
    // with no message.
    dialog_test::Type(*page, CCutParamPage::kDisperse, "0.001");
    dialog_test::Type(*page, 422, "0.125");
    dialog_test::Click(*page, 552);
    // Set on the object, not typed into the page; the program section must still read 0.000000
    // afterwards, not 3.
    cut_->overlapLength = 3.0;
    EXPECT_EQ(page->SavePage(), 1);
    // Below the configured minimum: the floor, shown and stored.
    EXPECT_EQ(dialog_test::TextOf(*page, CCutParamPage::kDisperse), "0.02");
    EXPECT_EQ(cut_->cfgType, 0);
    EXPECT_TRUE(Prompts().empty());
    const std::string section = "TECHNICS_ORVANE";
    const std::vector<std::pair<std::string, std::string>> keys = {{section, "OrvaneOverlapLength"},
                                                                   {section, "TechnicsCfgType"},
                                                                   {section, "OrvaneFrequency"},
                                                                   {section, "OrvaneDisperseLength"},
                                                                   {section, "OrvaneTwoAxisBackLashLength"},
                                                                   {section, "OrvaneOptimizePathType"}};
    // Matched to keys by position, and used for both readers. Program values carry six decimals,
    // and the click on 552 is stored as path type 0.
    const std::vector<std::string> expected = {"0.000000", "0", "20000", "0.020000", "0.125000", "0"};
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Program(keys[i].first, keys[i].second), expected[i]) << keys[i].second;
    EXPECT_EQ(dialog_test::PythonIniValues(SettingsFile(), keys), expected);
}

TEST_F(CutDialogTest, ThePageRefusesTextThatIsNoNumber) {
    auto page = HostPage(*cut_, CCutParamPage::kTemplate);
    ASSERT_NE(page, nullptr);
    // Number parsers such as strtod accept "inf", so refusing it takes a check for finite values
    // as well.
    dialog_test::Type(*page, 393, "inf");
    EXPECT_EQ(page->SavePage(), 0);
    EXPECT_EQ(Prompts(), std::vector<std::string>{kParameterError});
    EXPECT_EQ(cut_->cornerAcceleration, 200.0);
}

// The caption and the labelled controls come from the language file when it has them.
TEST_F(CutDialogTest, TextsComeThroughTheLanguageFile) {
    // Written before Create, which fills the texts. The section ends in the dialog's number, and
    // the keys are "title" or a control number.
    shell::WriteIniString(LanguageFile(), "Vorlix_Dialog_143", "title", "Schnittoptionen");
    shell::WriteIniString(LanguageFile(), "Vorlix_Dialog_143", "509", "Ohne Blasen");
    CCutOptionsDlg dialog(*cut_, nullptr);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Schnittoptionen");
    EXPECT_EQ(shell::WindowText(dialog.GetDlgItem(509)), "Ohne Blasen");
    // What the file lacks, it receives from the template.
    EXPECT_EQ(win::GetPrivateProfileString("Vorlix_Dialog_143", "512", "", LanguageFile()), "Always blow");
}

// Escape closes the layer dialog like Cancel: nothing stored.
TEST_F(CutDialogTest, EscapeStoresNothing) {
    ui::ModalScript::Instance().Start();
    // The key goes to the dialog itself, so its own Escape handling runs; the typed 120 must not
    // reach the speed.
    Answer({Typing(1063, "120"), [](shell::TemplateDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }}, 2);
    EXPECT_EQ(cut_->EditModal(), 0);
    EXPECT_EQ(cut_->speed, 75.0);
}

}  // namespace
