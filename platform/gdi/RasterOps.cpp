#include "platform/gdi/RasterOps.h"

#include <algorithm>

namespace gdi {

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
        tilesPerRow_ = (std::uint32_t(width) + 7) / 8;
        const std::size_t tiles = std::size_t(tilesPerRow_) * ((std::size_t(height) + 7) / 8);
        tiles_.assign(tiles, 0);
        marked_.assign(tiles + 1, 0);
    } else if (markedCount_ > tiles_.size() / 8) {
        std::fill(tiles_.begin(), tiles_.end(), 0);
    } else {
        for (std::size_t i = 0; i < markedCount_; ++i) tiles_[marked_[i]] = 0;
    }
    markedCount_ = 0;
}

void DrawSpans(const Surface& surface, std::span<const Span> spans, PenOperation operation, TouchedPixels* touched) {
    for (const Span& span : spans) {
        std::uint32_t* row = surface.Row(span.y);
        auto draw = [row, operation](std::int32_t from, std::int32_t to) {
            for (std::int32_t x = from; x < to; ++x) operation.Apply(row[x]);
        };
        if (touched == nullptr) {
            draw(span.x0, span.x1);
        } else {
            touched->ClaimRun(span.y, span.x0, span.x1, draw);
        }
    }
}

}  // namespace gdi
