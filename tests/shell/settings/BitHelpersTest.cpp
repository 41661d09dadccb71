/*
 * Checks bit helpers that number bits in different ways: from the low end of a word, from its top,
 * or through bytes in memory order. Positions outside 0 to 31 read as 0 and change nothing when
 * written.
 */
#include "shell/settings/BitHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace shell {
namespace {

TEST(BitHelpersTest, TestBitCountsFromTheLeastSignificantBit) {
    const uint32_t value = 0x80000005u;
    struct Case {
        int n;
        int expected;
    };
    // 0x80000005 has bits 0, 2 and 31 set.
    const Case cases[] = {{0, 1}, {1, 0}, {2, 1}, {31, 1}, {30, 0}, {-1, 0}, {32, 0}, {1000, 0}};
    for (const Case& c : cases) EXPECT_EQ(TestBit(value, c.n), c.expected) << c.n;
}

TEST(BitHelpersTest, MsbFirstSetAndFlipCountFromTheTopOfTheWord) {
    uint32_t word = 0;
    SetBitMsbFirst(&word, 0);
    EXPECT_EQ(word, 0x80000000u);
    SetBitMsbFirst(&word, 31);
    EXPECT_EQ(word, 0x80000001u);
    FlipBitMsbFirst(&word, 0);
    EXPECT_EQ(word, 0x00000001u);
    // Position 8 from the top is bit 31 - 8 = 23, which is 0x00800000.
    FlipBitMsbFirst(&word, 8);
    EXPECT_EQ(word, 0x00800001u);
    // Numbers outside the word leave it alone.
    SetBitMsbFirst(&word, 32);
    FlipBitMsbFirst(&word, -1);
    EXPECT_EQ(word, 0x00800001u);
}

TEST(BitHelpersTest, TestBitMsbFirstReadsBytesInMemoryOrder) {
    const uint8_t bits[4] = {0x80, 0x01, 0x00, 0x40};
    struct Case {
        int n;
        int expected;
    };
    // Within a byte the top bit comes first: the 0x01 in byte 1 is position 8 + 7 = 15, and the
    // 0x40 in byte 3 is 24 + 1 = 25.
    const Case cases[] = {{0, 1}, {1, 0}, {15, 1}, {8, 0}, {25, 1}, {31, 0}, {-1, 0}, {32, 0}};
    for (const Case& c : cases) EXPECT_EQ(TestBitMsbFirst(bits, c.n), c.expected) << c.n;
}

TEST(BitHelpersTest, SetBitMsbFirstNumbersTheBitsOfALittleEndianWord) {
    // n = 0 sets the top bit of the word, which is the top bit of the fourth byte in memory.
    uint32_t word = 0;
    SetBitMsbFirst(&word, 0);
    uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    if (bytes[3] != 0x80) GTEST_SKIP() << "not a little-endian machine";
    // Position 0 of the word is position 24 of its bytes here, so the word setter and the byte
    // reader cannot share bit numbers on such a machine.
    EXPECT_EQ(TestBitMsbFirst(bytes, 24), 1);
    EXPECT_EQ(TestBitMsbFirst(bytes, 0), 0);
}

}  // namespace
}  // namespace shell
