/*
 * Checks the free functions that read and write single INI values, looking at the raw file or
 * section as well as at the returned value. Reading can also write: when the text obtained is
 * empty, the default is stored under the key. Quoting exists because the profile reader strips
 * blanks and one pair of quotes from the ends of a value.
 */
#include "shell/settings/IniFile.h"

#include <gtest/gtest.h>

#include "platform/win/Profile.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace shell {
namespace {

class IniFileTest : public shell_test::DataFolderTest {
protected:
    std::filesystem::path File() const { return DataFolder() / "work.INI"; }
};

TEST_F(IniFileTest, ReadIniStringWritesTheDefaultOnlyWhenTheReadGivesNothing) {
    struct Case {
        const char* name;
        const char* fileText;  // null: no file
        const char* defaultValue;
        const char* expected;
        const char* storedAfter;  // null: the key stays missing
    };
    // A missing key with a default returns that default and stores nothing, because the text
    // obtained was not empty. An empty value is returned as empty although "abc" is stored, so the
    // default only shows at the next read.
    const Case cases[] = {
        {"missing key, default", nullptr, "abc", "abc", nullptr},
        {"missing key, empty default", "[S]\r\n", "", "", ""},
        {"empty value", "[S]\r\nK=\r\n", "abc", "", "abc"},
        {"value", "[S]\r\nK=xyz\r\n", "abc", "xyz", "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(File());
        if (c.fileText) shell_test::WriteFileText(File(), c.fileText);
        EXPECT_EQ(ReadIniString(File(), "S", "K", c.defaultValue), c.expected);
        // The whole section is read because a single lookup could not tell a missing key from an
        // empty one.
        const auto keys = win::GetPrivateProfileSection("S", File());
        if (c.storedAfter) {
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].second, c.storedAfter);
        } else {
            EXPECT_TRUE(keys.empty());
        }
    }
    // A missing key with a default leaves a missing file missing.
    std::filesystem::remove(File());
    ReadIniString(File(), "S", "K", "abc");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(IniFileTest, NumbersAreWrittenInTheirFormats) {
    WriteIniShort(File(), "S", "Short", 12);
    WriteIniInt(File(), "S", "Int", -7);
    WriteIniLong(File(), "S", "Long", 100000);
    WriteIniDouble(File(), "S", "Double", 1.5);
    // Five decimals, rounded and not cut: 2.123456 becomes 2.12346.
    WriteIniDouble(File(), "S", "Rounded", 2.123456);
    const std::string text = shell_test::ReadFileText(File());
    for (const char* line :
         {"Short=12\r\n", "Int=-7\r\n", "Long=100000\r\n", "Double=1.50000\r\n", "Rounded=2.12346\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
}

// Texts whose ends the reader would strip come back whole; plain texts are written as they are.
TEST_F(IniFileTest, QuotedValuesReadBackAsTheyWere) {
    struct Case {
        const char* text;
        const char* stored;
    };
    // Quotes are added when the text begins or ends with a blank or tab, or is enclosed in a
    // matching pair that the reader would take off. A lone opening quote or quotes in the middle
    // are left as they are.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {" lead", "\" lead\""},
        {"trail\t", "\"trail\t\""},
        {"\"both\"", "\"\"both\"\""},
        {"'single'", "\"'single'\""},
        {"''", "\"''\""},
        {"\"open", "\"open"},
        {"mid \"q\" dle", "mid \"q\" dle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuotedIniValue(c.text), c.stored);
        win::WritePrivateProfileString("S", "K", QuotedIniValue(c.text), File());
        // The round trip is the real requirement: the reader must remove exactly the pair that was
        // added.
        EXPECT_EQ(win::GetPrivateProfileString("S", "K", "", File()), c.text);
    }
}

}  // namespace
}  // namespace shell
