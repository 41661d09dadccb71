/*
 * Checks the conversions between UTF-8, CP936 and UTF-16, and the language id taken from the
 * locale variables. Most tests walk a table of inputs and expected results and print the failing
 * row. Besides plain round trips they pin down how broken input is handled: how many replacement
 * characters it yields and that the text after it survives.
 */
#include "platform/win/TextCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/platform/win/ChineseText.h"
#include "tests/platform/win/ScopedEnvironment.h"

namespace {

using win_test::kChineseCp936;
using win_test::kChineseUtf8;
// U+FFFD in UTF-8, expected wherever the output can hold it; CP936 output gets "?" instead.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(TextCodec, Utf8ValidationRejectsOverlongsSurrogatesAndOutOfRange) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // Limits are tested from both sides: ED 9F BF is U+D7FF and valid, ED A0 80 would be the
    // surrogate U+D800; F4 8F BF BF is U+10FFFF, F4 90 80 80 would be one past it.
    const Case cases[] = {
        {"empty", "", true},
        {"ascii", "plain text", true},
        {"two, three and four bytes", "\xC3\xA9" + kChineseUtf8 + "\xF0\x9F\x98\x80", true},
        {"last code point", "\xF4\x8F\xBF\xBF", true},
        {"last before surrogates", "\xED\x9F\xBF", true},
        {"overlong two bytes", "\xC0\x80", false},
        {"overlong two bytes C1", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"high surrogate", "\xED\xA0\x80", false},
        {"low surrogate", "\xED\xBF\xBF", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"stray continuation", "a\x80", false},
        {"cut short", "a\xE4\xB8", false},
        {"lead followed by ascii",
         "\xE4"
         "a"
         "\xAD",
         false},
        {"gbk text", kChineseCp936, false},
    };
    for (const Case& c : cases) EXPECT_EQ(win::IsValidUtf8(c.bytes), c.valid) << c.what;
}

TEST(TextCodec, Cp936ConvertsBothWays) {
    EXPECT_EQ(win::Cp936ToUtf8(kChineseCp936), kChineseUtf8);
    EXPECT_EQ(win::Utf8ToCp936(kChineseUtf8), kChineseCp936);
    EXPECT_EQ(win::Utf8ToCp936("a" + kChineseUtf8 + "b"), "a" + kChineseCp936 + "b");
    EXPECT_EQ(win::Cp936ToUtf8("plain"), "plain");
}

TEST(TextCodec, UnconvertibleTextIsReplacedNotDropped) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
        bool toCp936;
    };
    // The literals are split after a hex escape because "\xFFb" would be read as one longer
    // escape. A whole emoji, four bytes, gives a single "?". In the last row 0x20 cannot follow
    // the lead byte 0x81, so only the lead is replaced and the space is kept.
    const Case cases[] = {
        {"emoji has no CP936 form",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b", true},
        {"invalid UTF-8 byte",
         "a\xFF"
         "b",
         "a?b", true},
        {"invalid CP936 byte",
         "a\xFF"
         "b",
         "a" + kReplacement + "b", false},
        {"lead byte cut short at the end", "a\xD6", "a" + kReplacement, false},
        {"bad trail byte keeps the next character", "\x81\x20x", kReplacement + " x", false},
    };
    for (const Case& c : cases) {
        const std::string result = c.toCp936 ? win::Utf8ToCp936(c.input) : win::Cp936ToUtf8(c.input);
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

TEST(TextCodec, ExternalTextIsUtf8WhenValidElseCp936) {
    EXPECT_EQ(win::DecodeExternalText(kChineseUtf8), kChineseUtf8);
    // The CP936 bytes are not valid UTF-8, so the whole text, its ASCII part included, is decoded
    // as CP936.
    EXPECT_EQ(win::DecodeExternalText("name=" + kChineseCp936), "name=" + kChineseUtf8);
}

TEST(TextCodec, Utf16ConvertsBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits give D83D
    // and lower ten DE00.
    const Case cases[] = {
        {"", u""},
        {"A", u"A"},
        {kChineseUtf8, u"\u4E2D\u6587"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(win::Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(TextCodec, BrokenUtf16AndUtf8BecomeReplacementCharacters) {
    // A high surrogate without its partner is replaced alone; the "b" behind it is not swallowed.
    EXPECT_EQ(win::Utf16ToUtf8(u"a\xD800"
                               "b"),
              "a" + kReplacement + "b");
    EXPECT_EQ(win::Utf16ToUtf8(u"\xDC00"), kReplacement);
    EXPECT_EQ(win::Utf16ToUtf8(u"\xD83D"), kReplacement);
    // A sequence cut short gives one replacement for both of its bytes, unlike the encoded
    // surrogate below.
    EXPECT_EQ(win::Utf8ToUtf16("a\xE4\xB8"), u"a\xFFFD");
    // Each byte of an encoded surrogate is a broken sequence of its own.
    EXPECT_EQ(win::Utf8ToUtf16("\xED\xA0\x80z"), u"\xFFFD\xFFFD\xFFFDz");
}

TEST(TextCodec, LanguageIdComesFromTheFirstLocaleVariableSet) {
    using Value = std::optional<std::string>;
    struct Case {
        Value lcAll, lcMessages, lang;
        int expected;
    };
    // An empty LC_ALL counts as not set, so "zh_TW" decides, while "C" is set and hides the
    // Chinese LANG. "zh" counts alone or before "_" or "@"; "zu_ZA" shares only its first letter
    // and gives 1033, as does no locale at all.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", 2052}, {std::nullopt, std::nullopt, "en_US.UTF-8", 1033},
        {"C", std::nullopt, "zh_CN.UTF-8", 1033},          {"", "zh_TW", "en_US", 2052},
        {std::nullopt, "en_GB.UTF-8", "zh_CN", 1033},      {"zh", std::nullopt, std::nullopt, 2052},
        {"zh@stroke", std::nullopt, std::nullopt, 2052},   {"zu_ZA", std::nullopt, std::nullopt, 1033},
        {std::nullopt, std::nullopt, std::nullopt, 1033},
    };
    for (const Case& c : cases) {
        // All three variables are set or unset in every round, so the machine's own locale has no
        // influence, and they are restored before the next row.
        testing_support::ScopedEnvironment environment;
        environment.Set("LC_ALL", c.lcAll);
        environment.Set("LC_MESSAGES", c.lcMessages);
        environment.Set("LANG", c.lang);
        EXPECT_EQ(win::SystemLanguageId(), c.expected)
            << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " " << c.lang.value_or("-");
    }
}

}  // namespace
