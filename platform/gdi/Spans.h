#pragma once
// What a primitive covers on the surface, before any colour is applied: single pixels (the
// one-pixel lines) or horizontal runs (fills and wide lines). A primitive touches every pixel it
// covers exactly once, whatever its pieces overlap, so that inverting raster operations draw
// overlaps visibly and a second drawing restores the picture.
#include <cstdint>
#include <vector>

namespace gdi {

// A pixel as one sortable number: row in the high word, column in the low word (both >= 0).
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

// The runs of a set of pixels (sorted and made unique here).
std::vector<Span> SpansFromPixels(std::vector<PixelKey> pixels);

// Both inputs normalized; the result is normalized.
std::vector<Span> SubtractSpans(const std::vector<Span>& from, const std::vector<Span>& remove);
std::vector<Span> UniteSpans(const std::vector<Span>& a, const std::vector<Span>& b);

}  // namespace gdi
