// The motion-card page: the model shown for the stored driver, the default input and output
// assignment written only when the driver changes, the machine count's floor of 1 and the copy
// of the main settings file to the other machines' files.
#include "app/machine/dialogs/MotionCardPage.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "app/shell/program/ProgramSettings.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;
using Page = CMotionCardPage;

// These tests open the page without a parent or machine objects, set its controls as an operator
// would, save, and then compare the settings file. Input travels from entries written with Set
// through Create into the combo boxes, and SavePage or OnUniteConfig carries the choices back to
// disk. Results are read back in two ways: through the program's own profile functions, and
// through an outside tool that has to parse the same file. The settings go in before Create,
// because the tests expect the opened page to show them.
class MotionCardPageTest : public DialogTest {
protected:
    void TearDown() override {
        // This number is a global and outlives the page, so a value left behind by one test would
        // reach the next.
        g_ConfigNumber = 0;
        DialogTest::TearDown();
    }
    static int Chosen(const Page& page, int control) { return ControlOf<QComboBox>(page, control)->currentIndex(); }
    // Reads one key with the crudini command, so a value counts as written only if a foreign INI
    // parser finds it as well. The output keeps its line end, which is why the expected values
    // read "38\n". A failed command gives "<failed>", which matches no expected value.
    std::string Crudini(const std::filesystem::path& file, const std::string& section, const std::string& key) const {
        const auto output =
            testing_support::RunCommand("crudini --get " + testing_support::Quoted(file) + " " + section + " " + key);
        return output ? *output : "<failed>";
    }
    // The assignment sections of the settings file, in their order.
    std::string IoSections() const {
        std::string sections;
        bool inIo = false;
        std::istringstream lines(shell_test::ReadFileText(SettingsFile()));
        for (std::string line; std::getline(lines, line);) {
            // Every section header switches the flag on or off, so a "[Step40Card_0]" after
            // "[MotionInputIO_0]" ends the collecting. The flag is set before the line is added,
            // so the wanted headers are kept too, and sections that changed places would show up
            // in a comparison.
            if (line.starts_with("["))
                inIo = line.starts_with("[MotionInputIO_") || line.starts_with("[MotionOutputIO_");
            if (inIo) sections += line + "\n";
        }
        return sections;
    }
};

TEST_F(MotionCardPageTest, TheStoredDriverChoosesTheModel) {
    struct Case {
        const char* name;
        const char* outputWorkFile;
        const char* driver;
        const char* variant;
        int entry;
    };
    // The driver's name matches in either case, and the variant tells entry 0 (LV) from entry 1
    // (HV). The LX card gets entry 2 although its variant here says LV, and OutPutWorkFile "1"
    // outranks the driver. An unknown driver leaves the box without a selection, which Qt reports
    // as -1.
    const Case cases[] = {
        {"first variant", "0", "Step40Card", "LV", 0},
        {"second variant", "0", "step40card", "HV", 1},
        {"LX card", "0", "STEP40LXCARD", "LV", 2},
        {"stand-alone whatever the driver", "1", "Step40LXCard", "LV", 3},
        {"unknown driver", "0", "Other", "LV", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("ApplicationSetting", "OutPutWorkFile", c.outputWorkFile);
        Set("MotionCard_0", "MotionCard_Name", c.driver);
        Set("Step40Card_0", "CardVer", c.variant);
        Page page(nullptr, nullptr, nullptr);
        ASSERT_TRUE(page.Create());
        EXPECT_EQ(Chosen(page, Page::kMotionCard), c.entry);
        // The machine list and its buttons serve the stand-alone controller only.
        EXPECT_EQ(page.GetDlgItem(Page::kUniteConfig)->isEnabled(), c.entry == Page::kStandAloneEntry);
        EXPECT_EQ(page.GetDlgItem(Page::kMachineCode)->isEnabled(), c.entry == Page::kStandAloneEntry);
    }
}

TEST_F(MotionCardPageTest, SavingWritesTheDefaultAssignmentOnlyWhenTheDriverChanges) {
    Set("ApplicationSetting", "OutPutWorkFile", "0");
    Set("MotionCard_0", "MotionCard_Name", "Step40LXCard");
    // A value that differs from the default 38, so the save below has something visible to
    // overwrite.
    Set("MotionInputIO_0", "MotionCard_InputIOOID", "5");
    Page page(nullptr, nullptr, nullptr);
    ASSERT_TRUE(page.Create());
    ASSERT_EQ(Chosen(page, Page::kMotionCard), Page::kLxEntry);
    // Entry 0 is the LV variant of Step40Card. The stored driver is the LX card, so this save
    // counts as a change of driver.
    ControlOf<QComboBox>(page, Page::kMotionCard)->setCurrentIndex(0);
    ControlOf<QComboBox>(page, Page::kLaserModel)->setCurrentIndex(3);
    Type(page, Page::kMaxPower, "80.5");
    EXPECT_EQ(page.SavePage(), 0);
    EXPECT_EQ(Crudini(SettingsFile(), "MotionInputIO_0", "MotionCard_InputIOOID"), "38\n");
    EXPECT_EQ(Crudini(SettingsFile(), "MotionOutputIO_2", "MotionCard_OutputIOOID"), "150\n");
    // The -1 has to be in the file as an entry; a missing key would make crudini fail and give
    // "<failed>".
    EXPECT_EQ(Crudini(SettingsFile(), "MotionOutputIO_3", "MotionCard_OutputIOOID"), "-1\n");
    EXPECT_EQ(Stored("MotionCard_0", "MotionCard_Name"), "Step40Card");
    EXPECT_EQ(Stored("Step40Card_0", "CardVer"), "LV");
    EXPECT_EQ(Stored("Step40Card_0", "LaserPowerMode"), "3");
    EXPECT_EQ(Stored("Step40Card_0", "LaserMaxPower"), "80.5");
    EXPECT_EQ(Stored("ApplicationSetting", "OutPutWorkFile"), "0");

    // The operator's own assignment survives a save of the same model.
    Set("MotionInputIO_0", "MotionCard_InputIOOID", "7");
    // The text of all assignment sections is kept, not just the edited key, so a default slipping
    // into another input or output also fails the test. The first save stored Step40Card, so the
    // second finds the same driver and must leave the 7 alone.
    const std::string tuned = IoSections();
    EXPECT_EQ(page.SavePage(), 0);
    EXPECT_EQ(IoSections(), tuned);

    // The LX card gets its own table.
    ControlOf<QComboBox>(page, Page::kMotionCard)->setCurrentIndex(Page::kLxEntry);
    page.SavePage();
    EXPECT_EQ(Stored("MotionInputIO_13", "MotionCard_InputIOOID"), "14");
    EXPECT_EQ(Stored("MotionOutputIO_7", "MotionCard_OutputIOOID"), "2");
    EXPECT_EQ(Stored("Step40LXCard_0", "CardVer"), "LX");
}

// The frame takes the stand-alone controller (its DownLoad button, its link) only when it starts:
// a save that takes it or leaves it says so, and a save that keeps it says nothing.
TEST_F(MotionCardPageTest, TakingOrLeavingTheStandAloneControllerSaysItFollowsARestart) {
    struct Case {
        const char* name;
        const char* stored;
        int chosen;
        bool said;
    };
    // A message is due exactly when the stored flag "1" and the choice of the stand-alone entry
    // disagree. The last row changes the driver to the LX card and still expects silence, because
    // neither side of that change is stand-alone.
    const Case cases[] = {
        {"taken", "0", Page::kStandAloneEntry, true},
        {"left", "1", 0, true},
        {"kept", "1", Page::kStandAloneEntry, false},
        {"another card", "0", Page::kLxEntry, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("ApplicationSetting", "OutPutWorkFile", c.stored);
        Set("MotionCard_0", "MotionCard_Name", "Step40Card");
        // Starting the script anew for each row makes the message count that of this save alone.
        ui::ModalScript::Instance().Start();
        Page page(nullptr, nullptr, nullptr);
        ASSERT_TRUE(page.Create());
        ControlOf<QComboBox>(page, Page::kMotionCard)->setCurrentIndex(c.chosen);
        EXPECT_EQ(page.SavePage(), 0);
        EXPECT_EQ(MessageBoxes().size(), c.said ? 1U : 0U);
        // EXPECT_EQ lets the test go on after a failure, so the empty list is ruled out again
        // before its first element is read.
        if (c.said && !MessageBoxes().empty()) {
            EXPECT_NE(MessageBoxes()[0].find("starts again"), std::string::npos);
        }
    }
}

TEST_F(MotionCardPageTest, TheMachineCountIsAtLeastOneAndUniteCopiesToTheOtherMachines) {
    // Zero, an empty field and text that is no number all end as 1, both in the field and in the
    // file.
    for (const char* typed : {"0", "", "x"}) {
        SCOPED_TRACE(typed);
        Set("ApplicationSetting", "OutPutWorkFile", "1");
        Page page(nullptr, nullptr, nullptr);
        ASSERT_TRUE(page.Create());
        Type(page, Page::kMachineNumber, typed);
        page.OnMachineNumberChanged();
        EXPECT_EQ(TextOf(page, Page::kMachineNumber), "1");
        EXPECT_EQ(Stored("Step40Card_0", "TJCardNumber"), "1");
    }
    Set("Step40Card_0", "TJCardNumber", "3");
    Set("Company", "Marker", "main");
    const std::filesystem::path folder = SettingsFile().parent_path();
    // Removed beforehand, so that finding it absent after the copy proves something. Three
    // machines need the main file plus syscfg_1 and syscfg_2; a loop running one step too far
    // would create syscfg_3.
    std::filesystem::remove(folder / "syscfg_3.INI");
    Page page(nullptr, nullptr, nullptr);
    ASSERT_TRUE(page.Create());
    EXPECT_EQ(ControlOf<QComboBox>(page, Page::kMachineCode)->count(), 3);
    Type(page, Page::kMachineNumber, "3");
    page.OnUniteConfig();
    for (const char* copy : {"syscfg_1.INI", "syscfg_2.INI"}) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(win::GetPrivateProfileString("Company", "Marker", "<missing>", folder / copy), "main");
        // This test sets no input assignment itself; 38 is the value the saving test finds as the
        // default for input 0, and the copies must carry it too.
        EXPECT_EQ(win::GetPrivateProfileString("MotionInputIO_0", "MotionCard_InputIOOID", "<missing>", folder / copy),
                  "38");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "syscfg_3.INI"));
    // The copy must leave the global at 0, whatever it did with it while writing the other files.
    EXPECT_EQ(g_ConfigNumber, 0);
}

}  // namespace
}  // namespace machine
