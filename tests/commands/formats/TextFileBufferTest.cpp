// The whole-file buffer: lines cut at CR or LF with empty lines skipped, the last line's result, and
// raw bytes up to what is left.
#include "commands/formats/io/TextFileBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using NumberedLine = std::pair<std::string, int>;

// Reads until a result of 0 and keeps that last pair too, since it may carry text. The limit of
// ten calls ends the loop even if the buffer never returns 0; no case here needs more than three.
std::vector<NumberedLine> LinesOf(kestrix::TextFileBuffer& buffer) {
    std::vector<NumberedLine> lines;
    for (int i = 0; i < 10; ++i) {
        std::string text;
        const int result = buffer.ReadLine(text);
        lines.emplace_back(text, result);
        if (result == 0) break;
    }
    return lines;
}

TEST(TextFileBuffer, LinesAndTheirResults) {
    // Result 0 marks the line that ends with the file, not with a break. "A\r\n\r\nB" gives A with
    // 1, passes over the empty line and gives B with 0. "A\nB\n" gives B with 1, so one more call
    // is needed, which returns empty text and 0.
    const struct {
        std::string bytes;
        std::vector<NumberedLine> lines;
    } cases[] = {
        {"A\r\n\r\nB", {{"A", 1}, {"B", 0}}},
        {"A\nB\n", {{"A", 1}, {"B", 1}, {"", 0}}},
        {"\r\r\nx y\rz", {{"x y", 1}, {"z", 0}}},
        {"", {{"", 0}}},
        {"\n\n", {{"", 0}}},
    };
    testing_support::TempFolder folder;
    const auto path = (folder / "lines.txt").string();
    for (const auto& c : cases) {
        testing_support::WriteBytes(path, c.bytes);
        kestrix::TextFileBuffer buffer;
        ASSERT_EQ(buffer.Open(path), 1);
        // The length counts every byte of the file, line breaks included.
        EXPECT_EQ(buffer.Length(), c.bytes.size());
        EXPECT_EQ(LinesOf(buffer), c.lines) << c.bytes;
    }
}

TEST(TextFileBuffer, BytesStopAtTheEndAndAFailedOpenKeepsTheBuffer) {
    testing_support::TempFolder folder;
    const auto path = (folder / "bytes.bin").string();
    testing_support::WriteBytes(path, "L1\nabc");
    kestrix::TextFileBuffer buffer;
    char bytes[8] = {};
    EXPECT_EQ(buffer.ReadBytes(bytes, 4), 0u);
    ASSERT_EQ(buffer.Open(path), 1);
    std::string line;
    EXPECT_EQ(buffer.ReadLine(line), 1);
    // ReadLine has consumed "L1" and its break, so three of the six bytes are left although eight
    // are asked for.
    EXPECT_EQ(buffer.ReadBytes(bytes, 8), 3u);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_EQ(buffer.ReadBytes(bytes, 8), 0u);

    // The failed open must leave the earlier six bytes in place; only Close empties the buffer.
    EXPECT_EQ(buffer.Open((folder / "missing.txt").string()), 0);
    EXPECT_EQ(buffer.Length(), 6u);
    buffer.Close();
    EXPECT_EQ(buffer.ReadLine(line), 0);
    EXPECT_EQ(buffer.Length(), 0u);
}

}  // namespace
