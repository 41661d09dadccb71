/*
 * Checks the program's settings file: reading and writing keys, the separate file of a numbered
 * configuration, and the filling of a data folder from the defaults that lie beside the program.
 * The tests write through the program's functions and then read the file with the plain profile
 * call or as raw text. That second route matters because the program's own read stores a missing
 * key's default and would hide the gap it is meant to find. The disk test runs the seeding under a
 * lack of room and separates the failure itself from the later message about it. The last tests
 * check the shipped defaults, the module folder and the progress window's resources.
 */
#include "app/shell/program/ProgramSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/SettingsWrites.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"

namespace orvane {

using namespace ::shell;
namespace {

class ProgramSettingsTest : public shell_test::DataFolderTest {
protected:
    // The configuration number is a global that picks the settings file. Resetting it here keeps a
    // test that stops early from sending later tests to syscfg_3.INI.
    void TearDown() override { g_ConfigNumber = 0; }
};

TEST_F(ProgramSettingsTest, MissingKeyIsReadAsItsDefaultAndLeftInTheFile) {
    EXPECT_EQ(orvane::ReadProfileString("ApplicationSetting", "MainFaceType", "0"), "0");
    // Reads past ReadProfileString on purpose: a second call to that would return "0" whether or
    // not the first had stored it.
    EXPECT_EQ(win::GetPrivateProfileString("ApplicationSetting", "MainFaceType", "<missing>", SettingsFile()), "0");
}

TEST_F(ProgramSettingsTest, ConfigurationThreeUsesItsOwnFile) {
    orvane::WriteProfileString("ApplicationSetting", "Other", "1");
    // Taken after a write, so there is real content to compare once the other configuration has
    // been used.
    const std::string plainBefore = shell_test::ReadFileText(SettingsFile());

    g_ConfigNumber = 3;
    EXPECT_EQ(orvane::ReadProfileString("ApplicationSetting", "MainFaceType", "0"), "0");
    orvane::WriteProfileDouble("ApplicationSetting", "Scale", 1.5);
    const auto configFile = DataFolder() / "syscfg_3.INI";
    EXPECT_EQ(win::GetPrivateProfileString("ApplicationSetting", "MainFaceType", "<missing>", configFile), "0");
    // A double is stored with six decimals, so 1.5 becomes "1.500000".
    EXPECT_EQ(win::GetPrivateProfileString("ApplicationSetting", "Scale", "<missing>", configFile), "1.500000");
    // Neither the stored default nor the written double may have touched the plain file, not even
    // by a byte.
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), plainBefore);

    g_ConfigNumber = 0;
    orvane::WriteProfileInt("ApplicationSetting", "Back", 1);
    EXPECT_EQ(win::GetPrivateProfileString("ApplicationSetting", "Back", "<missing>", SettingsFile()), "1");
}

// A data folder without settings starts from the defaults beside the program; settings it has
// are never replaced, and without defaults nothing is made.
TEST_F(ProgramSettingsTest, AFreshDataFolderTakesTheProgramsDefaultSettings) {
    testing_support::TempFolder program;
    // With no defaults file in the program folder the result is false, and no empty settings file
    // is left behind.
    EXPECT_FALSE(orvane::SeedSettingsFromDefaults(program.path()));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    const std::string defaults = "[Technics]\r\nCreateTechnicsCodeNumber=5\r\n";
    shell_test::WriteFileText(program / orvane::kDefaultSettingsFileName, defaults);
    EXPECT_TRUE(orvane::SeedSettingsFromDefaults(program.path()));
    // Into a folder without settings the defaults go byte for byte, line ends included.
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), defaults);
    EXPECT_EQ(orvane::ReadProfileString("Technics", "CreateTechnicsCodeNumber", "1"), "5");

    orvane::WriteProfileString("Technics", "CreateTechnicsCodeNumber", "2");
    const std::string changed = shell_test::ReadFileText(SettingsFile());
    // True again although nothing is copied: the result says that settings are in place, not that
    // this call made them. The value 2 differs from the default 5, so a repeated copy would show.
    EXPECT_TRUE(orvane::SeedSettingsFromDefaults(program.path()));
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), changed);
}

// A settings file that another writer began (a library's registration writes the one key it reads)
// gets every key of the defaults it lacks at the first start; its own keys and values stay, and a
// second start changes nothing.
TEST_F(ProgramSettingsTest, ASettingsFileThatLacksTheShippedKeysGetsThemKeyByKey) {
    testing_support::TempFolder program;
    shell_test::WriteFileText(
        program / orvane::kDefaultSettingsFileName,
        "; shipped\r\n[ResourceManager]\r\nCreateDefaultLanguageFile=0\r\n\r\n"
        "[Technics]\r\nCreateTechnicsCodeNumber=5\r\nCreateTechnicsCodeName=TECHNICS_ORVANE\r\n\r\n"
        "[MotionCard]\r\nVariant=HV\r\n");
    shell_test::WriteFileText(SettingsFile(),
                              "[ResourceManager]\r\nCreateDefaultLanguageFile=1\r\n\r\n"
                              "[Technics]\r\nCreateTechnicsCodeNumber=2\r\n\r\n[Own]\r\nKey=kept\r\n");

    EXPECT_TRUE(orvane::SeedSettingsFromDefaults(program.path()));

    struct Expected {
        const char* section;
        const char* key;
        const char* value;
    };
    // The first two keys exist on both sides with different values, and the file's own win.
    // CreateTechnicsCodeName has to be added inside a section that already exists, MotionCard is a
    // section the file lacks entirely, and Own is unknown to the defaults.
    for (const Expected& e : {Expected{"ResourceManager", "CreateDefaultLanguageFile", "1"},
                              Expected{"Technics", "CreateTechnicsCodeNumber", "2"},
                              Expected{"Technics", "CreateTechnicsCodeName", "TECHNICS_ORVANE"},
                              Expected{"MotionCard", "Variant", "HV"}, Expected{"Own", "Key", "kept"}})
        EXPECT_EQ(win::GetPrivateProfileString(e.section, e.key, "<missing>", SettingsFile()), e.value)
            << e.section << "/" << e.key;
    // Snapshot after the merge. A second seeding finds no key missing, so the text must stay
    // identical, without repeated sections or keys.
    const std::string seeded = shell_test::ReadFileText(SettingsFile());
    EXPECT_TRUE(orvane::SeedSettingsFromDefaults(program.path()));
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), seeded);
}

// The defaults take the settings file's place whole or not at all. A disk that refuses them (too
// small, or a size limit of the process in its stead) leaves no settings file, or the empty one
// that was there, never a short one: the operator is told, with the file and the disk's reason,
// and the next start with room on the disk takes the defaults. An empty settings file, as a copy
// cut short left it, holds no setting and takes the defaults too.
TEST_F(ProgramSettingsTest, TheDefaultsArePutInPlaceWholeOrNotAtAll) {
    enum class Disk { Roomy, Small, SizeLimit };
    struct Case {
        const char* name;
        Disk disk;
        bool emptyFileThere;
        int error;  // the disk's reason, told to the operator
    };
    const Case cases[] = {
        {"an empty settings file", Disk::Roomy, true, 0},
        {"a small disk", Disk::Small, false, ENOSPC},
        {"a size limit", Disk::SizeLimit, false, EFBIG},
        {"an empty settings file and a size limit", Disk::SizeLimit, true, EFBIG},
    };
    constexpr std::size_t kRoom = 16 * 1024;
    testing_support::TempFolder program;
    // Grown past 4 × 16 KiB = 65536 bytes, so the defaults cannot fit in the 16 KiB that the small
    // disk or the size limit allows.
    std::string defaults = "[Technics]\r\nCreateTechnicsCodeNumber=5\r\n\r\n[Filler]\r\n";
    while (defaults.size() < 4 * kRoom) defaults += "Key" + std::to_string(defaults.size()) + "=0123456789\r\n";
    shell_test::WriteFileText(program / orvane::kDefaultSettingsFileName, defaults);
    ui::ModalScript::Instance().Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pending report outlives a single seeding, so it is dropped here; otherwise one
        // case's failure could alter the number of prompts counted in the next.
        orvane::ForgetSettingsWriteReport();
        testing_support::TempFolder root;
        const auto data = root / "data";
        std::filesystem::create_directories(data);
        // Declared after root and so destroyed before it: the disk mounted inside the folder has
        // to go before the folder is removed.
        testing_support::FullDisk full;
        if (c.disk == Disk::Small) {
            // Mount returns an empty string on success and otherwise the reason. Where the system
            // does not allow mounting, the case is left out with a note instead of failing.
            if (const std::string why = full.Mount(data, kRoom); !why.empty()) {
                std::cout << c.name << " left out: " << why << "\n";
                continue;
            }
        }
        // Set inside the loop, so each case has its own data folder, and the program's settings
        // path leads to the disk under test.
        shell_test::ScopedEnvironment dataFolder("ORVANE_DATA_DIR", data.string());
        const auto settings = data / "syscfg.INI";
        if (c.emptyFileThere) shell_test::WriteFileText(settings, "");
        if (c.disk == Disk::SizeLimit) {
            ASSERT_TRUE(full.Limit(kRoom));
        }
        const bool seeded = orvane::SeedSettingsFromDefaults(program.path());
        // The size limit holds for the whole process, so it is lifted before the test does
        // anything else that might write.
        full.Lift();
        std::vector<std::string> names;
        // Lists everything in the folder, so a temporary file left by a broken-off copy is noticed
        // as well as a short settings file.
        for (const auto& entry : std::filesystem::directory_iterator(data)) names.push_back(entry.path().filename());
        // Prompts pile up over the cases, so only the growth is compared. The count is taken after
        // the seeding, which means the message must come from ShowSettingsWriteFailure and not
        // from the seeding itself.
        const auto askedBefore = ui::ModalScript::Instance().Asked().size();
        orvane::ShowSettingsWriteFailure();
        const auto& asked = ui::ModalScript::Instance().Asked();
        if (c.error == 0) {
            EXPECT_TRUE(seeded);
            EXPECT_EQ(shell_test::ReadFileText(settings), defaults);
            EXPECT_EQ(asked.size(), askedBefore) << "nothing to tell";
            continue;
        }
        EXPECT_FALSE(seeded);
        // The expected list has one name if an empty file was there beforehand and none otherwise.
        EXPECT_EQ(names, std::vector<std::string>(c.emptyFileThere ? 1 : 0, "syscfg.INI")) << "nothing short is left";
        if (c.emptyFileThere) {
            EXPECT_EQ(shell_test::ReadFileText(settings), "");
        }
        ASSERT_EQ(asked.size(), askedBefore + 1);
        EXPECT_TRUE(asked.back().text.contains(QString::fromStdString(settings.string())))
            << asked.back().text.toStdString();
        EXPECT_TRUE(asked.back().text.contains(QString::fromUtf8(std::strerror(c.error))))
            << asked.back().text.toStdString();
        if (c.disk == Disk::SizeLimit) {
            // The same call succeeds once the limit is gone, both with no settings file and with
            // the empty one, so the failure left nothing that blocks a later start.
            EXPECT_TRUE(orvane::SeedSettingsFromDefaults(program.path())) << "the next start, with room";
            EXPECT_EQ(shell_test::ReadFileText(settings), defaults);
        }
    }
    // The report and the prompt script are shared by the whole process; both are put back so that
    // later tests start without them.
    orvane::ForgetSettingsWriteReport();
    ui::ModalScript::Instance().Stop();
}

// The defaults the build places beside the program configure the five process types.
TEST_F(ProgramSettingsTest, TheShippedDefaultsConfigureTheFiveProcessTypes) {
    const auto shipped = win::ProgramFolder() / orvane::kDefaultSettingsFileName;
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
    EXPECT_EQ(win::GetPrivateProfileString("Technics", "CreateTechnicsCodeNumber", "", shipped), "5");
    // The order counts: entry n must be the name in section CreateTechnicsCode_n, from 0 to 4,
    // matching the count of 5 read above.
    const char* identifiers[] = {"TECHNICS_ORVANE", "TECHNICS_LASERENGRAVE", "TECHNICS_LASERHITPOINT",
                                 "TECHNICS_LASERGRADEENGRAVE", "TECHNICS_PENCUT"};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(win::GetPrivateProfileString("CreateTechnicsCode_" + std::to_string(n), "CreateTechnicsCodeName", "",
                                               shipped),
                  identifiers[n]);
}

TEST_F(ProgramSettingsTest, ModuleFolderIsTheDataFolder) {
    // The folder comes with its closing slash, so a file name can be appended directly.
    EXPECT_EQ(orvane::GetModuleFolder(), DataFolder().string() + "/");
}

TEST(OrvaneResourcesTest, HoldsTheProgressWindowAndItsMessageInBothLanguages) {
    const ResourceCatalogue& resources = orvane::OrvaneResources();
    for (int language : {kEnglishLanguage, kChineseLanguage}) {
        SCOPED_TRACE(language);
        const DialogTemplate* dialog = resources.FindDialog(30729, language);
        ASSERT_NE(dialog, nullptr);
        // Makes sure the template belongs to the language asked for and is not the other
        // language's returned in its place.
        EXPECT_EQ(dialog->language, language);
        EXPECT_EQ(dialog->width, 242);
        EXPECT_EQ(dialog->height, 46);
        // Stops the test here if the count is wrong, because the next lines index both controls.
        ASSERT_EQ(dialog->controls.size(), 2u);
        EXPECT_EQ(dialog->controls[0].number, 561);
        EXPECT_EQ(dialog->controls[1].number, 1191);
        EXPECT_EQ(dialog->controls[1].kind, ControlKind::DefaultPushButton);
        ASSERT_NE(resources.FindString(128, language), nullptr);
    }
    EXPECT_EQ(resources.FindDialog(30729, kEnglishLanguage)->caption, "Processing Data");
    EXPECT_EQ(*resources.FindString(128, kEnglishLanguage), "Calculating data, please wait");
}

}  // namespace
}  // namespace orvane
