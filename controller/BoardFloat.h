#pragma once
// The board processor's 32-bit floating-point format: bits 31..24 the exponent as a signed byte,
// bit 23 the sign, bits 22..0 the fraction, stored complemented for negative values. The word
// 0x80000000 is zero; the IEEE zero converts to 0x81000000, which the board reads as a tiny
// number, as it always has.
#include <cstdint>

namespace kmx {

constexpr int32_t kBoardFloatZero = static_cast<int32_t>(0x80000000u);

// Rounds x to the nearest IEEE single first.
int32_t ieee_to_dsp_float(double x);
double dsp_to_ieee_float(int32_t w);

}  // namespace kmx
