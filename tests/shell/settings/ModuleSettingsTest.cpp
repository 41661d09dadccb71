/*
 * Checks the settings object that picks its INI file from a folder function and an optional
 * configuration number, then reads and writes values there. Reading a missing or empty key returns
 * the default and also tries to store it, so a read normally leaves the file complete. The tests
 * compare what the object returns with what the file holds, read directly through the profile
 * functions.
 */
#include "shell/settings/ModuleSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace shell {
namespace {

class ModuleSettingsTest : public shell_test::DataFolderTest {
protected:
    std::string Stored(const std::filesystem::path& file, const char* key) const {
        return win::GetPrivateProfileString("Section", key, "<missing>", file);
    }

    // settings_ keeps the address of this number, so a test changes the file in use just by
    // assigning to it.
    int16_t configNumber_ = 0;
    ModuleSettings settings_{&win::DataFolder, &configNumber_};
};

TEST_F(ModuleSettingsTest, MissingOrEmptyKeyIsWrittenBackWithTheDefault) {
    struct Case {
        const char* fileText;
        const char* expected;
    };
    // Unlike ReadIniString, an empty value counts as missing here: the default is both returned
    // and stored.
    const Case cases[] = {
        {"", "5"},                          // no file at all
        {"[Other]\r\nKey=1\r\n", "5"},      // section missing
        {"[Section]\r\nOther=1\r\n", "5"},  // key missing
        {"[Section]\r\nKey=\r\n", "5"},     // key present but empty
        {"[Section]\r\nKey=7\r\n", "7"},    // a value is returned as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileText);
        // Each case starts without a file, since the previous read has written one.
        std::filesystem::remove(SettingsFile());
        if (*c.fileText) shell_test::WriteFileText(SettingsFile(), c.fileText);
        EXPECT_EQ(settings_.ReadProfileString("Section", "Key", "5"), c.expected);
        EXPECT_EQ(Stored(SettingsFile(), "Key"), c.expected);
    }
}

// One read of several keys gives what reading them one by one gives, and leaves the same file.
TEST_F(ModuleSettingsTest, SeveralKeysReadAsOneByOne) {
    const char* const fileText = "[Section]\r\nKey=7\r\nEmpty=\r\n[Other]\r\nQuoted=' q '\r\n";
    // Covers a stored value, an empty one, a missing key, a quoted value, and a missing section
    // whose default is itself empty.
    const IniRead reads[] = {{"Section", "Key", "5"},
                             {"Section", "Empty", "6"},
                             {"Section", "Missing", "8"},
                             {"Other", "Quoted", "x"},
                             {"New", "Blank", ""}};
    shell_test::WriteFileText(SettingsFile(), fileText);
    std::vector<std::string> oneByOne;
    for (const IniRead& read : reads)
        oneByOne.push_back(settings_.ReadProfileString(read.section, read.key, read.defaultValue));
    const std::string fileAfter = shell_test::ReadFileText(SettingsFile());
    // The single reads have added defaults to the file, so the first text is put back to give the
    // combined read the same start.
    shell_test::WriteFileText(SettingsFile(), fileText);
    EXPECT_EQ(settings_.ReadProfileStrings(reads), oneByOne);
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), fileAfter);
    // The quotes around ' q ' are removed but the blanks inside them stay.
    EXPECT_EQ(oneByOne, (std::vector<std::string>{"7", "6", "8", " q ", ""}));
}

TEST_F(ModuleSettingsTest, ConfigurationNumberChoosesTheFileOnEveryCall) {
    struct Case {
        int16_t configNumber;
        const char* fileName;
    };
    // Any number but 0 in these cases, negative included, becomes a suffix of the file name; 0
    // stands for the plain file.
    const Case cases[] = {{3, "syscfg_3.INI"}, {-2, "syscfg_-2.INI"}, {0, "syscfg.INI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        configNumber_ = c.configNumber;
        EXPECT_EQ(settings_.SettingsFilePath(), DataFolder() / c.fileName);
        settings_.WriteProfileInt("Section", "Number", c.configNumber);
        EXPECT_EQ(Stored(DataFolder() / c.fileName, "Number"), std::to_string(c.configNumber));
    }
    // Each write went to its own file only.
    EXPECT_EQ(Stored(DataFolder() / "syscfg_3.INI", "Number"), "3");
    // Read after all three writes: had the number been fixed at construction, the values would
    // have ended up in one file.
    EXPECT_EQ(Stored(SettingsFile(), "Number"), "0");
}

TEST_F(ModuleSettingsTest, LibraryCopyAlwaysUsesThePlainSettingsFile) {
    // Made without a number to watch, so the 4 assigned next has no effect on its path.
    const ModuleSettings librarySettings(&win::DataFolder);
    configNumber_ = 4;
    EXPECT_EQ(librarySettings.SettingsFilePath(), SettingsFile());
    // The folder comes back with a closing slash, so a file name can be appended directly.
    EXPECT_EQ(librarySettings.GetModuleFolder(), DataFolder().string() + "/");
}

TEST_F(ModuleSettingsTest, NumbersAreWrittenInTheirFormats) {
    // -32768 and, further down, 2147483647 are the ends of the 16-bit and 32-bit ranges, where a
    // narrower conversion would show.
    settings_.WriteProfileShort("Section", "Short", -32768);
    settings_.WriteProfileInt("Section", "Int", -5);
    settings_.WriteProfileLong("Section", "Long", 2147483647);
    settings_.WriteProfileDouble("Section", "Double", 1.5);
    // Doubles get six decimals here, against five in WriteIniDouble. This value rounds to zero but
    // keeps its minus sign in the file.
    settings_.WriteProfileDouble("Section", "Small", -0.0000004);
    const std::string text = shell_test::ReadFileText(SettingsFile());
    EXPECT_NE(text.find("Short=-32768\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Int=-5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Long=2147483647\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Double=1.500000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Small=-0.000000\r\n"), std::string::npos) << text;
}

TEST_F(ModuleSettingsTest, LongValuesAreReadWhole) {
    // Long enough to show a short fixed-size read buffer, which would cut the value.
    const std::string longValue(500, 'x');
    settings_.WriteProfileString("Section", "Path", longValue);
    EXPECT_EQ(settings_.ReadProfileString("Section", "Path", "default"), longValue);
}

TEST_F(ModuleSettingsTest, UnwritableFileGivesTheDefaultOnEveryRead) {
    // A read-only file keeps its text; a folder in the file's place cannot be written even by
    // the superuser.
    if (::geteuid() != 0) {
        shell_test::WriteFileText(SettingsFile(), "[Section]\r\nOther=1\r\n");
        ::chmod(SettingsFile().c_str(), 0444);
        EXPECT_EQ(settings_.ReadProfileString("Section", "Key", "9"), "9");
        // The second read repeats the first because the default could not be stored; the failed
        // write must not change the answer.
        EXPECT_EQ(settings_.ReadProfileString("Section", "Key", "9"), "9");
        EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), "[Section]\r\nOther=1\r\n");
        // Removing a file needs write permission on its folder, not on the file itself. It has to
        // go before a folder can take its name.
        std::filesystem::remove(SettingsFile());
    }
    std::filesystem::create_directory(SettingsFile());
    EXPECT_EQ(settings_.ReadProfileString("Section", "Key", "9"), "9");
    EXPECT_EQ(settings_.ReadProfileString("Section", "Key", "9"), "9");
    // The failed writes must not have replaced the folder with a file.
    EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
}

}  // namespace
}  // namespace shell
