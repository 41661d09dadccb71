// Painting device-independent bitmaps into the device context, pixel by pixel.
#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/RasterOps.h"

namespace gdi {

namespace {

// The first pixel and count of a range given by an origin and a signed size; a negative size
// reaches back from the origin, which stays inside the range.
struct Range {
    std::int64_t first = 0;
    std::int64_t count = 0;
};
// Origin 10 with size -3 gives first 8 and count 3, the pixels 8, 9 and 10. The sums are done in
// 64 bits, so an origin near the 32-bit limit does not wrap. PaintDib turns away zero sizes
// beforehand, so count is at least 1.
Range RangeOf(std::int64_t origin, std::int64_t size) {
    return size > 0 ? Range{origin, size} : Range{origin + size + 1, -size};
}

// Which of `sourceCount` pixels lands on destination pixel j of `destCount`: the one under the
// destination pixel's centre.
std::int64_t SourceOffset(std::int64_t j, std::int64_t destCount, std::int64_t sourceCount, bool mirrored) {
    // For 0 <= j < destCount the result stays within 0 .. sourceCount - 1. Shrinking 4 pixels to 2
    // picks offsets 1 and 3; enlarging 2 to 4 picks 0, 0, 1, 1. With equal counts it is j itself.
    // Mirroring counts the same offset from the far end.
    const std::int64_t offset = ((2 * j + 1) * sourceCount) / (2 * destCount);
    return mirrored ? sourceCount - 1 - offset : offset;
}

}  // namespace

// Works backwards from the destination: each visible pixel looks up the one source pixel under its
// centre, so enlarging leaves no gaps. Returns the height of the source rectangle, or 0 when a
// size is zero or there is no surface to draw on.
int DeviceContext::PaintDib(const DibReader& dib, std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth,
                            std::int32_t destHeight, std::int32_t xSrc, std::int32_t ySrc, std::int32_t srcWidth,
                            std::int32_t srcHeight, DWORD rop) {
    if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
    Surface surface;
    if (!AcquireSurface(surface)) return 0;
    const Range destX = RangeOf(ClampCoordinate(xDest), destWidth);
    const Range destY = RangeOf(ClampCoordinate(yDest), destHeight);
    const Range sourceX = RangeOf(xSrc, srcWidth);
    // In a bottom-up bitmap 10 rows high, ySrc 0 with srcHeight 4 means the lowest four rows, so
    // sourceTop becomes 10 - (0 + 4) = 6, counted from the top.
    const Range sourceRows = RangeOf(ySrc, srcHeight);
    // Source rows as seen on screen: a bottom-up bitmap counts its origin from the bottom.
    const std::int64_t sourceTop =
        dib.IsTopDown() ? sourceRows.first : dib.Height() - (sourceRows.first + sourceRows.count);
    // Two negative sizes cancel out: the picture is mirrored only when the signs differ.
    const bool mirrorX = (destWidth < 0) != (srcWidth < 0);
    const bool mirrorY = (destHeight < 0) != (srcHeight < 0);
    // The absolute value is taken in 64 bits because the most negative 32-bit height has no
    // positive 32-bit counterpart; the result is then capped to fit an int.
    const int rows = int(std::min<std::int64_t>(std::abs(std::int64_t(srcHeight)), INT32_MAX));

    const ClipBox clip = Clip();
    // Half-open ranges, x1 and y1 excluded. The pixel loops below do no further bounds check on
    // the destination, so they depend on this intersection with the clip box.
    const std::int64_t x0 = std::max<std::int64_t>(destX.first, clip.left);
    const std::int64_t x1 = std::min<std::int64_t>(destX.first + destX.count, clip.right);
    const std::int64_t y0 = std::max<std::int64_t>(destY.first, clip.top);
    const std::int64_t y1 = std::min<std::int64_t>(destY.first + destY.count, clip.bottom);
    // A picture clipped away entirely still counts as painted. SetDIBitsToDevice relies on this,
    // as it takes 0 for failure.
    if (x0 >= x1 || y0 >= y1) return rows;

    // Each destination column's source column, as an index into the ascending list of the
    // source columns needed (or -1 outside the bitmap).
    std::vector<std::int64_t> sourceColumn(std::size_t(x1 - x0));
    std::vector<std::int32_t> columns;
    for (std::int64_t x = x0; x < x1; ++x) {
        const std::int64_t column = sourceX.first + SourceOffset(x - destX.first, destX.count, sourceX.count, mirrorX);
        sourceColumn[std::size_t(x - x0)] = column;
        // The test comes before the narrowing, since a source rectangle may reach far outside the
        // bitmap.
        if (column >= 0 && column < dib.Width()) columns.push_back(std::int32_t(column));
    }
    // Enlarging repeats columns and mirroring reverses them, while ReadPixels wants them
    // ascending. Two columns mirrored onto four pixels give 1, 1, 0, 0; the list becomes 0, 1 and
    // the slots 1, 1, 0, 0.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::vector<std::int32_t> slot(sourceColumn.size(), -1);
    for (std::size_t i = 0; i < sourceColumn.size(); ++i) {
        const auto found = std::lower_bound(columns.begin(), columns.end(), sourceColumn[i]);
        if (found != columns.end() && *found == sourceColumn[i]) {
            slot[i] = std::int32_t(found - columns.begin());
        }
    }

    // Without a brush, or with a hollow one, the raster operation sees a pattern of 0.
    const std::uint32_t pattern = state_.brush && !state_.brush.IsHollow() ? ColorToRgb(state_.brush.Color()) : 0;
    std::vector<std::uint32_t> pixels(columns.size());
    // No row that passes the range test is negative, so -1 forces the first read. When enlarging
    // vertically, neighbouring destination rows share a source row, which is then decoded once.
    std::int64_t loadedRow = -1;
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::int64_t sourceRow =
            sourceTop + SourceOffset(y - destY.first, destY.count, sourceRows.count, mirrorY);
        // Destination rows that fall outside the bitmap keep their old pixels.
        if (sourceRow < 0 || sourceRow >= dib.Height()) continue;
        if (sourceRow != loadedRow) {
            dib.ReadPixels(std::int32_t(sourceRow), columns, pixels);
            loadedRow = sourceRow;
        }
        std::uint32_t* row = surface.Row(std::int32_t(y));
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::int32_t index = slot[std::size_t(x - x0)];
            if (index < 0) continue;
            const std::uint32_t source = pixels[std::size_t(index)];
            // Black arrives as 0xFF000000, so the top byte and not the colour tells a missing
            // pixel from a drawn one.
            if ((source >> 24) == 0) continue;  // left undefined by the bitmap
            std::uint32_t& target = row[x];
            // The operation combines the 24-bit colours only; the stored pixel is made opaque
            // whatever it yields.
            target = 0xFF000000 | (ApplyRop3(rop, pattern, source & 0x00FFFFFF, target & 0x00FFFFFF) & 0x00FFFFFF);
        }
    }
    return rows;
}

int DeviceContext::StretchDIBits(std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth,
                                 std::int32_t destHeight, std::int32_t xSrc, std::int32_t ySrc, std::int32_t srcWidth,
                                 std::int32_t srcHeight, std::span<const std::uint8_t> bits,
                                 std::span<const std::uint8_t> bitmapInfo, unsigned usage, DWORD rop) {
    if (usage != DIB_RGB_COLORS) return 0;
    const auto dib = DibReader::Open(bitmapInfo, bits);
    if (!dib) return 0;
    return PaintDib(*dib, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, rop);
}

int DeviceContext::StretchPackedDIB(std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth,
                                    std::int32_t destHeight, std::int32_t xSrc, std::int32_t ySrc,
                                    std::int32_t srcWidth, std::int32_t srcHeight,
                                    std::span<const std::uint8_t> packedDib, DWORD rop) {
    const auto dib = DibReader::OpenPacked(packedDib);
    if (!dib) return 0;
    return PaintDib(*dib, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, rop);
}

int DeviceContext::SetDIBitsToDevice(std::int32_t xDest, std::int32_t yDest, std::uint32_t width, std::uint32_t height,
                                     std::int32_t xSrc, std::int32_t ySrc, std::uint32_t startScan,
                                     std::uint32_t scanLines, std::span<const std::uint8_t> bits,
                                     std::span<const std::uint8_t> bitmapInfo, unsigned usage) {
    // Both sizes are cast to signed below, where a larger value would turn negative and be taken
    // as mirrored.
    if (usage != DIB_RGB_COLORS || width > INT32_MAX || height > INT32_MAX) return 0;
    // Rows outside the band read as undefined and leave the surface alone, so successive calls can
    // build up a picture band by band.
    const auto dib = DibReader::OpenBand(bitmapInfo, bits, startScan, scanLines);
    if (!dib) return 0;
    const int painted = PaintDib(*dib, xDest, yDest, std::int32_t(width), std::int32_t(height), xSrc, ySrc,
                                 std::int32_t(width), std::int32_t(height), SRCCOPY);
    // The result is the number of scan lines passed in, not the rows painted: a height of 100 with
    // 20 scan lines returns 20.
    return painted > 0 ? int(std::min<std::uint32_t>(scanLines, INT32_MAX)) : 0;
}

}  // namespace gdi
