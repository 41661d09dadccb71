#pragma once
// The raster operations, applied bit by bit to the red, green and blue bits of each pixel exactly
// as the Windows drawing interface defines them, and the surface they are applied to.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"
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
constexpr bool IsIdempotentRop2(int rop2) {
    // Checking one bit of each pen/destination combination covers all bits; worked out once for
    // every code.
    constexpr std::uint32_t kIdempotent = [] {
        std::uint32_t codes = 0;
        for (int code = R2_BLACK; code <= R2_WHITE; ++code) {
            bool idempotent = true;
            for (std::uint32_t pen : {0u, 1u}) {
                for (std::uint32_t destination : {0u, 1u}) {
                    const std::uint32_t once = ApplyRop2(code, pen, destination) & 1;
                    idempotent = idempotent && (ApplyRop2(code, pen, once) & 1) == once;
                }
            }
            if (idempotent) codes |= 1u << code;
        }
        return codes;
    }();
    return IsValidRop2(rop2) && ((kIdempotent >> rop2) & 1) != 0;
}

// destination = f(pattern, source, destination) from the truth table in bits 16..23.
std::uint32_t ApplyRop3(DWORD rop3, std::uint32_t pattern, std::uint32_t source, std::uint32_t destination);

// Remembers which pixels the figure being drawn has touched, so that it draws each pixel once
// however often its parts cover it. A byte per pixel of the box the figure lies in, in rows as
// long as the surface's, holds the number of the figure that last touched the pixel: each figure
// takes the next number, so nothing is cleared between figures (only the box's bytes, when the
// numbers run out every 255 figures), and neighbouring pixels never wait for each other's writes
// as the bits of one word would.
class TouchedPixels {
public:
    // Starts a new figure whose pixels all lie in `bounds`, a part of the surface.
    void Begin(const Surface& surface, const ClipBox& bounds);

    // The claims of the current figure, kept apart so that the compiler may hold their fields in
    // registers (for all it knows, the bytes written could be those fields).
    class Claims {
    public:
        // True the first time the figure asks for the pixel (its index on the surface), which
        // lies in the bounds.
        bool Claim(std::ptrdiff_t index) const {
            std::uint8_t& mark = marks_[index - origin_];
            if (mark == figure_) return false;
            mark = figure_;
            return true;
        }

        // Claims the pixels first .. end - 1 (indices on the surface) of one row of the bounds,
        // and calls draw(from, to) for each run of them that was not claimed before.
        template <class Draw>
        void ClaimRun(std::ptrdiff_t first, std::ptrdiff_t end, Draw&& draw) const {
            std::ptrdiff_t runStart = first;
            for (std::ptrdiff_t index = first; index < end; ++index) {
                if (!Claim(index)) {
                    if (runStart < index) draw(runStart, index);
                    runStart = index + 1;
                }
            }
            if (runStart < end) draw(runStart, end);
        }

    private:
        friend class TouchedPixels;

        std::uint8_t* marks_ = nullptr;
        std::ptrdiff_t origin_ = 0;  // the index of the bounds' corner
        std::uint8_t figure_ = 0;
    };

    Claims StartClaims();

private:
    std::vector<std::uint8_t> marks_;
    std::size_t usedBytes_ = 0;  // since the numbers last ran out
    std::ptrdiff_t origin_ = 0;
    std::uint8_t figure_ = 0;
};

// Draws the runs, which lie on the surface, with the operation. Without `touched`, pixels given
// twice are drawn twice; with it, only the pixels the figure has not touched yet are drawn (and
// become touched).
void DrawSpans(const Surface& surface, std::span<const Span> spans, PenOperation operation,
               TouchedPixels* touched = nullptr);

}  // namespace gdi
