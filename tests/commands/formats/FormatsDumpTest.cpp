// The headless dump program, run as a separate process on files written here.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs the dump program on small files written to a temporary folder and compares its standard
// output byte for byte. The table-driven test covers files that are read and one that is refused,
// where the exit status alone is checked. The separate test at the end looks at what a refusal
// prints.
struct DumpCase {
    const char* what;
    const char* text;
    const char* output;  // nothing: the program refuses the file
};

class FormatsDump : public testing::TestWithParam<DumpCase> {};

TEST_P(FormatsDump, PrintsEachItemThenTheSummary) {
    const auto& c = GetParam();
    const testing_support::TempFolder folder;
    testing_support::WriteBytes(folder / "x.a", c.text);
    const auto output =
        testing_support::RunCommand(std::string(FORMATS_DUMP) + " " + testing_support::Quoted(folder / "x.a"));
    // The program exits 1 on a refusal, and RunCommand then gives no output to compare.
    if (!c.output) {
        EXPECT_FALSE(output);
        return;
    }
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, c.output);
}

// Each name becomes part of a test name, so it may hold only letters and digits. The length is the
// file's byte count: 8 + 9 + 10 + 8 = 35 for the first case. In the second, 0.0000004 prints as 0
// because numbers are rounded to six decimals.
INSTANTIATE_TEST_SUITE_P(FormatsDump, FormatsDump,
                         testing::Values(DumpCase{"TwoContours", "a  0  0\nd  10  0\nd  10  10\nc  5  5\n",
                                                  "item kind 1 colour 0 bounds 0 10 0 10 vertices 0,0 10,0 10,10\n"
                                                  "item kind 1 colour 0 bounds 5 5 5 5 vertices 5,5\n"
                                                  "summary items 2 colours 0 bounds 0 10 0 10 length 35\n"},
                                         DumpCase{
                                             "SmallNumbers", "a  1.5E-003  -2.25\nd  0.0000004  3\n",
                                             "item kind 1 colour 0 bounds 0 0.0015 -2.25 3 vertices 0.0015,-2.25 0,3\n"
                                             "summary items 1 colours 0 bounds 0 0.0015 -2.25 3 length 35\n"},
                                         DumpCase{"DamagedRecord", "a  0  0\nd  abc  5\n", nullptr}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(FormatsDumpRefusal, TheMessageIsPrintedAndNoItem) {
    const testing_support::TempFolder folder;
    testing_support::WriteBytes(folder / "x.a", "a  0  0\nd  abc  5\n");
    // The trailing "; true" makes the shell succeed, so the output survives the program's exit
    // status of 1.
    const auto output = testing_support::RunCommand(std::string(FORMATS_DUMP) + " " +
                                                    testing_support::Quoted(folder / "x.a") + "; true");
    ASSERT_TRUE(output);
    EXPECT_NE(output->find("message: Invalid file type ! (line 2)\n"), std::string::npos) << *output;
    // The space matters: a failed read still prints "summary items 0", which "item " does not
    // match.
    EXPECT_EQ(output->find("item "), std::string::npos) << *output;
    EXPECT_NE(output->find("refused"), std::string::npos) << *output;
}

}  // namespace
