/*
 * Tests, sets and flips single bits under different numbering orders, checking the range before
 * each shift because a shift by a negative count or by 32 is undefined.
 */
#include "shell/settings/BitHelpers.h"

namespace shell {

namespace {

bool IsBitNumber(int n) { return n >= 0 && n <= 31; }

uint32_t MsbFirstMask(int n) { return uint32_t{1} << (31 - n); }

}  // namespace

int TestBit(uint32_t value, int n) { return IsBitNumber(n) && (value >> n & 1u) != 0 ? 1 : 0; }

void SetBitMsbFirst(uint32_t* word, int n) {
    if (word && IsBitNumber(n)) *word |= MsbFirstMask(n);
}

void FlipBitMsbFirst(uint32_t* word, int n) {
    if (word && IsBitNumber(n)) *word ^= MsbFirstMask(n);
}

int TestBitMsbFirst(const uint8_t* bits, int n) {
    if (!bits || !IsBitNumber(n)) return 0;
    // n = 10 looks in byte 1 with mask 0x20.
    return (bits[n / 8] & (0x80u >> (n % 8))) != 0 ? 1 : 0;
}

}  // namespace shell
