// The loader's windows offscreen over the simulated kmx50ls: start-up and the parameter file,
// the machine settings with their lists and calculators, the range checks and a load.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>

#include <cstdlib>

#include "platform/drivers/kmx50ls.h"
#include "platform/ui/ModalRunner.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/Pellow/PellowTestSupport.h"
#include "tools/Pellow/CMachineSetDlg.h"
#include "tools/Pellow/CPulseCalcDlg.h"
#include "tools/Pellow/CSysParamDlg.h"
#include "tools/Pellow/CSysParamFile.h"

namespace {

using pellow::CSysParamDlg;
using pellow::SysParams;

// Runs the loader's windows without a user: fields are filled in code, modal dialogs are answered
// by ModalScript, and the outcome is read from the recorded prompts, the parameter values, the
// simulated board's call log and the files written. The parameter file lives in a temporary folder
// made anew for each test, while the simulated board, the prompt script and LC_ALL are
// process-wide and are set by the fixture. One QApplication serves all windows; its argc and argv
// are static because Qt keeps referring to them.
void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_pellow";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class Windows : public testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        Kmx50_sim_reset();
        ui::ModalScript::Instance().Start();
        // The value is copied before setenv, which may invalidate the pointer from getenv. A null
        // pointer becomes an empty text because a string cannot be built from null.
        const char* language = std::getenv("LC_ALL");
        savedLanguage_ = language ? language : "";
        setenv("LC_ALL", "en_US.UTF-8", 1);
    }
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        Kmx50_sim_reset();
        setenv("LC_ALL", savedLanguage_.c_str(), 1);
    }
    static std::vector<std::string> Asked() {
        std::vector<std::string> texts;
        for (const ui::AskedPrompt& prompt : ui::ModalScript::Instance().Asked())
            texts.push_back(prompt.text.toStdString());
        return texts;
    }
    std::filesystem::path File() const { return folder_ / pellow::kSysParamFileName; }

    testing_support::TempFolder folder_;

private:
    std::string savedLanguage_;
};

TEST_F(Windows, MissingFileIsCreatedWithTheMessageOfTheLanguage) {
    struct Case {
        const char* language;
        std::string message;
    };
    // The Chinese message names only the file, the English one its full path with no space before
    // "failed!". The path differs from run to run, so the table is built inside the test.
    const Case cases[] = {
        {"zh_CN.UTF-8", "打开配置文件sysparam.ini失败！系统将采用缺省值。"},
        {"en_US.UTF-8", "Open config file " + File().string() + "failed! System will take default value."},
    };
    for (const Case& c : cases) {
        // The window of the case before left a file behind. It has to go so that this case starts
        // without one too.
        std::filesystem::remove(File());
        setenv("LC_ALL", c.language, 1);
        ui::ModalScript::Instance().Start();
        {
            // The window lives in its own block, so the file is looked at only after the window is
            // gone.
            CSysParamDlg window(folder_.path());
            EXPECT_TRUE(window.StartUp());
        }
        EXPECT_EQ(Asked(), std::vector<std::string>{c.message});
        const std::string text = testing_support::ReadBytes(File()).value_or("");
        for (const pellow::ParamSpec& spec : pellow::ParamTable()) {
            const std::string line = "[" + std::string(spec.key) + "]=";
            const size_t at = text.find(line);
            EXPECT_NE(at, std::string::npos) << spec.key;
            // The second search starts just behind the first hit and must find nothing. If the key
            // is missing, npos + 1 wraps to 0 and the whole text is searched again, so only the
            // first expectation fails.
            EXPECT_EQ(text.find(line, at + 1), std::string::npos) << spec.key;
        }
    }
    // The board is reset in SetUp but not between the cases, so the first three lines belong to
    // the first window. They fix the order of start-up: communication, link, board.
    const std::vector<std::string> log = pellow_test::CallLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
              (std::vector<std::string>{"Kmx50_set_comm(0)", "Kmx50_open_link(1,115200)", "Kmx50_init_board()"}));
}

// A start-up that ends before the file is read leaves the file as it was at exit.
TEST_F(Windows, FailedStartUpLeavesTheFileAlone) {
    // One key with an unusual value: a rewrite with defaults or with the full set of keys would
    // change these bytes.
    const std::string stored = "\r\n[SysParamSetting]\r\n\r\n[PWMFreq]=12345\r\n";
    testing_support::WriteBytes(File(), stored);
    for (const char* entry : {"Kmx50_open_link", "Kmx50_init_board"}) {
        // Clears the failing answer of the round before, so only one entry fails at a time.
        Kmx50_sim_reset();
        Kmx50_sim_set_answer(entry, 1);
        {
            CSysParamDlg window(folder_.path());
            EXPECT_FALSE(window.StartUp()) << entry;
            window.reject();
        }
        EXPECT_EQ(testing_support::ReadBytes(File()).value_or(""), stored) << entry;
    }
    // The counterpart: with the board answering again, the same file is read and, at the window's
    // end, written in full. The stored 12345 survives, and the missing XAxisRange appears with its
    // default.
    Kmx50_sim_reset();
    {
        CSysParamDlg window(folder_.path());
        ASSERT_TRUE(window.StartUp());
        EXPECT_EQ(window.Params().Int("PWMFreq"), 12345);
    }
    EXPECT_NE(testing_support::ReadBytes(File()).value_or("").find("[PWMFreq]=12345\r\n[XAxisRange]=150.000000"),
              std::string::npos);
}

// A stored index outside its list selects a fallback that depends on the key: item 0 for YOrgDir,
// item 1 for PowerMode, and no item (-1) for the other two. The messages are expected in Chinese
// although SetUp selects English.
TEST_F(Windows, MachineSettingsListsOutsideTheirItems) {
    struct Case {
        const char* key;
        int stored;
        int selected;
        const char* message;
        int afterOk;
    };
    const Case cases[] = {
        {"YOrgDir", 5, 0, "请重新选定Y轴回原点方向！", 0},
        {"XOrgDir", 5, -1, "请重新选定X轴回原点方向！", -1},
        {"PowerMode", -2, 1, "请重新选定激光模式！", 1},
        {"PulseMode", 2, -1, "请重新设定脉冲模式！", -1},
    };
    for (const Case& c : cases) {
        ui::ModalScript::Instance().Start();
        SysParams params;
        params.Set(c.key, c.stored);
        pellow::CMachineSetDlg dialog(params);
        EXPECT_EQ(dialog.Fields().List(c.key)->currentIndex(), c.selected) << c.key;
        // The prompt is expected before accept is called, so it comes from building the dialog.
        EXPECT_EQ(Asked(), std::vector<std::string>{c.message}) << c.key;
        // A list without a selection does not block OK; the index -1 is then stored as the value.
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.key;
        EXPECT_EQ(dialog.Values().Int(c.key), c.afterOk) << c.key;
    }
}

// Accepting takes the fields in order and stops at the first one refused. XAxisRange becomes 321,
// PWMFreq is refused at 600001, one above its limit, and Savetime never gets its 70.
TEST_F(Windows, RangeChecksKeepWhatWasTakenBefore) {
    pellow::CMachineSetDlg dialog{SysParams()};
    dialog.Fields().Field("XAxisRange")->setText("321");
    dialog.Fields().Field("PWMFreq")->setText("600001");
    dialog.Fields().Field("Savetime")->setText("70");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The count and text build a list of two equal entries: one refused accept gives this message
    // twice.
    EXPECT_EQ(Asked(), std::vector<std::string>(2, "Please enter an integer between 1 and 600000."));
    EXPECT_EQ(dialog.Values().Real("XAxisRange"), 321.0);
    EXPECT_EQ(dialog.Values().Int("Savetime"), 100) << "fields after the refused one keep their values";

    CSysParamDlg window(folder_.path());
    ui::ModalScript::Instance().Start();
    window.Fields().Field("DaLimX")->setText("5.5");
    // setText does not send editingFinished, so the signal is sent by hand to start the check a
    // user would cause by leaving the field.
    emit window.Fields().Field("DaLimX")->editingFinished();
    EXPECT_EQ(Asked(), std::vector<std::string>{"Please enter a number between 0 and 5."});
    EXPECT_EQ(window.Params().Real("DaLimX"), 1.0);
}

TEST_F(Windows, CalculatorSetsPulsesPerMillimetre) {
    pellow::CMachineSetDlg dialog{SysParams()};
    // Registered before OpenCalculator, which runs the calculator to its end. The cast relies on
    // the calculator being the next dialog opened.
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& calculator) {
        auto& calc = static_cast<pellow::CPulseCalcDlg&>(calculator);
        calc.DistanceField()->setText("25");
        calc.PulsesField()->setText("4000");
        calc.accept();
    });
    dialog.OpenCalculator(0);
    // 4000 pulses over a distance of 25 give 160 per millimetre. The result first lands in the
    // field only; accept then moves it to the values, with the distance and pulses it came from.
    EXPECT_EQ(dialog.Fields().Field("XPulsePmm")->text(), "160");
    dialog.accept();
    EXPECT_EQ(dialog.Values().Real("XPulsePmm"), 160.0);
    EXPECT_EQ(dialog.Values().Real("DisX"), 25.0);
    EXPECT_EQ(dialog.Values().Int("PulseX"), 4000);

    // A distance of 0 would be the divisor, so it is refused and the calculator is not accepted.
    pellow::CPulseCalcDlg zero(60, 10000);
    zero.DistanceField()->setText("0");
    zero.accept();
    EXPECT_NE(zero.result(), QDialog::Accepted);
    EXPECT_EQ(Asked().back(), "Please enter a number greater than 0.");
}

// The window's menu ends in a separator and the About entry, which opens the About box.
TEST_F(Windows, AboutEntryEndsTheWindowsMenu) {
    CSysParamDlg window(folder_.path());
    EXPECT_EQ(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction*> entries = window.actions();
    // Other entries may come first, so the last two are addressed from the end, which needs at
    // least two.
    ASSERT_GE(entries.size(), 2);
    EXPECT_TRUE(entries[entries.size() - 2]->isSeparator());
    EXPECT_EQ(entries.back()->text(), QString::fromUtf8(pellow::kAboutEntry));
    entries.back()->trigger();
    EXPECT_EQ(Asked(), std::vector<std::string>{"Pellow 1.0"});
}

TEST_F(Windows, LoadShowsItsStatus) {
    CSysParamDlg window(folder_.path());
    ASSERT_TRUE(window.StartUp());
    // Before a load the status is a row of dots; the finished text is expected in Chinese under
    // the English locale as well.
    EXPECT_EQ(window.Status(), "..............................");
    window.Load();
    EXPECT_EQ(window.Status(), "下载完成！");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Syset.txt"));
}

}  // namespace
