#include "app/shell/program/ProgramSettings.h"

#include <gtest/gtest.h>

#include "app/shell/program/ProgramResources.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/support/TempFolder.h"

namespace orvane {

using namespace ::shell;
namespace {

class ProgramSettingsTest : public shell_test::DataFolderTest {
protected:
    void TearDown() override { g_ConfigNumber = 0; }
};

TEST_F(ProgramSettingsTest, MissingKeyIsReadAsItsDefaultAndLeftInTheFile) {
    EXPECT_EQ(orvane::ReadProfileString("ApplicationSetting", "MainFaceType", "0"), "0");
    EXPECT_EQ(win::GetPrivateProfileString("ApplicationSetting", "MainFaceType", "<missing>", SettingsFile()), "0");
}

TEST_F(ProgramSettingsTest, ConfigurationThreeUsesItsOwnFile) {
    orvane::WriteProfileString("ApplicationSetting", "Other", "1");
    const std::string plainBefore = shell_test::ReadFileText(SettingsFile());

    g_ConfigNumber = 3;
    EXPECT_EQ(orvane::ReadProfileString("ApplicationSetting", "MainFaceType", "0"), "0");
    orvane::WriteProfileDouble("ApplicationSetting", "Scale", 1.5);
    const auto configFile = DataFolder() / "syscfg_3.INI";
    EXPECT_EQ(win::GetPrivateProfileString("ApplicationSetting", "MainFaceType", "<missing>", configFile), "0");
    EXPECT_EQ(win::GetPrivateProfileString("ApplicationSetting", "Scale", "<missing>", configFile), "1.500000");
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), plainBefore);

    g_ConfigNumber = 0;
    orvane::WriteProfileInt("ApplicationSetting", "Back", 1);
    EXPECT_EQ(win::GetPrivateProfileString("ApplicationSetting", "Back", "<missing>", SettingsFile()), "1");
}

// A data folder without settings starts from the defaults beside the program; settings it has
// are never replaced, and without defaults nothing is made.
TEST_F(ProgramSettingsTest, AFreshDataFolderTakesTheProgramsDefaultSettings) {
    testing_support::TempFolder program;
    EXPECT_FALSE(orvane::SeedSettingsFromDefaults(program.path()));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    const std::string defaults = "[Technics]\r\nCreateTechnicsCodeNumber=5\r\n";
    shell_test::WriteFileText(program / orvane::kDefaultSettingsFileName, defaults);
    EXPECT_TRUE(orvane::SeedSettingsFromDefaults(program.path()));
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), defaults);
    EXPECT_EQ(orvane::ReadProfileString("Technics", "CreateTechnicsCodeNumber", "1"), "5");

    orvane::WriteProfileString("Technics", "CreateTechnicsCodeNumber", "2");
    const std::string changed = shell_test::ReadFileText(SettingsFile());
    EXPECT_TRUE(orvane::SeedSettingsFromDefaults(program.path()));
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), changed);
}

// The defaults the build places beside the program configure the five process types.
TEST_F(ProgramSettingsTest, TheShippedDefaultsConfigureTheFiveProcessTypes) {
    const auto shipped = win::ProgramFolder() / orvane::kDefaultSettingsFileName;
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
    EXPECT_EQ(win::GetPrivateProfileString("Technics", "CreateTechnicsCodeNumber", "", shipped), "5");
    const char* identifiers[] = {"TECHNICS_ORVANE", "TECHNICS_LASERENGRAVE", "TECHNICS_LASERHITPOINT",
                                 "TECHNICS_LASERGRADEENGRAVE", "TECHNICS_PENCUT"};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(win::GetPrivateProfileString("CreateTechnicsCode_" + std::to_string(n), "CreateTechnicsCodeName", "",
                                               shipped),
                  identifiers[n]);
}

TEST_F(ProgramSettingsTest, ModuleFolderIsTheDataFolder) {
    EXPECT_EQ(orvane::GetModuleFolder(), DataFolder().string() + "/");
}

TEST(OrvaneResourcesTest, HoldsTheProgressWindowAndItsMessageInBothLanguages) {
    const ResourceCatalogue& resources = orvane::OrvaneResources();
    for (int language : {kEnglishLanguage, kChineseLanguage}) {
        SCOPED_TRACE(language);
        const DialogTemplate* dialog = resources.FindDialog(30729, language);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->language, language);
        EXPECT_EQ(dialog->width, 242);
        EXPECT_EQ(dialog->height, 46);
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
