#include "platform/fonts/AnsiCode.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/TextCodec.h"

namespace fonts {
namespace {

constexpr char32_t kNoCharacter = 0;
constexpr char32_t kReplacementCharacter = 0xFFFD;

struct CodeTables {
    std::vector<char32_t> unicodeOfCode = std::vector<char32_t>(0x10000, kNoCharacter);
    std::unordered_map<char32_t, std::uint32_t> codeOfUnicode;
};

// Every code that is not plain ASCII: the single bytes 0x80 to 0xFF and every lead byte with
// every trail byte.
std::vector<std::uint32_t> NonAsciiCodes() {
    std::vector<std::uint32_t> codes;
    for (std::uint32_t byte = 0x80; byte <= 0xFF; ++byte) codes.push_back(byte);
    for (std::uint32_t lead = 0x81; lead <= 0xFE; ++lead)
        for (std::uint32_t trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F) codes.push_back(lead << 8 | trail);
    return codes;
}

// The one character a decoded piece holds, none when it holds something else.
char32_t SingleCharacter(std::u16string_view piece) {
    if (piece.size() == 1) return piece[0] == kReplacementCharacter ? kNoCharacter : piece[0];
    const bool pair =
        piece.size() == 2 && piece[0] >= 0xD800 && piece[0] <= 0xDBFF && piece[1] >= 0xDC00 && piece[1] <= 0xDFFF;
    if (!pair) return kNoCharacter;
    return 0x10000 + ((char32_t(piece[0]) - 0xD800) << 10) + (char32_t(piece[1]) - 0xDC00);
}

// The code page is decoded once, all codes in one pass: each code followed by a line feed (never
// a trail byte), so that a code that does not decode cannot swallow its neighbour.
CodeTables BuildTables() {
    CodeTables tables;
    for (char32_t c = 0; c < 0x80; ++c) tables.unicodeOfCode[c] = c;
    const std::vector<std::uint32_t> codes = NonAsciiCodes();
    std::string bytes;
    for (std::uint32_t code : codes) {
        if (code > 0xFF) bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
        bytes += '\n';
    }
    const std::u16string decoded = win::Utf8ToUtf16(win::Cp936ToUtf8(bytes));
    std::size_t begin = 0;
    for (std::uint32_t code : codes) {
        const std::size_t end = decoded.find(u'\n', begin);
        if (end == std::u16string::npos) break;
        tables.unicodeOfCode[code] = SingleCharacter(std::u16string_view(decoded).substr(begin, end - begin));
        begin = end + 1;
    }
    // Where two codes give one character, the smaller code writes it.
    for (std::uint32_t code : codes)
        if (tables.unicodeOfCode[code] != kNoCharacter) tables.codeOfUnicode.emplace(tables.unicodeOfCode[code], code);
    return tables;
}

const CodeTables& Tables() {
    static const CodeTables tables = BuildTables();
    return tables;
}

}  // namespace

std::optional<char32_t> UnicodeFromAnsiCode(std::uint32_t code) {
    if (code == 0) return U'\0';
    if (code > 0xFFFF) return std::nullopt;
    const char32_t character = Tables().unicodeOfCode[code];
    if (character == kNoCharacter) return std::nullopt;
    return character;
}

std::optional<std::uint32_t> AnsiCodeFromUnicode(char32_t character) {
    if (character < 0x80) return character;
    const auto& map = Tables().codeOfUnicode;
    const auto found = map.find(character);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

}  // namespace fonts
