/*
 * Combines pixels by raster operation and paints runs onto a surface. For a figure that must draw
 * each pixel once, Begin picks the figure's number, StartClaims hands out a view of the marks, and
 * DrawSpans paints only the pixels it can still claim.
 */
#include "platform/gdi/RasterOps.h"

#include <algorithm>

namespace gdi {

std::uint32_t ApplyRop3(DWORD rop3, std::uint32_t pattern, std::uint32_t source, std::uint32_t destination) {
    switch (rop3) {
    case SRCCOPY:
        return source;
    case SRCAND:
        return source & destination;
    case SRCPAINT:
        return source | destination;
    case SRCINVERT:
        return source ^ destination;
    case NOTSRCCOPY:
        return ~source;
    default:
        break;
    }
    // Each set bit adds the pixels' bits that match its index. PATCOPY has table 0xF0, bits 4 to
    // 7, whose indices all include the 4, so together they give the pattern alone.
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

void TouchedPixels::Begin(const Surface& surface, const ClipBox& bounds) {
    origin_ = std::ptrdiff_t(bounds.top) * surface.stride + bounds.left;
    // The last row needs only its own width: 10 columns by 3 rows at stride 100 take 2 × 100 + 10
    // = 210 bytes.
    const std::size_t bytes = bounds.IsEmpty()
                                  ? 0
                                  : std::size_t(bounds.bottom - bounds.top - 1) * std::size_t(surface.stride) +
                                        std::size_t(bounds.right - bounds.left);
    // Growing may move the marks, so claims taken before this call must not be used after it. New
    // bytes are 0, which is no figure's number.
    if (bytes > marks_.size()) marks_.resize(bytes, 0);
    // The next number would wrap round and old marks could match again, so the bytes used since
    // the last clearing are zeroed and counting restarts at 1.
    if (figure_ == 255) {
        std::fill(marks_.begin(), marks_.begin() + std::ptrdiff_t(usedBytes_), 0);
        figure_ = 0;
        usedBytes_ = 0;
    }
    ++figure_;
    usedBytes_ = std::max(usedBytes_, bytes);
}

TouchedPixels::Claims TouchedPixels::StartClaims() {
    Claims claims;
    claims.marks_ = marks_.data();
    claims.origin_ = origin_;
    claims.figure_ = figure_;
    return claims;
}

void DrawSpans(const Surface& surface, std::span<const Span> spans, PenOperation operation, TouchedPixels* touched) {
    TouchedPixels::Claims claims;
    // Does not start a new figure: several calls after one Begin share their marks.
    if (touched) claims = touched->StartClaims();
    for (const Span& span : spans) {
        std::uint32_t* row = surface.Row(span.y);
        auto draw = [row, operation](std::int32_t from, std::int32_t to) {
            for (std::int32_t x = from; x < to; ++x) operation.Apply(row[x]);
        };
        if (touched == nullptr) {
            draw(span.x0, span.x1);
        } else {
            // Marks are indexed by position on the surface, so columns are shifted by the row's
            // start and back again for drawing.
            const std::ptrdiff_t rowStart = std::ptrdiff_t(span.y) * surface.stride;
            claims.ClaimRun(rowStart + span.x0, rowStart + span.x1, [&](std::ptrdiff_t from, std::ptrdiff_t to) {
                draw(std::int32_t(from - rowStart), std::int32_t(to - rowStart));
            });
        }
    }
}

}  // namespace gdi
