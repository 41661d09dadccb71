/*
 * Exercises the line reader, the word splitter and the text file class, mostly with small files in
 * the fixture's data folder. The reader tests share a helper that calls ReadTextLine until it
 * stops returning 1 and keeps each result with its text, so the final entry shows what was left at
 * the end of the file. The mode number decides what ends a line. The file tests cover CR LF output
 * and the two ways a failure is reported.
 */
#include "shell/settings/TextLines.h"

#include <gtest/gtest.h>

#include <system_error>

#include "tests/app/shell/support/ShellTestSupport.h"

namespace shell {
namespace {

class TextLinesTest : public shell_test::DataFolderTest {
protected:
    // Reads the file to the end in the mode and gives each result and text.
    std::vector<std::pair<int, std::string>> ReadAll(const std::string& bytes, int characterMode) {
        const auto path = DataFolder() / "input.txt";
        shell_test::WriteFileText(path, bytes);
        TextFile file(path, TextFile::Mode::Read);
        std::vector<std::pair<int, std::string>> results;
        std::string line;
        int result = 1;
        // The last result is recorded before the loop ends, because a 0 can still carry text that
        // no ending followed.
        while (result == 1) {
            result = ReadTextLine(file, line, characterMode);
            results.emplace_back(result, line);
        }
        return results;
    }
    using Results = std::vector<std::pair<int, std::string>>;
};

TEST_F(TextLinesTest, CharacterModeEndsCommandsAtSemicolonAndLineEnds) {
    EXPECT_EQ(ReadAll("PU0,0;PD10,10;", 1), (Results{{1, "PU0,0"}, {1, "PD10,10"}, {0, ""}}));
    // CR LF is one line end; what follows the last ending stays in the line.
    EXPECT_EQ(ReadAll("IN\r\nSP1\nPA5", 1), (Results{{1, "IN"}, {1, "SP1"}, {0, "PA5"}}));
    // A lone carriage return ends a line too, and mode 7 acts like mode 1 on this input.
    EXPECT_EQ(ReadAll("A\rB;", 7), (Results{{1, "A"}, {1, "B"}, {0, ""}}));
}

TEST_F(TextLinesTest, PlotModeSkipsLineFeedsButEndsAtCarriageReturns) {
    // Dropping the line feed joins "PD1,2," and "3,4" into one command. After "PU\r" the line feed
    // is skipped as well, so no empty entry appears, and the final one does not end "PA5", which
    // therefore comes with 0.
    EXPECT_EQ(ReadAll("PD1,2,\n3,4;PU\r\nSP1\rPA5\n", kPlotCommandMode),
              (Results{{1, "PD1,2,3,4"}, {1, "PU"}, {1, "SP1"}, {0, "PA5"}}));
}

TEST_F(TextLinesTest, LineModeTrimsEachLine) {
    // Here a blank line counts as a line. Unlike character mode, "last" without an ending still
    // gives 1, and 0 follows with empty text.
    EXPECT_EQ(ReadAll("  %!PS \r\n\tnewpath\n\n last", 0),
              (Results{{1, "%!PS"}, {1, "newpath"}, {1, ""}, {1, "last"}, {0, ""}}));
}

TEST(SplitWordsTest, AppendsTheBlankSeparatedWords) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // A run of blanks separates once, but an empty or blank line still appends one empty word. A
    // tab inside a word stays, while one standing between blanks disappears.
    const Case cases[] = {
        {"  one  two   three ", {"one", "two", "three"}}, {"single", {"single"}}, {"", {""}}, {"   ", {""}},
        {"tab\tinside word", {"tab\tinside", "word"}},    {"a \t b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"kept"};
        SplitWords(c.line, words);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(words, expected) << '"' << c.line << '"';
    }
}

class TextFileTest : public shell_test::DataFolderTest {};

TEST_F(TextFileTest, WritesLineFeedsAsCrLfAndAppends) {
    const auto path = DataFolder() / "out.txt";
    {
        TextFile file(path, TextFile::Mode::Write);
        file.WriteString("header\nsecond");
        file.Close();
    }
    {
        // There is no Close in this block, so the text has to reach the file when the object is
        // destroyed.
        TextFile file(path, TextFile::Mode::Append);
        file.WriteString("\nthird\n");
    }
    EXPECT_EQ(shell_test::ReadFileText(path), "header\r\nsecond\r\nthird\r\n");
}

TEST_F(TextFileTest, OpenAndWriteFailuresAreReported) {
    // The constructor throws where Open returns false, and writing to a file that never opened
    // throws too.
    EXPECT_THROW(TextFile(DataFolder() / "missing" / "x.txt", TextFile::Mode::Write), std::system_error);
    TextFile closed;
    EXPECT_FALSE(closed.Open(DataFolder() / "missing.txt", TextFile::Mode::Read));
    EXPECT_THROW(closed.WriteString("x"), std::system_error);

    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full opens normally and fails on writing with "no space". With buffering the error may
    // surface only at Close, so both calls stand in the checked statement.
    TextFile full("/dev/full", TextFile::Mode::Write);
    EXPECT_THROW(
        {
            full.WriteString(std::string(1 << 16, 'x'));
            full.Close();
        },
        std::system_error);
}

}  // namespace
}  // namespace shell
