#pragma once
// The raster operations, applied bit by bit to the red, green and blue bits of each pixel exactly
// as the Windows drawing interface defines them, and the surface they are applied to.
#include <algorithm>
#include <bit>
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

// A binary raster operation with its colour folded in. With the pen fixed, each result bit is 0,
// 1, the destination bit or its inverse, so every one of the sixteen codes becomes
// (destination & keep) ^ flip: worked out once per figure, the per-pixel work is then the same
// two bit operations whatever the code, with nothing to choose inside a loop.
struct PenOperation {
    std::uint32_t keep = 0;
    std::uint32_t flip = 0;

    void Apply(std::uint32_t& pixel) const { pixel = (pixel & keep) ^ flip; }
};

// The colour is 0x00RRGGBB; the pixels written are opaque.
constexpr PenOperation MakePenOperation(int rop2, std::uint32_t rgb) {
    constexpr std::uint32_t kRgbBits = 0x00FFFFFF;
    const std::uint32_t onBlack = ApplyRop2(rop2, rgb, 0) & kRgbBits;
    const std::uint32_t onWhite = ApplyRop2(rop2, rgb, kRgbBits) & kRgbBits;
    return PenOperation{onBlack ^ onWhite, onBlack | 0xFF000000};
}

// True when drawing a pixel twice gives what drawing it once gives, so that a primitive may
// touch a pixel more than once without changing the picture.
bool IsIdempotentRop2(int rop2);

// destination = f(pattern, source, destination) from the truth table in bits 16..23.
std::uint32_t ApplyRop3(DWORD rop3, std::uint32_t pattern, std::uint32_t source,
                        std::uint32_t destination);

// Remembers which pixels the figure being drawn has touched, so that it draws each pixel once
// however often its parts cover it. One bit per pixel, grouped in tiles of 8 × 8 pixels to a
// 64-bit word, so that a line running any way stays in one word for several pixels and the whole
// map stays in the cache; the tiles the figure has marked are listed, and only they are cleared
// for the next figure.
class TouchedPixels {
public:
    // Starts a new figure on a surface of this size.
    void Begin(std::int32_t width, std::int32_t height);

    // True the first time the figure asks for the pixel, which lies on the surface.
    bool Claim(std::int32_t x, std::int32_t y) {
        const std::uint32_t tile = TileOf(x, y);
        std::uint64_t& word = tiles_[tile];
        const std::uint64_t bit = std::uint64_t{1} << (((y & 7) << 3) | (x & 7));
        if (word & bit) return false;
        // Listed when first marked, so each tile at most once: the list never outgrows its
        // room, and needs no branch.
        marked_[markedCount_] = tile;
        markedCount_ += word == 0;
        word |= bit;
        return true;
    }

    // Claims the pixels x0 .. x1 - 1 of row y (on the surface) and calls draw(from, to) for each
    // run of them that was not claimed before.
    template <class Draw>
    void ClaimRun(std::int32_t y, std::int32_t x0, std::int32_t x1, Draw&& draw) {
        const int shift = (y & 7) << 3;
        std::int32_t pendingFrom = x0;  // a run not yet drawn, so that runs across tiles join
        std::int32_t pendingTo = x0;
        for (std::int32_t tileX = x0 & ~7; tileX < x1; tileX += 8) {
            const std::int32_t from = std::max(x0, tileX);
            const std::int32_t to = std::min(x1, tileX + 8);
            const std::uint64_t run = (((std::uint64_t{1} << (to - from)) - 1) << (from - tileX)) << shift;
            const std::uint32_t tile = TileOf(tileX, y);
            std::uint64_t& word = tiles_[tile];
            std::uint64_t fresh = (run & ~word) >> shift;
            if (fresh == 0) continue;
            marked_[markedCount_] = tile;
            markedCount_ += word == 0;
            word |= run;
            while (fresh != 0) {
                const int first = std::countr_zero(fresh);
                const int length = std::countr_one(fresh >> first);
                if (tileX + first != pendingTo) {
                    if (pendingFrom < pendingTo) draw(pendingFrom, pendingTo);
                    pendingFrom = tileX + first;
                }
                pendingTo = tileX + first + length;
                fresh &= ~(((std::uint64_t{1} << length) - 1) << first);
            }
        }
        if (pendingFrom < pendingTo) draw(pendingFrom, pendingTo);
    }

private:
    std::uint32_t TileOf(std::int32_t x, std::int32_t y) const {
        return (std::uint32_t(y) >> 3) * tilesPerRow_ + (std::uint32_t(x) >> 3);
    }

    std::vector<std::uint64_t> tiles_;
    std::vector<std::uint32_t> marked_;  // room for every tile, and one more
    std::size_t markedCount_ = 0;
    std::uint32_t tilesPerRow_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

// Draws the runs, which lie on the surface, with the operation. Without `touched`, pixels given
// twice are drawn twice; with it, only the pixels the figure has not touched yet are drawn (and
// become touched).
void DrawSpans(const Surface& surface, std::span<const Span> spans, PenOperation operation,
               TouchedPixels* touched = nullptr);

}  // namespace gdi
