/*
 * Serves a whole file from one buffer through one cursor. Open fills the buffer; Read, ReadLine
 * and ReadRecord move the same cursor, so they can be mixed and each goes on where the last call
 * stopped. The cursor never passes the end of the buffer. The free functions keep no state, and
 * the trimming ones return views into the caller's text, which must outlive them.
 */
#include "core/model/tools/TextFileReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

namespace ux {

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

bool IsWordSeparator(char c) { return c == ' ' || c == '\t'; }

// Works on the character codes alone, so the locale has no influence and bytes outside A to Z stay
// as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The file's size when it is a regular file that a 32-bit size can count.
std::optional<std::size_t> ReadableSize(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, error);
    // The error must be tested too, since file_size reports failure through it. The largest size
    // accepted is 2147483647 bytes.
    if (error || size > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::size_t>(size);
}

}  // namespace

bool TextFileReader::Open(const std::filesystem::path& file) {
    Close();
    const auto size = ReadableSize(file);
    if (!size) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The bytes are read into a local string, so a failed read leaves the reader closed and empty.
    // An empty file passes and counts as open.
    std::string contents(*size, '\0');
    if (!in.read(contents.data(), static_cast<std::streamsize>(contents.size()))) return false;
    // A file that grew since its size was taken is read as far as that size; one that shrank
    // fails the read above.
    buffer_ = std::move(contents);
    open_ = true;
    return true;
}

void TextFileReader::Close() {
    // Assigning a new string lets the old memory go, where clear() would usually keep the
    // capacity.
    buffer_ = std::string();
    cursor_ = 0;
    open_ = false;
}

std::size_t TextFileReader::Read(std::span<std::uint8_t> destination) {
    // With 10 bytes in the buffer, the cursor at 7 and room for 8, the count is 3. The subtraction
    // cannot wrap because the cursor stays within the buffer.
    const std::size_t count = std::min(destination.size(), buffer_.size() - cursor_);
    if (count == 0) return 0;
    std::memcpy(destination.data(), buffer_.data() + cursor_, count);
    cursor_ += count;
    return count;
}

bool TextFileReader::ReadLine(std::string& text) {
    text.clear();
    while (cursor_ < buffer_.size() && IsLineBreak(buffer_[cursor_])) ++cursor_;
    if (cursor_ >= buffer_.size()) return false;
    const std::size_t start = cursor_;
    while (cursor_ < buffer_.size() && !IsLineBreak(buffer_[cursor_])) ++cursor_;
    text.assign(buffer_, start, cursor_ - start);
    // One break character is taken. Of a CR LF pair the LF remains, and the next ReadLine skips it
    // with any empty lines; a Read at this point would hand it out.
    if (cursor_ < buffer_.size()) ++cursor_;
    return true;
}

// With semicolons, "1 2", a line feed and "3;" give "1 2 3". An empty record between two
// semicolons is handed out as an empty text with true, so the result and not the text tells the
// end.
bool TextFileReader::ReadRecord(std::string& text, bool bySemicolon) {
    if (!bySemicolon) return ReadLine(text);
    text.clear();
    while (cursor_ < buffer_.size()) {
        const char c = buffer_[cursor_++];
        if (c == ';') return true;
        text.push_back(IsLineBreak(c) ? ' ' : c);
    }
    // The tail behind the last ";" is a record when it holds more than blanks.
    if (text.find_first_not_of(' ') == std::string::npos) text.clear();
    return !text.empty();
}

std::string_view TrimLeftSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimRightSpaces(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::vector<std::string> SplitBySpaces(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size() && IsWordSeparator(text[at])) ++at;
    std::size_t end = text.size();
    while (end > at && IsWordSeparator(text[end - 1])) --end;
    // The body runs at least once, which gives a blank text its one empty word. " 10 20  m " gives
    // "10", "20" and "m".
    do {
        std::size_t wordEnd = at;
        while (wordEnd < end && !IsWordSeparator(text[wordEnd])) ++wordEnd;
        words.emplace_back(text.substr(at, wordEnd - at));
        at = wordEnd;
        while (at < end && IsWordSeparator(text[at])) ++at;
    } while (at < end);
    return words;
}

std::optional<double> ParseDecimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    // The sign is taken off by hand because from_chars does not accept a plus. Only one goes: in
    // "-+5" the plus remains and the check below rejects it.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    // Keeps out exponents, "inf" and "nan", the last two of which from_chars would accept.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // "1.2.3" passes the character check but stops at the second point, so the end must be
    // compared as well. A lone "." and a number out of range fail by the error code.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since this form of std::equal reads b as far as a is long.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace ux
