// The company page: what it shows, what Apply stores (and hands to the two applications, or says
// waits for the next start), the feed system added or removed alone, and the export of every text
// into the language file.
#include "app/machine/dialogs/CompanyPage.h"

#include <gtest/gtest.h>

#include <set>

#include "app/machine/LaserMachineApp.h"
#include "app/technics/LaserDataApp.h"
#include "platform/win/DataFolder.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;
using P = CCompanyPage;

using CompanyPageTest = DialogTest;

// Drives the company page through its settings file: values are written with Set, Create reads
// them into the controls, and the controls, stored keys, message boxes and application fields are
// then compared. Set must therefore run before Create. SavePage is checked as all or nothing,
// since one bad interval leaves both the file and the applications as they were. The pure count
// rule for the feed system has a table of its own, and the text export is run once for each
// language into a fresh language file.
TEST_F(CompanyPageTest, OpensOnTheCompanyAndMachineSettings) {
    Set("CompanyInfo", "CompanyName", "Laser Works");
    Set("CompanyInfo", "HTTP", "www.laser.example");
    Set("Technics_Laser_Data", "MachineHasWorkMinute", "1501");
    Set("MachineControl", "CoordSystemNumber", "2");
    Set("MachineControl", "PerWorkTimesApplyHardHome", "12");
    Set("ApplicationSetting", "UserHighConfige", "1");
    P page(nullptr, nullptr);
    ASSERT_TRUE(page.Create());
    const std::pair<int, std::string> shown[] = {
        {P::kCompanyName, "Laser Works"},
        {P::kWebsite, "www.laser.example"},
        {P::kTelephone, "+00 000 0000 0000"},
        {P::kSlogan, "Professional laser cutting and engraving"},
        {P::kElapsedTime, "25:01:00"},  // minutes of work
        {P::kDatumInterval, "12"},
        {P::kExport, "Create language-file"},
    };
    // 1501 minutes come out as 25:01:00, since 25 hours are 1500 minutes and one minute is left.
    // The feed box below is ticked because the table has two coordinate systems.
    for (const auto& [control, text] : shown) EXPECT_EQ(TextOf(page, control), text) << control;
    // They take no typing and look it: no field's frame.
    for (const int control : {P::kCompanyName, P::kTelephone, P::kWebsite, P::kElapsedTime}) {
        EXPECT_TRUE(ControlOf<QLineEdit>(page, control)->isReadOnly()) << control;
        EXPECT_FALSE(ControlOf<QLineEdit>(page, control)->hasFrame()) << control;
    }
    // The maker's fields say why they take no typing.
    for (const int control : {P::kCompanyName, P::kTelephone, P::kWebsite})
        EXPECT_NE(ControlOf<QLineEdit>(page, control)->toolTip().indexOf("[CompanyInfo]"), -1) << control;
    EXPECT_FALSE(ControlOf<QLineEdit>(page, P::kDatumInterval)->isReadOnly());
    EXPECT_TRUE(ControlOf<QAbstractButton>(page, P::kAdvancedOptions)->isChecked());
    EXPECT_TRUE(ControlOf<QAbstractButton>(page, P::kFeed)->isChecked());
    EXPECT_FALSE(ControlOf<QAbstractButton>(page, P::kSplitBlock)->isChecked());
    EXPECT_TRUE(ControlOf<QAbstractButton>(page, P::kEnglish)->isChecked());
    EXPECT_EQ(page.windowTitle(), "Company");
}

// Each row is a full round: settings written, page opened, controls set, SavePage called, and the
// file compared with the row. The interval is trimmed before it is stored, so " 7 " becomes "7",
// while text, a negative number, a fraction or 40000 makes SavePage return 0.
TEST_F(CompanyPageTest, ApplyStoresTheOptionsAndHandsThemToTheApplications) {
    struct Case {
        const char* name;
        const char* systems;       // CoordSystemNumber before
        const char* feedPosition;  // FeedCoordSystemOID, or null for none
        bool feed;
        bool advanced;
        bool splitBlock;
        const char* interval;
        int result;
        const char* storedSystems;
        const char* storedInterval;
        // The feed system or the split output changed: they wait for the next start, and the
        // save says so.
        bool restartNote;
    };
    // The refused rows untick the feed on a table of two systems, which alone would store 1; that
    // 2 stays shows the bad interval holds back the other options too. 40000 would still fit an
    // unsigned 16-bit number, so the accepted range ends below that.
    const Case cases[] = {
        {"the feed added to the table", "1", nullptr, true, true, false, "5", 1, "2", "5", true},
        {"the feed removed", "2", nullptr, false, false, true, "0", 1, "1", "0", true},
        {"a third system kept", "3", nullptr, true, false, false, "3", 1, "3", "3", false},
        {"the last system removed as the feed", "3", "2", false, false, false, "3", 1, "2", "3", true},
        {"a feed before another system kept", "3", "1", false, false, false, "3", 1, "3", "3", false},
        {"no feed on the table", "1", nullptr, false, false, false, " 7 ", 1, "1", "7", false},
        {"the split output taken", "2", nullptr, true, false, true, "0", 1, "2", "0", true},
        {"an interval that is no number", "2", nullptr, false, true, false, "x", 0, "2", "0", false},
        {"an interval beyond 16 bits", "2", nullptr, false, true, false, "40000", 0, "2", "0", false},
        {"a negative interval", "2", nullptr, false, true, false, "-1", 0, "2", "0", false},
        {"a fraction", "2", nullptr, false, true, false, "2.5", 0, "2", "0", false},
    };
    technics::LaserDataApp dataApp;
    LaserMachineApp machineApp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a FeedCoordSystemOID from an earlier row would remain, and rows that give
        // no feed position would be counted with the old one.
        std::filesystem::remove(SettingsFile());
        ui::ModalScript::Instance().Start();
        Set("MachineControl", "CoordSystemNumber", c.systems);
        if (c.feedPosition) Set("MachineControl", "FeedCoordSystemOID", c.feedPosition);
        // Both fields start at 0 so that a value found after SavePage came from this row's save
        // and not from the row before.
        dataApp.userHighConfig = 0;
        machineApp.perWorkTimesApplyHardHome = 0;
        P page(&dataApp, &machineApp);
        ASSERT_TRUE(page.Create());
        ControlOf<QAbstractButton>(page, P::kFeed)->setChecked(c.feed);
        ControlOf<QAbstractButton>(page, P::kAdvancedOptions)->setChecked(c.advanced);
        ControlOf<QAbstractButton>(page, P::kSplitBlock)->setChecked(c.splitBlock);
        Type(page, P::kDatumInterval, c.interval);
        // Read after Create, because opening the page itself writes to the file; a copy taken
        // earlier would differ even when the save stores nothing.
        const std::string before = shell_test::ReadFileText(SettingsFile());
        EXPECT_EQ(page.SavePage(), c.result);
        // One note covers both causes: the row that removes the feed also turns the split output
        // on, and still exactly one box is expected.
        if (c.restartNote) {
            ASSERT_EQ(MessageBoxes().size(), 1U);
            EXPECT_NE(MessageBoxes()[0].find("starts again"), std::string::npos) << MessageBoxes()[0];
        } else {
            // Without a restart note a successful save is silent, and a refused one shows just the
            // parameter error.
            EXPECT_EQ(MessageBoxes(), c.result ? NoMessage() : ParameterError());
        }
        EXPECT_EQ(Stored("MachineControl", "CoordSystemNumber"), c.storedSystems);
        EXPECT_EQ(Stored("MachineControl", "PerWorkTimesApplyHardHome"), c.storedInterval);
        if (!c.result) {
            // A refused entry stores nothing at all (the page's opening wrote the missing keys).
            EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), before);
            // The refused rows all tick the advanced options, so a 0 here proves that the
            // application was not touched before the interval was checked.
            EXPECT_EQ(dataApp.userHighConfig, 0);
            continue;
        }
        EXPECT_EQ(Stored("ApplicationSetting", "UserHighConfige"), c.advanced ? "1" : "0");
        EXPECT_EQ(Stored("MachineControl", "SupportSplitBlockOutPut"), c.splitBlock ? "1" : "0");
        EXPECT_EQ(dataApp.userHighConfig, c.advanced ? 1 : 0);
        EXPECT_EQ(machineApp.perWorkTimesApplyHardHome, std::stoi(c.storedInterval));
    }
    // The file as an independent reader sees it.
    const std::vector<SettingKey> keys = {{"MachineControl", "CoordSystemNumber"},
                                          {"MachineControl", "PerWorkTimesApplyHardHome"}};
    // The file left behind is that of the last row, the refused 2.5 on a table of two systems,
    // hence the count of 2 below.
    const auto python = StoredAsPythonReadsIt(keys);
    EXPECT_EQ(python.at(keys[0]), "2");
}

// Pins the count rule without a page. With the feed the result is at least 2, so 0 and 1 become 2
// and 4 stays 4. Without it, a count of 2 becomes 1 whatever the position, and a larger count
// drops by one when the feed is the last system.
TEST_F(CompanyPageTest, FeedCountTable) {
    struct Case {
        int count;
        bool feed;
        int feedPosition;
        int expected;
    };
    // Positions count from 0 and -1 means none is set. For three systems, position 2 is the last
    // and gives 2, while position 1 or -1 keeps 3, because removing one there would take away a
    // different system.
    const Case cases[] = {{0, true, -1, 2}, {1, true, -1, 2}, {4, true, 1, 4},  {1, false, -1, 1}, {2, false, -1, 1},
                          {2, false, 5, 1}, {3, false, 2, 2}, {3, false, 1, 3}, {3, false, -1, 3}, {0, false, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CoordSystemCountWithFeed(c.count, c.feed, c.feedPosition), c.expected)
            << c.count << " " << c.feed << " " << c.feedPosition;
}

TEST_F(CompanyPageTest, TextExportWritesTheProgramsAndTheLibrariesTexts) {
    struct Case {
        int language;
        const char* caption;
    };
    for (const Case& c : {Case{P::kEnglish, "Company"}, Case{P::kChinese, "公司信息"}}) {
        SCOPED_TRACE(c.caption);
        // Each language starts with no file, so the captions and section names read below were
        // written by this export and not by the previous round.
        std::filesystem::remove(LanguageFile());
        P page(nullptr, nullptr);
        ASSERT_TRUE(page.Create());
        ControlOf<QAbstractButton>(page, c.language)->setChecked(true);
        // The result matches the number of modules whose sections are looked for at the end, three
        // in either language.
        EXPECT_EQ(page.ExportTexts(), 3);
        const auto read = [&](const char* section, const char* key) {
            return win::GetPrivateProfileString(section, key, "<missing>", win::DataFolder() / "language.ini");
        };
        // This test program carries the program's texts, as the program does.
        EXPECT_EQ(read("Vorlix_Dialog_330", "title"), c.caption);
        EXPECT_EQ(read("Vorlix_ResourceString", "61464"), c.language == P::kEnglish ? "Parameter error!" : "参数错误!");
        std::set<std::string> modules;
        // A section name starts with its module, ended by the first underscore. The set folds a
        // module's many sections into one entry, so an extra or absent module fails the
        // comparison.
        for (const std::string& section : win::GetPrivateProfileSectionNames(win::DataFolder() / "language.ini"))
            modules.insert(section.substr(0, section.find('_')));
        EXPECT_EQ(modules, (std::set<std::string>{"KestrixDLL", "Marrowby", "Vorlix"}));
    }
}

}  // namespace
}  // namespace machine
