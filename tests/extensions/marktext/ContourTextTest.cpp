// The rewriting of DXF multi-line text before its layout: groups, paragraphs, carried font codes
// and escapes.
#include <gtest/gtest.h>

#include "extensions/marktext/ContourText.h"

namespace {

using marrowby::ContourText;

TEST(ContourText, GroupsParagraphsAndEscapesGiveTheRows) {
    const std::pair<const char*, const char*> cases[] = {
        {"ABC\\PDEF", "ABC\r\nDEF\r\n"},
        // The parts before a break are rows even when empty; the part after the last only when
        // it is not empty.
        {"\\PA\\P", "\r\nA\r\n"},
        // A font code stays current after its group until a row of only "}" or another code.
        {"{\\Ftxt|b0;ABC}DEF", "{\\Ftxt|b0;ABC}\r\n{\\Ftxt|b0;DEF}\r\n"},
        {"{\\fArial|b0;AB\\PCD}", "{\\fArial|b0;AB}\r\n{\\fArial|b0;CD}\r\n"},
        {"{\\Ftxt|b0;A}\\P}\\PB", "{\\Ftxt|b0;A}\r\n{\\Ftxt|b0;}\r\nB\r\n"},
        // A code row with nothing after its ";" adds no row; "\F" opens a code from the second
        // row on; the first row passes "\F" through as text.
        {"{\\Ftxt|b0;\\PX}", "{\\Ftxt|b0;X}\r\n"},
        {"A\\P\\Fromans|c0;B", "A\r\n{\\Fromans|c0;B}\r\n"},
        {"\\Fromans|c0;B", "\\Fromans|c0;B\r\n"},
        // Escapes: "\{" and "\}" are braces of the text, "\\" one backslash, "\%" a percent sign;
        // "\A1;" stays for the layout, a final backslash stays.
        {"a\\{b\\}c", "a{b}c\r\n"},
        {"x\\\\y", "x\\y\r\n"},
        {"50\\%", "50%\r\n"},
        {"\\A1;T\\", "\\A1;T\\\r\n"},
        // An unclosed group runs to the end of the text.
        {"A{\\Ftxt|b0;B", "A\r\n{\\Ftxt|b0;B}\r\n"},
        {"", ""},
    };
    for (const auto& [text, rows] : cases) EXPECT_EQ(ContourText(text), rows) << text;
}

TEST(ContourText, InlineFontCodesNameTheirFonts) {
    struct Case {
        const char* line;
        bool trueType;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"{\\Ftxt|b0;ABC}", false, "TXT.shx", "ABC"},        {"{\\fDejaVu Sans|b0|i0;DEF}", true, "DEJAVU SANS", "DEF"},
        {"{\\F@romans.shx|c0;X}", false, "ROMANS.SHX", "X"}, {"{\\Ftxt;X}", false, "", "X"},
        {"{\\F..\\x|b0;X}", false, "..\\X.shx", "X"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(marrowby::StartsWithFontCode(c.line));
        const marrowby::InlineFont font = marrowby::ReadInlineFont(c.line);
        EXPECT_EQ(font.trueType, c.trueType) << c.line;
        EXPECT_EQ(font.name, c.name) << c.line;
        EXPECT_EQ(font.text, c.text) << c.line;
    }
    EXPECT_FALSE(marrowby::StartsWithFontCode("\\A1;X"));
}

}  // namespace
