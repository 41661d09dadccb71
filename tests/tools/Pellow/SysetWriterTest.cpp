// The controller system file: byte for byte against a file worked out independently from the
// setting table, and the lines that depend on single parameters.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tools/Pellow/CSysetWriter.h"

namespace {

using pellow::SysParams;

// Writes the system file with CSysetWriter, Create first and then Finish, and hands back its
// bytes. One test compares those bytes with a file made by a separate script; the others use
// LineOf to pick single lines by tag. An unreadable file comes back as an empty string.
std::string WrittenFile(const SysParams& params, const testing_support::TempFolder& folder) {
    pellow::CSysetWriter writer;
    EXPECT_TRUE(writer.Create(folder / "Syset.txt"));
    EXPECT_TRUE(writer.Finish(params));
    return testing_support::ReadBytes(folder / "Syset.txt").value_or("");
}

// The line of `tag` (the n-th of that tag), without its line end.
std::string LineOf(const std::string& text, const std::string& tag, int nth = 0) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getline splits at the line feed only, so the carriage return is still there and is taken
        // off before the line is compared.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The comma keeps a short tag from matching a longer one. The countdown runs only when the
        // tag matched, so nth = 2 gives the third line of that tag.
        if (line.rfind(tag + ",", 0) == 0 && nth-- == 0) return line;
    }
    return {};
}

TEST(SysetFile, DefaultsMatchTheIndependentFile) {
    testing_support::TempFolder folder;
    const std::string written = WrittenFile(SysParams(), folder);
    ASSERT_TRUE(testing_support::RunCommand("/usr/bin/python3 " + std::string(PELLOW_SYSET_GOLDEN) + " " +
                                            testing_support::Quoted(folder / "golden.txt")));
    // The fallback "-" differs from the empty string of WrittenFile, so two unreadable files do
    // not count as equal.
    EXPECT_EQ(written, testing_support::ReadBytes(folder / "golden.txt").value_or("-"));
    EXPECT_EQ(LineOf(written, "SET007"), "SET007,25000");
    EXPECT_EQ(LineOf(written, "SET008"), "SET008,16667");
    EXPECT_EQ(LineOf(written, "SET010"), "SET010,7500");
    EXPECT_EQ(LineOf(written, "SET011"), "SET011,-7500");
    EXPECT_EQ(LineOf(written, "SUB601", 0), "SUB601,1,833,16667,5000,116668,2500050,833");
    // nth counts from 0 while the line's first value counts from 1, so index 2 is the line
    // numbered 3.
    EXPECT_EQ(LineOf(written, "SUB601", 2), "SUB601,3,1500,15000,6000,150000,3000000,900");
    // Eight bytes are the line end plus the six characters of SYS001, so the file must stop
    // without a final line end.
    EXPECT_EQ(written.substr(written.size() - 8), "\r\nSYS001");
}

TEST(SysetFile, LinesFollowTheirParameters) {
    struct Case {
        const char* key;
        double value;
        const char* tag;
        int nth;
        const char* line;
    };
    // 15001 is odd, so its half, 7500.5, must lose the fraction toward zero: 7500 and -7500, where
    // rounding down would give -7501. A negative range swaps the two signs. XOrgDir changes two
    // values of SUB602, the ninth and the last but one, which is 0 or 25000.
    const Case cases[] = {
        {"ZAxisRange", 15001.0 / 300.0, "SET010", 0, "SET010,7500"},
        {"ZAxisRange", 15001.0 / 300.0, "SET011", 0, "SET011,-7500"},
        {"ZAxisRange", -15001.0 / 300.0, "SET010", 0, "SET010,-7500"},
        {"ZAxisRange", -15001.0 / 300.0, "SET011", 0, "SET011,7500"},
        {"LaserOutPos", 2, "SET019", 0, "SET019,0,0,0"},
        {"PowerMode", 2, "SET001", 0, "SET001,4"},
        {"XOrgDir", 0, "SUB602", 0,
         "SUB602,833,5000,116668,2500050,833,5000,116668,2500050,0,1,833,25000,116668,2500050,833,833,0,16667"},
        {"XOrgDir", 1, "SUB602", 0,
         "SUB602,833,5000,116668,2500050,833,5000,116668,2500050,1,1,833,25000,116668,2500050,833,833,25000,16667"},
    };
    // All rows write to the same name, so Create must replace the earlier file; with appended text
    // LineOf would find an old line first.
    testing_support::TempFolder folder;
    for (const Case& c : cases) {
        SysParams params;
        params.Set(c.key, c.value);
        EXPECT_EQ(LineOf(WrittenFile(params, folder), c.tag, c.nth), c.line) << c.key << " " << c.value;
    }
}

TEST(SysetFile, UnwritableFolderIsRefused) {
    pellow::CSysetWriter writer;
    EXPECT_FALSE(writer.Create("/nonexistent-folder/Syset.txt"));
}

}  // namespace
