#pragma once
// Bits of 32-bit words and of 1-bit bitmap rows, as the raster output packs them.
#include <cstdint>

namespace shell {

// 1 when bit n (0 the least significant) of the value is set; 0 for n outside 0..31.
int TestBit(uint32_t value, int n);

// Sets or inverts bit 31 - n of the word (n = 0 the most significant bit); n outside 0..31
// leaves the word as it is.
void SetBitMsbFirst(uint32_t* word, int n);
void FlipBitMsbFirst(uint32_t* word, int n);

// 1 when bit n of the 4-byte bit string is set, counted from the most significant bit of
// byte 0 (byte n / 8, mask 0x80 >> n % 8); 0 for n outside 0..31. This order differs from
// SetBitMsbFirst, which numbers the bits of a little-endian word.
int TestBitMsbFirst(const uint8_t* bits, int n);

}  // namespace shell
