/*
 * Moves raw pixel values about inside packed DIBs without looking a colour up in the palette, so
 * the colour table stays valid as it is. Mirroring works in place on rows the caller owns. Turning
 * and resampling share another path: UncompressedLayout accepts the source, BlankBlockOfSize makes
 * a block with the source's header, masks and colour table and zeroed rows, and a loop then fills
 * the output from source rows found with RowFromTop. The zeroed rows matter because PutPixel ORs
 * shallow pixels in. New blocks are stored bottom-up, whatever the source's row order.
 */
#include "core/model/entities/image/DibTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace ux {

namespace {

// Bytes that the first `width` pixels of a row occupy.
std::size_t UsedRowBytes(std::int64_t width, int bitCount) {
    // Rounds the bits up to whole bytes and leaves out the row's padding: 10 pixels of 1 bit give
    // 17 / 8 = 2 bytes, 3 pixels of 4 bits give 19 / 8 = 2.
    return static_cast<std::size_t>((width * bitCount + 7) / 8);
}

// One pixel's raw value: a palette index or the pixel's little-endian bytes.
std::uint32_t PixelAt(const std::uint8_t* row, std::int64_t x, int bitCount) {
    switch (bitCount) {
    case 1:
        // The leftmost pixel sits in the most significant bit: x = 10 is byte 1, shifted right by
        // 7 - 2 = 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        // An even x takes the high half of the byte, an odd x the low half.
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    default: {
        const int bytes = bitCount / 8;
        const std::uint8_t* p = row + x * bytes;
        std::uint32_t value = 0;
        // Built byte by byte, so the result does not depend on the machine's byte order: 10 20 30
        // (hex) becomes 0x302010, and PutPixel writes the same three bytes back.
        for (int i = 0; i < bytes; ++i) value |= std::uint32_t{p[i]} << (8 * i);
        return value;
    }
    }
}

// Writes a pixel whose bits are still 0 in the row (1 and 4 bits are ORed in).
void PutPixel(std::uint8_t* row, std::int64_t x, int bitCount, std::uint32_t value) {
    switch (bitCount) {
    case 1:
        row[x >> 3] |= static_cast<std::uint8_t>((value & 1u) << (7 - (x & 7)));
        break;
    case 4:
        row[x >> 1] |= static_cast<std::uint8_t>((value & 0xFu) << ((x & 1) ? 0 : 4));
        break;
    default: {
        const int bytes = bitCount / 8;
        std::uint8_t* p = row + x * bytes;
        // Deeper pixels are overwritten, not ORed, and value bits beyond the pixel's own bytes are
        // dropped.
        for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    }
}

// The pixel shown around a turned picture.
std::uint32_t BackgroundPixel(int bitCount) {
    switch (bitCount) {
    case 1:
        return 1;
    case 4:
        return 0;
    default:
        // One value serves 8, 16, 24 and 32 bits, because PutPixel keeps just the low bytes that
        // fit the pixel.
        return 0xFFFFFFFFu;
    }
}

// Cosine and sine of a turn in whole degrees, exact at quarter turns so that those move pixels
// without rounding.
void TurnCosSin(int degrees, double& c, double& s) {
    // Expects an angle already brought into 0 to 359: -90 would miss the exact cases and take the
    // rounded ones, where the cosine of a quarter turn is a tiny number instead of 0.
    switch (degrees) {
    case 90:
        c = 0, s = 1;
        return;
    case 180:
        c = -1, s = 0;
        return;
    case 270:
        c = 0, s = -1;
        return;
    default: {
        const double radians = degrees * std::numbers::pi / 180;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    }
}

// The turned picture's bounding box, a hair's tolerance keeping an exact fit from gaining a pixel.
std::int64_t TurnedExtent(double a, double b) {
    // A 100 x 50 picture turned by 45 degrees is 70.71 + 35.36 = 106.07 wide, so 107 pixels. At 90
    // degrees the width is 0 + 50, and the tolerance makes sure that it stays 50. The lower bound
    // of 1 keeps a side from vanishing.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(std::fabs(a) + std::fabs(b) - 1e-6)));
}

// 64-bit sides let the product be compared with the pixel limit without wrapping at 32 bits: 70000
// x 70000 is already 4,900,000,000.
struct BlockSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// A block of the source's header, masks and colour table with the new size, and zeroed rows.
image::Result<DibBlock> BlankBlockOfSize(DibBytes dib, const DibLayout& source, BlockSize size) {
    // Tested before the allocation, so an oversized request costs no memory.
    if (size.width * size.height > image::kMaxPixels)
        return image::MakeError(image::ErrorKind::TooLarge, "the new picture would be " + std::to_string(size.width) +
                                                                " x " + std::to_string(size.height) + " pixels");
    // The header is dereferenced without a test: both callers get here only after
    // UncompressedLayout has accepted the picture.
    const bool info = ReadDibHeader(dib)->IsInfo();
    // The older core header stores its sides in 16 bits, where a width of 70000 would wrap to
    // 4464.
    if (!info && (size.width > 0xFFFF || size.height > 0xFFFF))
        return image::MakeError(image::ErrorKind::TooLarge, "the new picture is too large for its header");
    const std::size_t rowBytes = DIBRowBytes(size.width, source.bitCount);
    DibBlock block(source.bitsOffset + rowBytes * static_cast<std::size_t>(size.height), 0);
    // Everything in front of the pixels is copied as it stands; the fields that depend on the size
    // are then replaced below.
    std::copy_n(dib.data(), source.bitsOffset, block.data());
    if (info) {
        gdi::BITMAPINFOHEADER header = InfoHeaderOf(block);
        header.biWidth = static_cast<std::int32_t>(size.width);
        // A positive height means bottom-up rows, even when the source was top-down. Both callers
        // rely on this when they write row i from the top at stored row height - 1 - i.
        header.biHeight = static_cast<std::int32_t>(size.height);
        header.biSizeImage = static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(size.height));
        StoreInfoHeader(block, header);
    } else {
        gdi::BITMAPCOREHEADER header;
        // Copied out and back with memcpy because the block is plain bytes, with no header object
        // in it to point at.
        std::memcpy(&header, block.data(), sizeof header);
        header.bcWidth = static_cast<std::uint16_t>(size.width);
        header.bcHeight = static_cast<std::uint16_t>(size.height);
        std::memcpy(block.data(), &header, sizeof header);
    }
    return block;
}

// Row y of the picture counted from the top, whichever way the rows are stored.
const std::uint8_t* RowFromTop(DibBytes dib, const DibLayout& layout, std::int64_t y) {
    // In a bottom-up picture 10 rows high, the top row y = 0 is stored row 9.
    const std::int64_t stored = layout.topDown ? y : layout.height - 1 - y;
    return dib.data() + layout.bitsOffset + static_cast<std::size_t>(stored) * layout.rowBytes;
}

// Pixel x of the output row takes pixel columns[x] of the input row.
void CopyPixels(const std::uint8_t* in, std::uint8_t* out, const std::vector<std::int64_t>& columns, int bits) {
    // Pixels under 8 bits share bytes, so they must be taken apart and packed again one by one.
    // The output row has to be zeroed beforehand.
    if (bits < 8) {
        for (std::size_t x = 0; x < columns.size(); ++x)
            PutPixel(out, static_cast<std::int64_t>(x), bits, PixelAt(in, columns[x], bits));
        return;
    }
    // Input and output have the same depth, so whole pixels can be copied as bytes.
    const std::size_t bytes = static_cast<std::size_t>(bits / 8);
    for (std::size_t x = 0; x < columns.size(); ++x)
        std::memcpy(out + x * bytes, in + static_cast<std::size_t>(columns[x]) * bytes, bytes);
}

// Keeps the printed size: the pixels per metre grow with the number of pixels.
void ScaleResolution(DibBlock& block, const DibLayout& source, std::int64_t width, std::int64_t height) {
    // A core header has no resolution fields to scale.
    if (!ReadDibHeader(block)->IsInfo()) return;
    const auto scaled = [](std::int32_t pels, std::int64_t now, std::int64_t before) {
        // Multiplied in 64 bits and clamped to the field's range: 2835 pixels per metre with the
        // width going from 100 to 200 becomes 2835 * 200 / 100 = 5670.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(pels * now / before, INT32_MIN, INT32_MAX));
    };
    gdi::BITMAPINFOHEADER header = InfoHeaderOf(block);
    header.biXPelsPerMeter = scaled(header.biXPelsPerMeter, width, source.width);
    header.biYPelsPerMeter = scaled(header.biYPelsPerMeter, height, source.height);
    StoreInfoHeader(block, header);
}

}  // namespace

void SetPixelBit(std::uint8_t& byte, int bit, int value) {
    // Just the low three bits of the position count, so bit 9 addresses bit 1.
    const auto mask = static_cast<std::uint8_t>(1u << (bit & 7));
    byte = static_cast<std::uint8_t>(byte & ~mask);
    if (value != 0) byte |= mask;
}

bool ReverseDIBRow(std::span<std::uint8_t> row, std::int32_t width, int bitCount) {
    if (!IsPixelDepth(bitCount) || width < 0) return false;
    const std::size_t used = UsedRowBytes(width, bitCount);
    if (row.size() < used) return false;
    if (bitCount >= 8) {
        const std::size_t bytes = static_cast<std::size_t>(bitCount / 8);
        // Pixels are swapped from both ends inwards, and the bytes within a pixel keep their
        // order, so the colour channels do not change places. The middle pixel of an odd width
        // stays, and a width of 0 swaps nothing.
        for (std::int64_t left = 0, right = width - 1; left < right; ++left, --right)
            std::swap_ranges(row.data() + left * bytes, row.data() + (left + 1) * bytes, row.data() + right * bytes);
        return true;
    }
    // The packed row is read from a copy, since the pixels written at the left would destroy ones
    // still to be read.
    const std::vector<std::uint8_t> source(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(used));
    // PutPixel ORs into the row, so the old bits must go first; this also leaves the spare bits at
    // 0.
    std::fill_n(row.data(), used, 0);
    // Reversing the bytes alone would not do: with 10 pixels of 1 bit the 6 spare bits of the last
    // byte would come first. Here pixel 9 lands in bit 7 of byte 0.
    for (std::int64_t x = 0; x < width; ++x)
        PutPixel(row.data(), x, bitCount, PixelAt(source.data(), width - 1 - x, bitCount));
    return true;
}

bool FlipDIB(std::span<std::uint8_t> rows, std::int32_t width, std::int32_t height, int bitCount, bool across) {
    if (!IsPixelDepth(bitCount) || width <= 0 || height <= 0) return false;
    const std::uint64_t rowBytes = DIBRowBytes(width, bitCount);
    // Dividing the buffer size avoids a product that could overflow: 5 rows of 8 bytes in a buffer
    // of 39 give 39 / 5 = 7, less than 8, and are refused.
    if (rowBytes > rows.size() / static_cast<std::uint64_t>(height)) return false;
    const auto stride = static_cast<std::size_t>(rowBytes);
    auto rowAt = [&](std::int64_t i) { return rows.subspan(static_cast<std::size_t>(i) * stride, stride); };
    if (across) {
        // The result needs no test, as the depth, the width and the row length were checked above.
        for (std::int32_t i = 0; i < height; ++i) ReverseDIBRow(rowAt(i), width, bitCount);
        return true;
    }
    // Whole rows are exchanged, padding included. With 5 rows the pairs are 0 and 4, then 1 and 3.
    for (std::int64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rowAt(top).begin(), rowAt(top).end(), rowAt(bottom).begin());
    return true;
}

image::Result<DibBlock> RotateDIB(DibBytes dib, int degrees) {
    const auto source = UncompressedLayout(dib);
    if (!source)
        return image::MakeError(image::ErrorKind::Unsupported, "only whole uncompressed pictures can be turned");
    // The remainder keeps the sign in C++, so 360 is added and the remainder taken again: -450
    // gives -90, then 270.
    const int turn = ((degrees % 360) + 360) % 360;
    if (turn == 0) return CopyHandle(dib);
    double c = 1, s = 0;
    TurnCosSin(turn, c, s);
    const double w = source->width, h = source->height;
    const BlockSize size{TurnedExtent(w * c, h * s), TurnedExtent(w * s, h * c)};
    // A picture within the bound that the turn takes past it: the turn is the cause, and the
    // operator can change it or the picture.
    if (size.width * size.height > image::kMaxPixels)
        return image::MakeError(image::ErrorKind::TooLarge,
                                "turned by " + std::to_string(turn) + " degrees, the picture of " +
                                    std::to_string(source->width) + " x " + std::to_string(source->height) +
                                    " pixels would take " + std::to_string(size.width) + " x " +
                                    std::to_string(size.height) + " pixels, more than the " +
                                    std::to_string(image::kMaxPixels) + " (16384 x 16384) a picture may have");
    auto made = BlankBlockOfSize(dib, *source, size);
    if (!made) return made;
    DibBlock& block = *made;
    const int bits = source->bitCount;
    const std::size_t rowBytes = DIBRowBytes(size.width, bits);
    const std::uint32_t background = BackgroundPixel(bits);
    // Destination pixel (j, i), rows counted from the top, maps back to the source through the
    // turn about both centres.
    const double targetX = (size.width - 1) / 2.0, targetY = (size.height - 1) / 2.0;
    const double sourceX = (w - 1) / 2, sourceY = (h - 1) / 2;
    // The loops run over the output and look up a source pixel for each position, so the turned
    // picture has no holes, as it could if source pixels were pushed outwards.
    for (std::int64_t i = 0; i < size.height; ++i) {
        std::uint8_t* out =
            block.data() + source->bitsOffset + static_cast<std::size_t>(size.height - 1 - i) * rowBytes;
        const double dy = i - targetY;
        for (std::int64_t j = 0; j < size.width; ++j) {
            const double dx = j - targetX;
            // Turning 4 x 2 by 90 degrees gives 2 x 4. For j = 0, i = 0, dx is -0.5 and dy -1.5,
            // so u = floor(-1.5 + 1.5 + 0.5) = 0 and v = floor(0.5 + 0.5 + 0.5) = 1: the top left
            // corner takes the source's bottom left pixel, a clockwise turn. Floor matters below
            // zero, where a plain cast would pull -0.3 to 0 and count it as inside.
            const auto u = static_cast<std::int64_t>(std::floor(dx * c + dy * s + sourceX + 0.5));
            const auto v = static_cast<std::int64_t>(std::floor(-dx * s + dy * c + sourceY + 0.5));
            const bool inside = u >= 0 && v >= 0 && u < source->width && v < source->height;
            PutPixel(out, j, bits, inside ? PixelAt(RowFromTop(dib, *source, v), u, bits) : background);
        }
    }
    return made;
}

image::Result<DibBlock> ResampleDIB(DibBytes dib, std::int32_t width, std::int32_t height) {
    const auto source = UncompressedLayout(dib);
    if (!source)
        return image::MakeError(image::ErrorKind::Unsupported, "only whole uncompressed pictures can be resampled");
    if (width < 1 || height < 1)
        return image::MakeError(image::ErrorKind::InvalidArgument, "a picture cannot be resampled to nothing");
    auto made = BlankBlockOfSize(dib, *source, BlockSize{width, height});
    if (!made) return made;
    DibBlock& block = *made;
    // Needed here because BlankBlockOfSize copies the source's resolution unchanged.
    ScaleResolution(block, *source, width, height);
    const int bits = source->bitCount;
    const std::size_t rowBytes = DIBRowBytes(width, bits);
    std::vector<std::int64_t> columns(static_cast<std::size_t>(width));
    // The column map is the same for every row, so it is worked out once. From 4 to 6 pixels it is
    // 0, 0, 1, 2, 2, 3; since x stays below width, the index stays below the source's width.
    for (std::int64_t x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = x * source->width / width;
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* in = RowFromTop(dib, *source, y * source->height / height);
        std::uint8_t* out = block.data() + source->bitsOffset + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        CopyPixels(in, out, columns, bits);
    }
    return made;
}

}  // namespace ux
