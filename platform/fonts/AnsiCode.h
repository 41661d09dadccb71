#pragma once
// Character codes of the system's ANSI code page (CP936), the codes that text items store: a
// single byte below 0x100, or a double-byte character with its lead byte in the high byte
// (0xB0A1 is U+554A). Fonts are asked by Unicode character, so such codes are converted first.
#include <cstdint>
#include <optional>

namespace fonts {

// None for a code that is not a character of the code page (a lone lead byte, a bad trail byte, a
// value above 0xFFFF).
std::optional<char32_t> UnicodeFromAnsiCode(std::uint32_t code);

// None for a character the code page cannot write.
std::optional<std::uint32_t> AnsiCodeFromUnicode(char32_t character);

}  // namespace fonts
