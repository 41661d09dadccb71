#pragma once
// What a figure covers on the surface, before any colour is applied: single pixels (the one-pixel
// lines) or horizontal runs (fills and wide lines).
#include <cstdint>
#include <vector>

namespace gdi {

// A pixel as one number: row in the high word, column in the low word.
using PixelKey = std::uint64_t;

constexpr PixelKey MakePixelKey(std::int32_t x, std::int32_t y) {
    return (std::uint64_t(std::uint32_t(y)) << 32) | std::uint32_t(x);
}
constexpr std::int32_t PixelKeyX(PixelKey key) { return std::int32_t(std::uint32_t(key)); }
constexpr std::int32_t PixelKeyY(PixelKey key) { return std::int32_t(key >> 32); }

// The pixels x0 .. x1 - 1 of row y.
struct Span {
    std::int32_t y = 0;
    std::int32_t x0 = 0;
    std::int32_t x1 = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// Sorts by row and column and merges runs that overlap or touch; empty runs go.
void NormalizeSpans(std::vector<Span>& spans);

}  // namespace gdi
