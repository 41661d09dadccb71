// The whole-file reader the drawing-file readers share and its text helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/model/tools/TextFileReader.h"
#include "tests/support/TempFolder.h"

namespace {

using ux::TextFileReader;
using Texts = std::vector<std::string>;

// The name is fixed, so a second call with the same folder replaces the earlier file. Binary mode
// matters here because the cases tell "\r", "\n" and "\r\n" apart.
std::filesystem::path WriteFile(const testing_support::TempFolder& folder, const std::string& contents) {
    const auto file = folder / "text.txt";
    std::ofstream(file, std::ios::binary) << contents;
    return file;
}

// One input and the pieces expected from it. The name becomes part of the test's name, so it has
// to be unique and made of characters gtest accepts there.
struct SplitCase {
    const char* name;
    std::string contents;
    bool bySemicolon;
    Texts expected;
};

// Found by gtest through the argument's type, so reports show the case name instead of the
// structure's contents.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class TextFileReaderSplitTest : public testing::TestWithParam<SplitCase> {};

// Every piece comes out, the last one too when no break or ";" ends it; then false with "".
TEST_P(TextFileReaderSplitTest, HandsOutEveryPieceAndThenStops) {
    const SplitCase& c = GetParam();
    testing_support::TempFolder folder;
    TextFileReader reader;
    ASSERT_TRUE(reader.Open(WriteFile(folder, c.contents)));
    Texts pieces;
    // Starts with text in it so that the check for "" after the loop shows that the reader emptied
    // the string.
    std::string text = "stale";
    while (reader.ReadRecord(text, c.bySemicolon)) pieces.push_back(text);
    EXPECT_EQ(pieces, c.expected);
    EXPECT_EQ(text, "");
    // Asking again after the end must keep giving false rather than start over.
    EXPECT_FALSE(reader.ReadRecord(text, c.bySemicolon));
}

// The two modes differ on empty pieces: blank lines vanish, while "A;;B;" keeps the empty record.
// Within a record each break character turns into a space, so "\r\n" leaves two of them and 200
// and 300 do not run together as 200300. Breaks after the last semicolon make no record.
INSTANTIATE_TEST_SUITE_P(
    Pieces, TextFileReaderSplitTest,
    testing::Values(SplitCase{"LinesOfEveryBreak", "a\r\nb\n\n\rc\rd", false, {"a", "b", "c", "d"}},
                    SplitCase{"LastLineWithoutBreak", "first\nlast", false, {"first", "last"}},
                    SplitCase{"OnlyBreaks", "\r\n\n\r", false, {}}, SplitCase{"EmptyFile", "", false, {}},
                    SplitCase{"LineOfSpacesIsALine", "  \nx", false, {"  ", "x"}},
                    SplitCase{"RecordsBySemicolon", "IN;SP1;PU0,0;", true, {"IN", "SP1", "PU0,0"}},
                    SplitCase{"LastRecordWithoutSemicolon", "IN;PD4000,0", true, {"IN", "PD4000,0"}},
                    SplitCase{"BreaksKeepNumbersApart", "PD100,200\r\n300,400;", true, {"PD100,200  300,400"}},
                    SplitCase{"TrailingBreaksAreNoRecord", "IN;\r\n", true, {"IN"}},
                    SplitCase{"EmptyRecordsBetweenSemicolons", "A;;B;", true, {"A", "", "B"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// With a buffer of four, the six bytes come out as 4, 2 and then 0. A reader that has not opened a
// file gives 0 as well.
TEST(TextFileReaderTest, ReadCopiesFromTheCursorUpToTheEnd) {
    testing_support::TempFolder folder;
    TextFileReader reader;
    std::vector<std::uint8_t> bytes(4, 0);
    EXPECT_EQ(reader.Read(bytes), 0u);
    ASSERT_TRUE(reader.Open(WriteFile(folder, "abcdef")));
    EXPECT_EQ(reader.Size(), 6u);
    EXPECT_EQ(reader.Read(bytes), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcd");
    EXPECT_EQ(reader.Read(bytes), 2u);
    // Only the two bytes just read are compared; what the rest of the buffer holds after a short
    // read is left open.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "ef");
    EXPECT_EQ(reader.Read(bytes), 0u);
}

// A failed Open must not leave the previous file readable, so the reader first holds a line that
// would show up if it did. A folder is refused as well as a missing file.
TEST(TextFileReaderTest, OpenRefusesWhatIsNoReadableFileAndForgetsTheOldFile) {
    testing_support::TempFolder folder;
    TextFileReader reader;
    ASSERT_TRUE(reader.Open(WriteFile(folder, "old line")));
    EXPECT_FALSE(reader.Open(folder / "missing.txt"));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Size(), 0u);
    std::string line;
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_FALSE(reader.Open(folder.path()));
}

TEST(TextFileReaderTest, ReopeningStartsAtTheBeginning) {
    testing_support::TempFolder folder;
    const auto file = WriteFile(folder, "one\ntwo\n");
    TextFileReader reader;
    std::string line;
    ASSERT_TRUE(reader.Open(file));
    ASSERT_TRUE(reader.ReadLine(line));
    // Opened again without closing, with the cursor already past "one". If the cursor were kept,
    // the next line would be "two".
    ASSERT_TRUE(reader.Open(file));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "one");
}

// Tabs count as blanks too, and blanks at either end add no words. Text without any word gives one
// empty string, not an empty list, so the first element exists in these cases as well.
TEST(TextHelpersTest, SplitBySpacesTakesRunsOfBlanksAsOneSeparator) {
    const std::vector<std::pair<std::string, Texts>> cases = {
        {"100 200 m", {"100", "200", "m"}},
        {"  10   0\t20 L  ", {"10", "0", "20", "L"}},
        {"%AI5_BeginLayer", {"%AI5_BeginLayer"}},
        {"", {""}},
        {"   ", {""}},
    };
    // The quotes in the message make blanks at the ends visible.
    for (const auto& [text, words] : cases) EXPECT_EQ(ux::SplitBySpaces(text), words) << '"' << text << '"';
}

// A tab stops the trimming: in the first case the space before the final tab stays, and each
// function leaves the other end alone.
TEST(TextHelpersTest, TrimRemovesOnlySpaces) {
    EXPECT_EQ(ux::TrimLeftSpaces("  a b \t"), "a b \t");
    EXPECT_EQ(ux::TrimRightSpaces("\t a b  "), "\t a b");
    EXPECT_EQ(ux::TrimLeftSpaces("   "), "");
    EXPECT_EQ(ux::TrimRightSpaces(""), "");
}

// Stricter than strtod, which would take the exponent, "nan", "inf", a leading blank and the
// number at the start of "12abc". A digit is needed on one side of the point only. The accepted
// values are exact in binary, so they can be compared for equality.
TEST(TextHelpersTest, ParseDecimalTakesOnlyWholeDecimalNumbers) {
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"100", 100.0},
        {"-2.5", -2.5},
        {"+7", 7.0},
        {".5", 0.5},
        {"3.", 3.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1e3", std::nullopt},
        {"1,5", std::nullopt},
        {"12abc", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"1.2.3", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ux::ParseDecimal(text), value) << '"' << text << '"';
}

}  // namespace
