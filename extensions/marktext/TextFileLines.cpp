/*
 * Reads a text file in blocks and feeds it byte by byte to a splitter that enforces the size
 * bounds as it goes, so an oversized file is given up early. Decoding waits until all lines are
 * split, because the encoding is judged for the file as a whole. The outcome becomes Read only at
 * the very end, and the lines are handed over only after every bound has held.
 */
#include "extensions/marktext/TextFileLines.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#include "extensions/text/MarrowbyModule.h"
#include "platform/win/TextCodec.h"

namespace marrowby {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr int kTooLongFileText = 1006;

// Collects raw lines under the bounds; false as soon as one is passed.
class TextFileLineSplitter {
public:
    bool Take(char c) {
        // The CR has already ended the line, so the LF after it is swallowed. The bytes a, CR, LF,
        // CR, LF, b thus give three lines: "a", an empty one and "b".
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            return true;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') return EndLine();
        // The 4096th byte of a line is still accepted; the 4097th refuses the file.
        if (line_.size() >= kMaxTextFileLineBytes) return false;
        line_.push_back(c);
        open_ = true;
        return true;
    }
    // Adds the last line only if it holds characters, so a file ending in a line end gains no
    // extra empty line.
    bool Finish() { return !open_ || EndLine(); }
    std::vector<std::string>& Lines() { return lines_; }

private:
    bool EndLine() {
        if (lines_.size() >= kMaxTextFileLines) return false;
        lines_.push_back(std::move(line_));
        // A moved-from string has no guaranteed content, so it is cleared before the next line.
        line_.clear();
        open_ = false;
        return true;
    }

    std::vector<std::string> lines_;
    std::string line_;
    bool open_ = false;  // characters since the last line end
    bool afterCr_ = false;
};

}  // namespace

TextFileLines ReadTextFileLines(std::istream& in) {
    TextFileLines result;
    if (!in) return result;
    TextFileLineSplitter splitter;
    char buffer[8192];
    bool first = true;
    while (in) {
        in.read(buffer, sizeof buffer);
        std::string_view chunk(buffer, static_cast<std::size_t>(in.gcount()));
        // Only the first block can hold the mark; the same bytes further on are text.
        if (first && chunk.starts_with(kUtf8Mark)) chunk.remove_prefix(kUtf8Mark.size());
        first = false;
        for (const char c : chunk) {
            if (!splitter.Take(c)) {
                result.outcome = TextFileLines::Outcome::TooLong;
                return result;
            }
        }
    }
    // Reaching the end sets the fail bit but not the bad bit. After a real read error the outcome
    // stays NotOpened, without lines.
    if (in.bad()) return result;
    if (!splitter.Finish()) {
        result.outcome = TextFileLines::Outcome::TooLong;
        return result;
    }
    result.lines = std::move(splitter.Lines());
    bool utf8 = true;
    // One invalid line sends all of them through CP936, since a file has a single encoding.
    // Splitting beforehand does no harm: neither encoding uses CR or LF inside a multi-byte
    // character.
    for (const std::string& line : result.lines) utf8 = utf8 && win::IsValidUtf8(line);
    if (!utf8)
        for (std::string& line : result.lines) line = win::Cp936ToUtf8(line);
    result.outcome = TextFileLines::Outcome::Read;
    return result;
}

TextFileLines ReadTextFileLines(const std::filesystem::path& path) {
    std::error_code error;
    // Folders and absent paths end here as NotOpened; the error code overload keeps the check from
    // throwing.
    if (!std::filesystem::is_regular_file(path, error)) return {};
    std::ifstream in(path, std::ios::binary);
    return ReadTextFileLines(in);
}

std::string TooLongTextFileMessage(const std::string& path) {
    std::string message = LibraryString(kTooLongFileText);
    const std::size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, path);
    return message;
}

}  // namespace marrowby
