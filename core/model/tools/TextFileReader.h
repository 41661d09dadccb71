#pragma once
// The whole-file reader that the drawing-file readers share, and the small text helpers they
// split their lines with.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ux {

// Loads a file into memory at once and hands it out in lines, in records or as bytes. The file
// itself is closed as soon as it has been read.
class TextFileReader {
public:
    // Forgets a previous file, then reads the whole of this one. False when it is not a regular
    // file, cannot be opened or read, or is larger than a 32-bit size (the reader is then empty).
    bool Open(const std::filesystem::path& file);
    // Frees the buffer.
    void Close();

    bool IsOpen() const { return open_; }
    std::size_t Size() const { return buffer_.size(); }
    // The whole file, whatever has been handed out.
    std::string_view Contents() const { return buffer_; }

    // Copies up to destination.size() bytes from the cursor and moves the cursor behind them;
    // the number copied (0 without a file).
    std::size_t Read(std::span<std::uint8_t> destination);

    // The next non-empty line without its break; CR and LF both break lines. False, with an empty
    // text, only when no line is left: a last line without a break is handed out like any other.
    bool ReadLine(std::string& text);

    // bySemicolon false: ReadLine. True: the text up to the next ";" (not kept), with every line
    // break turned into a space so that numbers on either side of it stay apart. False, with an
    // empty text, only when nothing but blanks is left; a last record without ";" is handed out
    // like any other.
    bool ReadRecord(std::string& text, bool bySemicolon);

private:
    std::string buffer_;
    std::size_t cursor_ = 0;
    bool open_ = false;
};

// Leading and trailing space characters removed (only spaces).
std::string_view TrimLeftSpaces(std::string_view text);
std::string_view TrimRightSpaces(std::string_view text);

// The words of the text, split at runs of spaces and tabs, after trimming; a text without any
// separator gives one word, possibly empty.
std::vector<std::string> SplitBySpaces(std::string_view text);

// The whole text as a decimal number (an optional sign, digits with an optional point), read in
// the C locale whatever locale the process runs in; nothing for any other text.
std::optional<double> ParseDecimal(std::string_view text);

// ASCII letters compared without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace ux
