/*
 * Converts between IEEE values and the board's float words by shifting the exponent bias of 127
 * and complementing the fraction of negative values.
 */
#include "controller/BoardFloat.h"

#include <bit>

namespace kmx {

namespace {

constexpr uint32_t kFractionMask = 0x7FFFFF;
constexpr uint32_t kSignBit = 0x800000;

}  // namespace

int32_t ieee_to_dsp_float(double x) {
    const uint32_t single = std::bit_cast<uint32_t>(static_cast<float>(x));
    // For 0.5 the biased exponent 126 gives -1, stored as 0xFF; 1.0 gives 0.
    const uint32_t exponent = (((single >> 23) & 0xFF) - 127) & 0xFF;
    const bool negative = (single >> 31) != 0;
    const uint32_t fraction = negative ? ~single & kFractionMask : single & kFractionMask;
    return static_cast<int32_t>(exponent << 24 | (negative ? kSignBit : 0) | fraction);
}

double dsp_to_ieee_float(int32_t w) {
    // Tested first because exponent 0x80 plus 127 is 0xFF, which would come out as infinity.
    if (w == kBoardFloatZero) return 0.0;
    const uint32_t word = static_cast<uint32_t>(w);
    const uint32_t exponent = ((word >> 24) + 127) & 0xFF;
    const bool negative = (word & kSignBit) != 0;
    const uint32_t fraction = negative ? ~word & kFractionMask : word & kFractionMask;
    return std::bit_cast<float>(exponent << 23 | (negative ? 1u << 31 : 0) | fraction);
}

}  // namespace kmx
