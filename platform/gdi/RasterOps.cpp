#include "platform/gdi/RasterOps.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace gdi {

namespace {

constexpr std::uint32_t kRgbBits = 0x00FFFFFF;
constexpr std::uint32_t kOpaque = 0xFF000000;

// One specialised loop per operation: the per-pixel work is then a few bit operations the
// compiler folds, which matters for the thousands of rubber-band lines of a redraw.
template <class Body>
void WithRop2(int rop2, Body&& body) {
    [&]<int... Index>(std::integer_sequence<int, Index...>) {
        ((rop2 == Index + 1 ? (body(std::integral_constant<int, Index + 1>{}), true) : false) ||
         ...);
    }(std::make_integer_sequence<int, 16>{});
}

template <int Rop2>
inline void DrawOne(std::uint32_t* pixel, std::uint32_t rgb) {
    *pixel = kOpaque | (ApplyRop2(Rop2, rgb, *pixel) & kRgbBits);
}

}  // namespace

bool IsIdempotentRop2(int rop2) {
    // Checking one bit of each pen/destination combination covers all bits.
    for (std::uint32_t pen : {0u, 1u}) {
        for (std::uint32_t destination : {0u, 1u}) {
            const std::uint32_t once = ApplyRop2(rop2, pen, destination) & 1;
            if ((ApplyRop2(rop2, pen, once) & 1) != once) return false;
        }
    }
    return true;
}

std::uint32_t ApplyRop3(DWORD rop3, std::uint32_t pattern, std::uint32_t source,
                        std::uint32_t destination) {
    switch (rop3) {
        case SRCCOPY: return source;
        case SRCAND: return source & destination;
        case SRCPAINT: return source | destination;
        case SRCINVERT: return source ^ destination;
        case NOTSRCCOPY: return ~source;
        default: break;
    }
    const std::uint32_t table = (rop3 >> 16) & 0xFF;
    std::uint32_t result = 0;
    for (int index = 0; index < 8; ++index) {
        if (!(table & (1u << index))) continue;
        const std::uint32_t p = (index & 4) ? pattern : ~pattern;
        const std::uint32_t s = (index & 2) ? source : ~source;
        const std::uint32_t d = (index & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    return result;
}

void TouchedPixels::Begin(std::int32_t width, std::int32_t height) {
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        bits_.assign((std::size_t(width) * std::size_t(height) + 63) / 64, 0);
    } else if (claimed_.size() > bits_.size() / 8) {
        std::fill(bits_.begin(), bits_.end(), 0);
    } else {
        for (std::uint32_t index : claimed_) bits_[index >> 6] = 0;
    }
    claimed_.clear();
}

void DrawPixels(const Surface& surface, std::span<const PixelKey> pixels, std::uint32_t rgb,
                int rop2, TouchedPixels* touched) {
    // Lines wander over the image, so most pixels are a cache miss; asking for pixels a little
    // ahead lets the misses overlap instead of queueing.
    constexpr std::size_t kLookAhead = 16;
    WithRop2(rop2, [&](auto code) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (i + kLookAhead < pixels.size()) {
                const PixelKey ahead = pixels[i + kLookAhead];
                __builtin_prefetch(surface.Row(PixelKeyY(ahead)) + PixelKeyX(ahead), 1);
            }
            const std::int32_t x = PixelKeyX(pixels[i]);
            const std::int32_t y = PixelKeyY(pixels[i]);
            if (touched == nullptr || touched->Claim(x, y)) {
                DrawOne<decltype(code)::value>(surface.Row(y) + x, rgb);
            }
        }
    });
}

void DrawSpans(const Surface& surface, std::span<const Span> spans, std::uint32_t rgb, int rop2,
               TouchedPixels* touched) {
    WithRop2(rop2, [&](auto code) {
        for (const Span& span : spans) {
            std::uint32_t* row = surface.Row(span.y);
            for (std::int32_t x = span.x0; x < span.x1; ++x) {
                if (touched == nullptr || touched->Claim(x, span.y)) {
                    DrawOne<decltype(code)::value>(row + x, rgb);
                }
            }
        }
    });
}

}  // namespace gdi
