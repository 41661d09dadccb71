// The scan-data encoders: run words and the choice of form, power pairs, and bad sizes that must
// stay within the buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/machine/output/ScanDataEncoders.h"

namespace machine {
namespace {

struct BitmapCase {
    const char* name;
    std::vector<std::uint32_t> words;
    int count;
    std::vector<std::uint32_t> runs;
    std::string text;
};

std::string BitmapText(const BitmapCase& c, ScanBitmapEncoder& encoder) {
    encoder.SetBitmap(c.words, c.count);
    encoder.Encode();
    return encoder.Format();
}

TEST(ScanBitmapEncoderTest, RunsAndForm) {
    const std::vector<std::uint32_t> zeros(2049, 0U);
    const std::vector<std::uint32_t> ones(2049, ~0U);
    const BitmapCase cases[] = {
        {"four lowest bits", {0x0000000F}, 1, {0x1c0004}, "65537,1c0004"},
        // More runs than words: the raw form, whose first number stays below 65536; encoding
        // stops at the first run too many.
        {"bits 4..7", {0x000000F0}, 1, {0x40000, 0x180004}, "1,f0"},
        {"four lowest bits of every byte", {0x0F0F0F0F}, 1, {0x40004, 0x40004}, "1,f0f0f0f"},
        {"bits 4..7 of two words", {0x000000F0, 0U}, 2, {0x40000, 0x380004}, "131074,40000,380004"},
        {"all ones", {~0U}, 1, {0x20}, "65537,20"},
        {"all zeros", {0U}, 1, {0x200000}, "65537,200000"},
        {"ones then zeros across words", {~0U, 0U}, 2, {0x200020}, "131073,200020"},
        // Counts beyond 16 bits go on in the next word.
        {"a whole line of zeros", zeros, 2049, {0xffff0000, 0x210000}, "134283266,ffff0000,210000"},
        {"a whole line of ones", ones, 2049, {0xffff, 0x21}, "134283266,ffff,21"},
        // Sizes outside the buffer are cut to it; missing words are zeros.
        {"negative count", {0x1}, -64, {}, "0"},
        {"count beyond the buffer", {0x1}, 70000, {0xffff0001, 0x200000}, "134283266,ffff0001,200000"},
    };
    ScanBitmapEncoder encoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BitmapText(c, encoder), c.text);
        EXPECT_EQ(encoder.Runs(), c.runs);
    }
}

TEST(ScanBitmapEncoderTest, RunsStopOnceTheyOutnumberTheWords) {
    // Alternating bits: 16 runs a word, far more runs than words: the raw form.
    const std::vector<std::uint32_t> alternating(2049, 0x55555555U);
    ScanBitmapEncoder encoder;
    encoder.SetBitmap(alternating, 2049);
    encoder.Encode();
    EXPECT_EQ(encoder.runCount, 2050U);
    EXPECT_EQ(encoder.Runs().size(), 2050U);
    EXPECT_FALSE(encoder.IsPacked());
    const std::string& text = encoder.Format();
    EXPECT_EQ(text.substr(0, 14), "2049,55555555,");
    EXPECT_EQ(text.size(), 4U + 2049U * 9U);
}

struct PowerCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int length;
    std::string text;
    int words;
};

TEST(ScanPowerEncoderTest, PairsOfEqualBytes) {
    const PowerCase cases[] = {
        {"ten bytes of 5, padded to twelve", std::vector<std::uint8_t>(10, 5), 10, "2000a05", 1},
        {"four different bytes", {1, 2, 3, 4}, 4, "1020101,1040103", 2},
        {"300 equal bytes", std::vector<std::uint8_t>(300, 7), 300, "2d07ff07", 1},
        {"600 zero bytes", std::vector<std::uint8_t>(600, 0), 600, "ff00ff00,5a00", 2},
        {"no bytes", {}, 0, "", 0},
        {"negative length", {1, 2}, -64, "", 0},
        // Three level bytes left after whole words are padded, never dropped.
        {"65,535 bytes", std::vector<std::uint8_t>(65535, 9), 65535,
         [] {
             std::string text;
             for (int i = 0; i < 128; ++i) text += i == 0 ? "ff09ff09" : ",ff09ff09";
             return text + ",100ff09";
         }(),
         129},
    };
    ScanPowerEncoder encoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encoder.Encode(c.bytes, c.length), c.text);
        EXPECT_EQ(encoder.PairWordCount(), c.words);
    }
}

TEST(ScanPowerEncoderTest, EveryByteOfTheWorstCaseIsKept) {
    std::vector<std::uint8_t> alternating(65536);
    for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = static_cast<std::uint8_t>(i % 2);
    ScanPowerEncoder encoder;
    const std::string& text = encoder.Encode(alternating, 70000);
    EXPECT_EQ(encoder.wordCount, 16384);
    ASSERT_EQ(encoder.PairWordCount(), 32768);
    for (const std::uint32_t word : encoder.PairWords()) ASSERT_EQ(word, 0x01010100U);
    EXPECT_EQ(text.size(), 32768U * 8U - 1U);
}

}  // namespace
}  // namespace machine
