/*
 * Checks the ownership, length and text rules of `com::Bstr` and the `SysAllocString` family
 * beneath it. Raw strings made here are freed by hand, while `com::Bstr` objects are left to clean
 * up after themselves.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Bstr.h"

namespace {

TEST(Bstr, NullAndEmptyAreDistinctButBothReadAsEmptyText) {
    com::Bstr null;
    com::Bstr empty(u"");
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(null.Length(), 0u);
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(null.Utf8(), "");
    EXPECT_EQ(empty.Utf8(), "");
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Bstr, KeepsItsByteLengthInFrontAndATerminatorBehind) {
    BSTR s = SysAllocStringLen(u"a\0b", 3);  // embedded zero survives
    // The length sits in the four bytes before the first character and counts bytes without the
    // terminator: 3 UTF-16 units give 6.
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);

    BSTR zeros = SysAllocStringLen(nullptr, 4);
    // Runs to index 4 inclusive, because the terminator after the four zeroed units must be there
    // too.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(zeros[i], 0);
    SysFreeString(zeros);
}

TEST(Bstr, Utf8RoundTripKeepsEveryPlane) {
    for (const char* text : {"", "plain", "新层", "Ω≈ç√", "emoji 😀 end"}) {
        const com::Bstr b = com::Bstr::FromUtf8(text);
        EXPECT_FALSE(b.IsNull());
        EXPECT_EQ(b.Utf8(), text);
    }
    EXPECT_EQ(com::Bstr::FromUtf8("😀").Length(), 2u);  // a surrogate pair
}

TEST(Bstr, CopiesAreIndependentAndReallocReplaces) {
    com::Bstr a(u"abc");
    com::Bstr b = a;
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a, b);
    BSTR raw = a.Copy();
    // May move the string, so `raw` is passed by address and only its new value may be freed.
    EXPECT_TRUE(SysReAllocString(&raw, u"longer text"));
    EXPECT_EQ(com::BstrView(raw), u"longer text");
    SysFreeString(raw);
    EXPECT_EQ(com::Bstr().Copy(), nullptr);
}

}  // namespace
