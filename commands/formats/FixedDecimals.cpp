/*
 * Appends a number to a string with a fixed count of decimals, rounded exactly as its binary value
 * demands, ties to even. Values with 0 to 10 decimals are scaled to a 64-bit integer by 128-bit
 * arithmetic and written digit by digit; non-finite values, other counts and results too large for
 * 64 bits go through std::to_chars instead.
 */
#include "commands/formats/FixedDecimals.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace kestrix {

namespace {

constexpr std::array<uint64_t, 11> kPowersOfTen = {1,       10,       100,       1000,       10000,      100000,
                                                   1000000, 10000000, 100000000, 1000000000, 10000000000};

void AppendByToChars(std::string& out, double value, int decimals) {
    std::array<char, 400> digits{};
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, decimals).ptr;
    out.append(digits.data(), end);
}

// The value times 10^decimals rounded to the nearest integer, ties to even, computed exactly from
// the binary value; false when it does not fit in 64 bits.
bool ScaledMagnitude(double magnitude, int decimals, uint64_t* scaled) {
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    // The caller passes the absolute value, so the sign bit is clear and the shift leaves just the
    // biased exponent.
    const int biased = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent = biased - 1075;
    if (biased == 0) {
        exponent = -1074;  // subnormal
    } else {
        mantissa |= uint64_t{1} << 52;
    }
    // magnitude × 10^decimals = mantissa × 10^decimals × 2^exponent, with the product below 2^87.
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * kPowersOfTen[decimals];
    if (exponent >= 0) {
        if (exponent > 63) return false;
        const unsigned __int128 whole = product << exponent;
        // An 87-bit product shifted by up to 63 can run past 128 bits, so shifting back must give
        // the product again, or high bits were lost.
        if (whole >> 64 != 0 || (whole >> exponent) != product) return false;
        *scaled = static_cast<uint64_t>(whole);
        return true;
    }
    const int shift = -exponent;
    if (shift >= 127) {
        *scaled = 0;  // far below half a unit of the last decimal
        return true;
    }
    const unsigned __int128 quotient = product >> shift;
    const unsigned __int128 remainder = product - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    unsigned __int128 rounded = quotient;
    // For 0.125 with 2 decimals the quotient is 12 and the remainder exactly half; 12 is even, so
    // it stays and the text is 0.12.
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++rounded;
    if (rounded >> 64 != 0) return false;
    *scaled = static_cast<uint64_t>(rounded);
    return true;
}

}  // namespace

void AppendFixedDecimals(std::string& out, double value, int decimals) {
    uint64_t scaled = 0;
    if (decimals < 0 || decimals > 10 || !std::isfinite(value) ||
        !ScaledMagnitude(std::fabs(value), decimals, &scaled)) {
        return AppendByToChars(out, value, decimals);
    }
    const uint64_t unit = kPowersOfTen[decimals];
    const uint64_t whole = scaled / unit, fraction = scaled % unit;
    std::array<char, 48> text{};
    char* end = text.data();
    if (std::signbit(value)) *end++ = '-';
    end = std::to_chars(end, text.data() + text.size(), whole).ptr;
    if (decimals > 0) {
        *end++ = '.';
        uint64_t rest = fraction;
        // Filled from the right so that leading zeros stay: a fraction of 5 with 3 decimals gives
        // 005.
        for (int i = decimals - 1; i >= 0; --i) {
            end[i] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        end += decimals;
    }
    out.append(text.data(), end);
}

}  // namespace kestrix
