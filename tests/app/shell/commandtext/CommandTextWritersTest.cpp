/*
 * Checks, byte for byte, the text that the command line writers put into a program file. The cases
 * with expected text go through one helper, which writes a header, runs the writer on the same
 * open file, closes it and reads the whole file back. Because the whole content is compared, a
 * missing or extra line break fails as surely as a wrong value. The last test needs no content and
 * looks only at how a failed write is reported.
 */
#include "app/shell/commandtext/CommandTextWriters.h"

#include <gtest/gtest.h>

#include <functional>
#include <system_error>

#include "tests/app/shell/support/ShellTestSupport.h"

namespace orvane {

using namespace ::shell;
namespace {

class CommandTextWritersTest : public shell_test::DataFolderTest {
protected:
    // What the writer leaves in a file that already holds a header line.
    std::string Written(const std::function<void(TextFile&)>& write) {
        const auto path = DataFolder() / "program.txt";
        // Each case reuses this path, so opening has to drop the old content: the short ",1,2"
        // case runs after much longer lines and would show their remains.
        TextFile file(path, TextFile::Mode::Write);
        file.WriteString("HEADER");
        write(file);
        // Closed before the read, so that the comparison sees the finished file.
        file.Close();
        return shell_test::ReadFileText(path);
    }
};

TEST_F(CommandTextWritersTest, EveryLineShape) {
    struct Case {
        const char* name;
        std::function<void(TextFile&)> write;
        const char* expected;
    };
    // Text goes out without quotes or escapes, so "a,b c" keeps its comma and looks like two
    // fields. Reals get six decimals (1e6 gives 1000000.000000), and an empty word still leaves
    // its comma in front.
    const Case cases[] = {
        {"word only", [](TextFile& f) { orvane::WriteCommandLine(f, "END"); }, "HEADER\r\nEND"},
        {"text", [](TextFile& f) { orvane::WriteCommandLineStr(f, "FILE", "a,b c"); }, "HEADER\r\nFILE,a,b c"},
        {"1", [](TextFile& f) { orvane::WriteCommandLine1(f, "W", -1); }, "HEADER\r\nW,-1"},
        {"2", [](TextFile& f) { orvane::WriteCommandLine2(f, "W", -5, 12); }, "HEADER\r\nW,-5,12"},
        {"3", [](TextFile& f) { orvane::WriteCommandLine3(f, "W", 1, 2, 3); }, "HEADER\r\nW,1,2,3"},
        {"4", [](TextFile& f) { orvane::WriteCommandLine4(f, "W", 1, 2, 3, 4); }, "HEADER\r\nW,1,2,3,4"},
        {"5", [](TextFile& f) { orvane::WriteCommandLine5(f, "W", 1, 2, 3, 4, 5); }, "HEADER\r\nW,1,2,3,4,5"},
        {"6", [](TextFile& f) { orvane::WriteCommandLine6(f, "W", 1, 2, 3, 4, 5, -6); }, "HEADER\r\nW,1,2,3,4,5,-6"},
        {"9",
         [](TextFile& f) {
             orvane::WriteCommandLine9(f, "W", {1, 2, 3, 4, 5, 6, 7, 8, 9});
         },
         "HEADER\r\nW,1,2,3,4,5,6,7,8,9"},
        {"15",
         [](TextFile& f) {
             // The smallest 32-bit int is written as a subtraction because 2147483648 alone does
             // not fit an int.
             orvane::WriteCommandLine15(f, "W", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -2147483647 - 1});
         },
         "HEADER\r\nW,1,2,3,4,5,6,7,8,9,10,11,12,13,14,-2147483648"},
        {"int real", [](TextFile& f) { orvane::WriteCommandLineIntReal3(f, "P", 1, 0.5, -2, -1.25, 3, 1e6); },
         "HEADER\r\nP,1,0.500000,-2,-1.250000,3,1000000.000000"},
        {"int text", [](TextFile& f) { orvane::WriteCommandLineIntStr(f, "T", 7, "x,y"); }, "HEADER\r\nT,7,x,y"},
        {"empty word", [](TextFile& f) { orvane::WriteCommandLine2(f, "", 1, 2); }, "HEADER\r\n,1,2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

// The line break comes in front of each command, so B brings the one that ends A's line and
// nothing follows B.
TEST_F(CommandTextWritersTest, LinesFollowOneAnother) {
    EXPECT_EQ(Written([](TextFile& f) {
                  orvane::WriteCommandLine1(f, "A", 1);
                  orvane::WriteCommandLine(f, "B");
              }),
              "HEADER\r\nA,1\r\nB");
}

TEST_F(CommandTextWritersTest, WriteFailureIsThrown) {
    // This Linux device opens normally but refuses written data as if the disk were full.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TextFile file("/dev/full", TextFile::Mode::Write);
    // A buffer may hide the failure for a while, so the loop produces about 158 KB and the close
    // is inside the check too: the error may come from either.
    EXPECT_THROW(
        {
            for (int i = 0; i < 10000; ++i) orvane::WriteCommandLine2(file, "MOVE", i, i);
            file.Close();
        },
        std::system_error);
}

}  // namespace
}  // namespace orvane
