#include "commands/formats/io/FixedDecimals.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kestrix {

namespace {

constexpr std::array<uint64_t, 11> kPowersOfTen = {1,       10,       100,       1000,       10000,      100000,
                                                   1000000, 10000000, 100000000, 1000000000, 10000000000};

// "00" to "99": two digits a step, where digit by digit took most of a coordinate's cost.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i)
        pairs[2 * i] = static_cast<char>('0' + i / 10), pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    return pairs;
}();

// The value times 10^Decimals rounded to the nearest integer, ties to even, computed exactly from
// the binary value; false when it does not fit in 64 bits.
template <int Decimals>
bool ScaledMagnitude(double magnitude, uint64_t* scaled) {
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent = biased - 1075;
    if (biased == 0) {
        exponent = -1074;  // subnormal
    } else {
        mantissa |= uint64_t{1} << 52;
    }
    // magnitude × 10^decimals = mantissa × 10^decimals × 2^exponent, with the product below 2^87.
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * kPowersOfTen[Decimals];
    if (exponent >= 0) {
        if (exponent > 63) return false;
        const unsigned __int128 whole = product << exponent;
        if (whole >> 64 != 0 || (whole >> exponent) != product) return false;
        *scaled = static_cast<uint64_t>(whole);
        return true;
    }
    const int shift = -exponent;
    if (shift < 64) {
        // The usual case (a magnitude above 2^-11): the quotient and remainder in 64-bit words.
        const auto low = static_cast<uint64_t>(product), high = static_cast<uint64_t>(product >> 64);
        if (high >> shift != 0) return false;
        uint64_t quotient = (low >> shift) | (high << (64 - shift));  // shift is at least 1 here
        const uint64_t remainder = low & ((uint64_t{1} << shift) - 1), half = uint64_t{1} << (shift - 1);
        if (remainder > half || (remainder == half && (quotient & 1) != 0)) {
            if (quotient == UINT64_MAX) return false;
            ++quotient;
        }
        *scaled = quotient;
        return true;
    }
    if (shift >= 127) {
        *scaled = 0;  // far below half a unit of the last decimal
        return true;
    }
    const unsigned __int128 quotient = product >> shift;
    const unsigned __int128 remainder = product - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    unsigned __int128 rounded = quotient;
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++rounded;
    if (rounded >> 64 != 0) return false;
    *scaled = static_cast<uint64_t>(rounded);
    return true;
}

// `Count` digits of `value` (below 10^Count), leading zeros kept, ending at `end`.
template <int Count>
void PutDigitsBackwards(char* end, uint64_t value) {
    if constexpr (Count >= 2) {
        std::memcpy(end - 2, &kDigitPairs[2 * (value % 100)], 2);
        PutDigitsBackwards<Count - 2>(end - 2, value / 100);
    } else if constexpr (Count == 1) {
        end[-1] = static_cast<char>('0' + value);
    }
}

// The integer without leading zeros; the common coordinates, below 10^4, without a loop.
char* PutWhole(char* out, uint64_t whole) {
    if (whole < 100) {
        if (whole < 10) {
            *out = static_cast<char>('0' + whole);
            return out + 1;
        }
        PutDigitsBackwards<2>(out + 2, whole);
        return out + 2;
    }
    if (whole < 10000) {
        if (whole < 1000) {
            PutDigitsBackwards<3>(out + 3, whole);
            return out + 3;
        }
        PutDigitsBackwards<4>(out + 4, whole);
        return out + 4;
    }
    return std::to_chars(out, out + 20, whole).ptr;
}

template <int Decimals>
char* WriteWithDecimals(char* out, double value) {
    uint64_t scaled = 0;
    if (!std::isfinite(value) || !ScaledMagnitude<Decimals>(std::fabs(value), &scaled))
        return std::to_chars(out, out + kFixedDecimalsRoom, value, std::chars_format::fixed, Decimals).ptr;
    constexpr uint64_t unit = kPowersOfTen[Decimals];
    const uint64_t whole = scaled / unit, fraction = scaled % unit;
    if (std::signbit(value)) *out++ = '-';
    out = PutWhole(out, whole);
    if constexpr (Decimals > 0) {
        *out++ = '.';
        out += Decimals;
        PutDigitsBackwards<Decimals>(out, fraction);
    }
    return out;
}

using Writer = char* (*)(char*, double);

template <size_t... Decimals>
constexpr std::array<Writer, sizeof...(Decimals)> WritersFor(std::index_sequence<Decimals...>) {
    return {&WriteWithDecimals<static_cast<int>(Decimals)>...};
}

// One writer per count of decimals, each with its powers of ten fixed.
constexpr auto kWriters = WritersFor(std::make_index_sequence<11>());

}  // namespace

char* WriteFixedDecimals(char* out, double value, int decimals) {
    if (decimals < 0 || decimals > 10)
        return std::to_chars(out, out + kFixedDecimalsRoom, value, std::chars_format::fixed, decimals).ptr;
    return kWriters[static_cast<size_t>(decimals)](out, value);
}

}  // namespace kestrix
