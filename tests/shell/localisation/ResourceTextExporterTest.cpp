/*
 * Exports the dialogs, menus and strings embedded in a module file to an INI file, then reads
 * single keys back to check them. The module is the running test program itself, found through
 * Linux's /proc, so the expected texts are the test resources linked into it. ExportModule's
 * result tells whether the module could be read, not whether anything was written.
 */
#include "shell/localisation/ResourceTextExporter.h"

#include <gtest/gtest.h>

#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/shell/localisation/TestResources.h"

namespace shell {
namespace {

class ResourceTextExporterTest : public shell_test::DataFolderTest {
protected:
    std::filesystem::path Target() const { return DataFolder() / "export.ini"; }
    static std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

    // The default "<missing>" sets an absent key apart from one stored with an empty value.
    std::string Stored(const char* section, const char* key) const {
        return win::GetPrivateProfileString(section, key, "<missing>", Target());
    }
};

TEST_F(ResourceTextExporterTest, WritesDialogsMenusAndStringsOfTheModuleFile) {
    ResourceTextExporter exporter;
    ASSERT_EQ(exporter.ExportModule("Mod", ThisProgram(), Target(), true), 1);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Numbered controls and menu commands are keyed by their number. Popups have no number and are
    // keyed by position instead, so "1_0_2" lies inside "1_0". A command's shortcut follows its
    // text after a percent sign.
    const Case cases[] = {
        {"Mod_Dialog_500", "title", "Test Dialog"},
        {"Mod_Dialog_500", "501", "Static"},
        {"Mod_Dialog_500", "502", "&Apply"},
        {"Mod_Dialog_500", "1", "OK"},
        {"Mod_Dialog_500", "503", "<missing>"},  // empty text
        {"Mod_Dialog_500", "-1", "<missing>"},   // unnumbered label
        {"Mod_menu_248", "1_0", "&File"},
        {"Mod_menu_248", "6001", "&New%Ctrl+N"},
        {"Mod_menu_248", "1_0_2", "&Recent"},
        {"Mod_menu_248", "6010", "First file"},
        {"Mod_menu_248", "1_1", "&Help"},
        {"Mod_ResourceString", "99", "Below the range"},
        {"Mod_ResourceString", "100", "First"},
        {"Mod_ResourceString", "61466", "Beyond the range"},
        {"Mod_ResourceString", "200", "Two\\nlines"},  // the line break kept, in its stored form
    };
    for (const Case& c : cases) EXPECT_EQ(Stored(c.section, c.key), c.expected) << c.section << " " << c.key;
}

TEST_F(ResourceTextExporterTest, OtherLanguagesAreWrittenAfterEnglishUnlessEnglishOnly) {
    ResourceTextExporter exporter;
    // With false as the last argument, the Chinese texts land on the same keys after the English
    // ones and replace them. Where there is no Chinese text the English one remains, as with
    // string 61465, control 505 and command 6100.
    ASSERT_EQ(exporter.ExportModule("Mod", ThisProgram(), Target(), false), 1);
    EXPECT_EQ(Stored("Mod_ResourceString", "100"), "第一");
    EXPECT_EQ(Stored("Mod_ResourceString", "61465"), "Last");
    EXPECT_EQ(Stored("Mod_Dialog_500", "title"), "测试对话框");
    EXPECT_EQ(Stored("Mod_Dialog_500", "505"), "Check");
    EXPECT_EQ(Stored("Mod_menu_248", "6001"), "新建(&N)%Ctrl+N");
    EXPECT_EQ(Stored("Mod_menu_248", "6100"), "&About");
}

TEST_F(ResourceTextExporterTest, FileThatIsNoModuleWritesNothing) {
    shell_test::WriteFileText(DataFolder() / "notes.txt", "not a module");
    ResourceTextExporter exporter;
    // Both a file of the wrong kind and a file that does not exist give 0, and neither may leave
    // an empty target behind.
    EXPECT_EQ(exporter.ExportModule("Mod", DataFolder() / "notes.txt", Target(), true), 0);
    EXPECT_EQ(exporter.ExportModule("Mod", DataFolder() / "missing.so", Target(), true), 0);
    EXPECT_FALSE(std::filesystem::exists(Target()));

    // A module without texts is read, and writes nothing.
    EXPECT_EQ(exporter.ExportModule("Mod", win::ProgramFolder() / "libplatform_win.so", Target(), true), 1);
    // The result was 1 this time, so a caller cannot conclude from it that the target exists.
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

}  // namespace
}  // namespace shell
