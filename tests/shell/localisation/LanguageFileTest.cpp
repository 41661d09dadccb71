/*
 * Checks that a translated text survives being written to the language file and read back, and
 * that an object without a path leaves the disk alone.
 */
#include "shell/localisation/LanguageFile.h"

#include <gtest/gtest.h>

#include "tests/app/shell/support/ShellTestSupport.h"

namespace shell {
namespace {

class LanguageFileTest : public shell_test::DataFolderTest {};

TEST_F(LanguageFileTest, TextsComeBackAsTheyWereWritten) {
    // The fixture's LanguageFile(), which gives the path, hides the class of the same name here,
    // hence the shell:: in front of the type.
    const shell::LanguageFile file{LanguageFile()};
    const char* texts[] = {
        "plain",      "Two\nlines", "Windows\r\nline end",  "  padded  ",
        "\"quoted\"", "say \"hi\"", "<b>markup</b> & 100%", "中文文本",
        "",
    };
    for (const char* text : texts) {
        file.Write("Section", "Key", text);
        // Windows line ends are the one exception to an exact round trip: they come back as a bare
        // \n.
        const std::string expected = std::string(text) == "Windows\r\nline end" ? "Windows\nline end" : text;
        EXPECT_EQ(file.Read("Section", "Key"), expected) << text;
    }
    // The file holds one line per key, whatever the text.
    file.Write("Section", "Other", "a\nb\nc");
    const std::string stored = shell_test::ReadFileText(LanguageFile());
    EXPECT_NE(stored.find("Other=a\\nb\\nc\r\n"), std::string::npos) << stored;
}

TEST_F(LanguageFileTest, WithoutAPathNothingIsReadOrWritten) {
    const shell::LanguageFile none;
    none.Write("Section", "Key", "text");
    EXPECT_EQ(none.Read("Section", "Key"), "");
    EXPECT_TRUE(std::filesystem::is_empty(DataFolder()));
}

}  // namespace
}  // namespace shell
