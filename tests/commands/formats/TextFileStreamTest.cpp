// The stream hands out what the whole-file buffer hands out from the same bytes (or from the joined
// document, its glue left out), across the boundaries of its pieces.
#include "commands/formats/io/TextFileStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/formats/io/TextFileBuffer.h"
#include "commands/formats/postscript/AiImporter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

// The Illustrator reader's line number over a whole text: one more than the line feeds before the
// last byte handed out, or than the carriage returns where there are none.
int WholeLineNumber(const std::string& bytes, uint64_t position) {
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(position > 0 ? position - 1 : 0);
    const auto feeds = std::count(bytes.begin(), end, '\n');
    return 1 + static_cast<int>(feeds > 0 ? feeds : std::count(bytes.begin(), end, '\r'));
}

// Lines of every break kind and length around the stream's pieces of 64 KiB, one longer than two.
std::string LongText() {
    std::string text;
    const char* breaks[] = {"\n", "\r\n", "\r", "\n\n"};
    for (int i = 0; text.size() < 150'000; ++i) {
        text += std::string(static_cast<size_t>(i * 37 % 5000), static_cast<char>('a' + i % 26)) + breaks[i % 4];
        if (i == 20) text += std::string(140'000, 'w') + "\r\n";
    }
    return text + "tail";
}

TEST(TextFileStream, LinesPositionsAndLineNumbersAsTheWholeBuffer) {
    testing_support::TempFolder folder;
    const auto path = (folder / "lines.txt").string();
    for (const std::string& bytes : {std::string("A\r\n\r\nB"), std::string("A\nB\n"), std::string("\r\r\nx y\rz"),
                                     std::string(), std::string("\n\n"), LongText(), LongText() + "\n"}) {
        testing_support::WriteBytes(path, bytes);
        kestrix::TextFileBuffer buffer;
        kestrix::TextFileStream stream;
        ASSERT_EQ(buffer.Open(path), 1);
        ASSERT_EQ(stream.Open(path, false), 1);
        EXPECT_EQ(stream.Length(), bytes.size());
        for (int n = 0;; ++n) {
            std::string expected, text;
            const int result = buffer.ReadLine(expected);
            ASSERT_EQ(stream.ReadLine(text), result) << n;
            ASSERT_EQ(text, expected) << n;
            ASSERT_EQ(stream.Position(), buffer.Position()) << n;
            ASSERT_EQ(stream.LineNumber(), WholeLineNumber(bytes, buffer.Position())) << n;
            if (result == 0) break;
        }
        EXPECT_FALSE(stream.Failed());
    }
}

TEST(TextFileStream, GlueIsLeftOutAsInTheJoinedDocument) {
    testing_support::TempFolder folder;
    const auto path = (folder / "glued.ai").string();
    const std::string glues[] = {"\r\nendstream\rendobj 2 0 obj <</Length 9>> stream\r\n",
                                 "\r\nendstream\r" + std::string(150, 'x'), "\r\nendstream\r"};
    std::vector<std::string> documents;
    // Glue starting anywhere from a reach before a piece's end to just after it, and at the end.
    for (size_t at = 65536 - 130; at < 65536 + 12; at += 3)
        for (const auto& glue : glues) documents.push_back(std::string(at, '\r') + glue + "after\r\nendstream\r\n");
    for (const auto& glue : glues) documents.push_back("text" + glue);
    for (const auto& document : documents) {
        testing_support::WriteBytes(path, document);
        kestrix::TextFileStream stream;
        ASSERT_EQ(stream.Open(path, true), 1);
        ASSERT_EQ(stream.Take(document.size() + 1), kestrix::JoinStreamData(document)) << document.size();
        EXPECT_TRUE(stream.Peek(9).empty());
    }

    // Moves, looks ahead and takes from the joined text.
    const std::string document = std::string(65530, 'a') + "\nb" + glues[0] + "cd\ne" + glues[2];
    const std::string joined = kestrix::JoinStreamData(document);
    testing_support::WriteBytes(path, document);
    kestrix::TextFileStream stream;
    ASSERT_EQ(stream.Open(path, true), 1);
    stream.Advance(65528);
    EXPECT_EQ(stream.Peek(9), joined.substr(65528, 9));
    stream.AdvancePast('\n');
    EXPECT_EQ(stream.Position(), joined.find('\n', 65528) + 1);
    stream.AdvancePast('\n');
    EXPECT_EQ(stream.Take(2), "e");
    EXPECT_EQ(stream.Position(), joined.size());
    stream.Advance(10);
    EXPECT_EQ(stream.Position(), joined.size());
    EXPECT_FALSE(stream.Failed());
}

TEST(TextFileStream, AFileCutWhileReadFails) {
    testing_support::TempFolder folder;
    const auto path = folder / "cut.txt";
    testing_support::WriteBytes(path, LongText());
    kestrix::TextFileStream stream;
    ASSERT_EQ(stream.Open(path.string(), false), 1);
    std::filesystem::resize_file(path, 1000);
    EXPECT_EQ(stream.Take(200'000).size(), 1000u);
    EXPECT_TRUE(stream.Failed());
    EXPECT_EQ(stream.Open((folder / "missing.txt").string(), false), 0);
    EXPECT_EQ(stream.Open(folder.path().string(), false), 0);
}

}  // namespace
