#pragma once
// Doubles as text with a fixed number of decimals, exactly as std::to_chars(..., fixed, decimals)
// writes them (the decimal nearest to the binary value, ties to even, a minus sign whenever the
// sign bit is set), at a fraction of its cost: the exporters write millions of coordinates, and
// to_chars' general path took most of an export's time.
#include <cstddef>

namespace kestrix {

// The most characters a value takes: a sign, the 309 digits of the largest double, the point and
// ten decimals.
inline constexpr std::size_t kFixedDecimalsRoom = 330;

// Writes the value with `decimals` (0 to 10) decimals at `out`, which has kFixedDecimalsRoom
// characters of room; returns the end of what was written.
char* WriteFixedDecimals(char* out, double value, int decimals);

}  // namespace kestrix
