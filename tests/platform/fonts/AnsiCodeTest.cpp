// Character codes of the ANSI code page (CP936) as text items store them.
#include <gtest/gtest.h>

#include "platform/fonts/AnsiCode.h"

namespace fonts {
namespace {

struct CodeCase {
    std::uint32_t code;
    std::optional<char32_t> character;
};

TEST(AnsiCode, ConvertsCodesToCharactersAndBack) {
    const CodeCase cases[] = {
        {0x20, U' '},
        {0x54, U'T'},  // the default character of a text item
        {0x7E, U'~'},
        {0x80, U'\u20AC'},    // the euro sign, the one single byte above ASCII
        {0xB0A1, U'\u554A'},  // lead byte in the high byte
        {0xD6D0, U'\u4E2D'},
        {0xA1A1, U'\u3000'},   // ideographic space
        {0x8140, U'\u4E02'},   // GBK extension beyond GB2312
        {0x81, std::nullopt},  // a lead byte alone
        {0xFF, std::nullopt},
        {0x4142, std::nullopt},  // two ASCII bytes are not one character
        {0xB07F, std::nullopt},  // 0x7F is never a trail byte
        {0xB0FF, std::nullopt},
        {0x10000, std::nullopt},
        {0xFFFFFFFF, std::nullopt},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(UnicodeFromAnsiCode(c.code), c.character);
        if (c.character) {
            EXPECT_EQ(AnsiCodeFromUnicode(*c.character), c.code);
        }
    }
}

TEST(AnsiCode, CharactersTheCodePageCannotWriteHaveNoCode) {
    for (char32_t character : {U'\u00C0', U'\u00F1', U'\u0E01', U'\U0001F600'})
        EXPECT_FALSE(AnsiCodeFromUnicode(character)) << static_cast<std::uint32_t>(character);
}

TEST(AnsiCode, EveryDoubleByteCharacterComesBackToItsCode) {
    int characters = 0;
    for (std::uint32_t code = 0x8140; code <= 0xFEFE; ++code) {
        const auto character = UnicodeFromAnsiCode(code);
        if (!character) continue;
        ++characters;
        ASSERT_EQ(AnsiCodeFromUnicode(*character), code) << std::hex << code;
    }
    // GBK has some 21,900 double-byte characters.
    EXPECT_GT(characters, 21000);
}

}  // namespace
}  // namespace fonts
