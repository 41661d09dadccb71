#pragma once
// The raster operations, applied bit by bit to the red, green and blue bits of each pixel exactly
// as the Windows drawing interface defines them, and the surface they are applied to.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/Spans.h"
#include "platform/gdi/Types.h"

namespace gdi {

// A 32-bit raster image in memory: pixels 0xAARRGGBB, stride in pixels.
struct Surface {
    std::uint32_t* bits = nullptr;
    std::ptrdiff_t stride = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::uint32_t* Row(std::int32_t y) const { return bits + y * stride; }
};

// COLORREF (0x00BBGGRR) to and from the surface's 0x00RRGGBB order.
constexpr std::uint32_t ColorToRgb(COLORREF color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
constexpr COLORREF RgbToColor(std::uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

constexpr bool IsValidRop2(int rop2) { return rop2 >= R2_BLACK && rop2 <= R2_WHITE; }

// destination = f(pen, destination); the code's truth table is (code - 1), indexed by
// pen × 2 + destination.
constexpr std::uint32_t ApplyRop2(int rop2, std::uint32_t pen, std::uint32_t destination) {
    const int table = rop2 - 1;
    std::uint32_t result = 0;
    if (table & 8) result |= pen & destination;
    if (table & 4) result |= pen & ~destination;
    if (table & 2) result |= ~pen & destination;
    if (table & 1) result |= ~pen & ~destination;
    return result;
}

// True when drawing a pixel twice gives what drawing it once gives, so that a primitive may
// touch a pixel more than once without changing the picture.
bool IsIdempotentRop2(int rop2);

// destination = f(pattern, source, destination) from the truth table in bits 16..23.
std::uint32_t ApplyRop3(DWORD rop3, std::uint32_t pattern, std::uint32_t source,
                        std::uint32_t destination);

// Remembers which pixels the figure being drawn has touched, so that it draws each pixel once
// however often its parts cover it: one bit per pixel (small enough to stay in the cache), and
// the list of bits set, which the next figure clears.
class TouchedPixels {
public:
    // Starts a new figure on a surface of this size.
    void Begin(std::int32_t width, std::int32_t height);
    // True the first time the figure asks for the pixel.
    bool Claim(std::int32_t x, std::int32_t y) {
        const std::uint32_t index = std::uint32_t(y) * std::uint32_t(width_) + std::uint32_t(x);
        std::uint64_t& word = bits_[index >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (index & 63);
        if (word & bit) return false;
        word |= bit;
        claimed_.push_back(index);
        return true;
    }

private:
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> claimed_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

// Draws the colour (0x00RRGGBB) with the binary raster operation into the pixels given, which lie
// on the surface. Without `touched`, pixels given twice are drawn twice; with it, only the pixels
// the figure has not touched yet are drawn (and become touched).
void DrawPixels(const Surface& surface, std::span<const PixelKey> pixels, std::uint32_t rgb,
                int rop2, TouchedPixels* touched = nullptr);
void DrawSpans(const Surface& surface, std::span<const Span> spans, std::uint32_t rgb, int rop2,
               TouchedPixels* touched = nullptr);

}  // namespace gdi
