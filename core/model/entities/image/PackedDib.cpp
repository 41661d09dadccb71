/*
 * Decodes the header of a packed DIB and derives from it where the colour table and pixels lie.
 * Nothing is cached: each size or offset query parses the header again through ReadDibHeader, so
 * an edit to the block shows in the next call. The pixel offset is built from header, mask and
 * colour-table sizes, and UncompressedLayout adds the checks that rows need. Code that walks rows
 * should start from that layout, since FindDIBBits alone doesn't prove that every row is present.
 */
#include "core/model/entities/image/PackedDib.h"

#include <cstring>
#include <limits>

namespace ux {

namespace {

// Red, green, blue and alpha masks after a 40-byte header.
constexpr std::uint32_t kAlphaBitfields = 6;

// Copies the bytes because a field may lie at an address not aligned for T. It checks no bounds:
// the caller must have made sure that offset + sizeof(T) fits in the block.
template <class T>
T ReadField(DibBytes dib, std::size_t offset) {
    T value{};
    std::memcpy(&value, dib.data() + offset, sizeof(T));
    return value;
}

std::uint32_t ColoursForBitCount(std::uint16_t bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Only the 40-byte header is followed by separate masks; longer headers hold them inside their own
// size, so adding them here would count them twice.
std::size_t MaskBytes(const DibHeaderFields& header) {
    if (header.headerSize != kInfoHeaderSize) return 0;
    if (header.compression == gdi::BI_BITFIELDS) return kColourMaskBytes;
    if (header.compression == kAlphaBitfields) return kColourMaskBytes + 4;
    return 0;
}

}  // namespace

bool IsPixelDepth(int bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

std::optional<DibHeaderFields> ReadDibHeader(DibBytes dib) {
    // The size field has to be readable before it can tell which header follows.
    if (dib.size() < 4) return std::nullopt;
    DibHeaderFields fields;
    fields.headerSize = ReadField<std::uint32_t>(dib, 0);
    if (fields.headerSize == kCoreHeaderSize) {
        if (dib.size() < kCoreHeaderSize) return std::nullopt;
        gdi::BITMAPCOREHEADER core;
        std::memcpy(&core, dib.data(), sizeof core);
        fields.width = core.bcWidth;
        fields.height = core.bcHeight;
        fields.bitCount = core.bcBitCount;
        // Compression stays BI_RGB and coloursUsed 0, their defaults, as a core header has neither
        // field.
        return fields;
    }
    if (fields.headerSize < kInfoHeaderSize || dib.size() < fields.headerSize) return std::nullopt;
    const gdi::BITMAPINFOHEADER info = InfoHeaderOf(dib);
    fields.width = info.biWidth;
    fields.height = info.biHeight;
    fields.bitCount = info.biBitCount;
    fields.compression = info.biCompression;
    fields.sizeImage = info.biSizeImage;
    fields.coloursUsed = info.biClrUsed;
    return fields;
}

std::uint32_t DIBNumColors(DibBytes dib) {
    const auto header = ReadDibHeader(dib);
    if (!header) return 0;
    // The stored count is taken unchecked, even above what the bit count can index; an oversized
    // table is caught later, when DIBBitsOffset compares it with the block length.
    if (header->IsInfo() && header->coloursUsed != 0) return header->coloursUsed;
    return ColoursForBitCount(header->bitCount);
}

std::uint32_t PaletteSize(DibBytes dib) {
    const auto header = ReadDibHeader(dib);
    if (!header) return 0;
    // The product needs 64 bits: 0x40000000 entries of 4 bytes would wrap to 0 in 32 bits and pass
    // for an empty table. Here it is capped at the largest 32-bit value instead.
    const std::uint64_t bytes = std::uint64_t{DIBNumColors(dib)} * (header->IsInfo() ? 4 : 3);
    return bytes > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(bytes);
}

std::uint16_t DIBBitCount(DibBytes dib) {
    const auto header = ReadDibHeader(dib);
    return header ? header->bitCount : 0;
}

std::int32_t DIBWidth(DibBytes dib) {
    const auto header = ReadDibHeader(dib);
    return header ? header->width : 0;
}

std::int32_t DIBHeight(DibBytes dib) {
    const auto header = ReadDibHeader(dib);
    return header ? header->height : 0;
}

std::uint64_t DIBRowBytes(std::int64_t width, int bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    // For 5 pixels of 24 bits: 120 + 31 = 151, 151 / 32 = 4 words, 16 bytes.
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

std::optional<std::size_t> DIBBitsOffset(DibBytes dib) {
    const auto header = ReadDibHeader(dib);
    if (!header) return std::nullopt;
    // An 8-bit picture with a 40-byte header and biClrUsed 0 gives 40 + 0 + 1024 = 1064; a 16-bit
    // BI_BITFIELDS one without a table gives 40 + 12 + 0 = 52.
    const std::uint64_t offset = std::uint64_t{header->headerSize} + MaskBytes(*header) + PaletteSize(dib);
    if (offset > dib.size()) return std::nullopt;
    return static_cast<std::size_t>(offset);
}

std::span<const std::uint8_t> FindDIBBits(DibBytes dib) {
    const auto offset = DIBBitsOffset(dib);
    return offset ? dib.subspan(*offset) : std::span<const std::uint8_t>{};
}

std::span<std::uint8_t> FindDIBBits(std::span<std::uint8_t> dib) {
    const auto offset = DIBBitsOffset(dib);
    return offset ? dib.subspan(*offset) : std::span<std::uint8_t>{};
}

std::optional<DibLayout> UncompressedLayout(DibBytes dib) {
    const auto header = ReadDibHeader(dib);
    const auto offset = DIBBitsOffset(dib);
    if (!header || !offset || !IsPixelDepth(header->bitCount)) return std::nullopt;
    const bool masked = header->compression == gdi::BI_BITFIELDS || header->compression == kAlphaBitfields;
    // Masks are accepted only at 16 and 32 bits; any other compression value, run-length included,
    // is refused.
    if (header->compression != gdi::BI_RGB && !(masked && (header->bitCount == 16 || header->bitCount == 32)))
        return std::nullopt;
    // The smallest 32-bit height has no positive counterpart, so negating it below would overflow.
    if (header->width <= 0 || header->height == 0 || header->height == std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    DibLayout layout;
    layout.width = header->width;
    layout.height = header->height < 0 ? -header->height : header->height;
    layout.topDown = header->height < 0;
    layout.bitCount = header->bitCount;
    const std::uint64_t rowBytes = DIBRowBytes(layout.width, layout.bitCount);
    const std::uint64_t available = dib.size() - *offset;
    // Dividing avoids overflow in rowBytes * height. With 300-byte rows and 50 of them, 14999
    // available bytes give 299 and are refused, while 15000 pass. The subtraction above cannot
    // wrap, as DIBBitsOffset never returns an offset beyond the block.
    if (rowBytes == 0 || rowBytes > available / static_cast<std::uint64_t>(layout.height)) return std::nullopt;
    layout.rowBytes = static_cast<std::size_t>(rowBytes);
    layout.bitsOffset = *offset;
    return layout;
}

// The size field isn't examined here, so the caller must already know that the block starts with
// an info header, as ReadDibHeader does.
gdi::BITMAPINFOHEADER InfoHeaderOf(DibBytes dib) {
    gdi::BITMAPINFOHEADER header;
    if (dib.size() >= sizeof header) std::memcpy(&header, dib.data(), sizeof header);
    return header;
}

// A block too short for the header is left untouched without any signal. Changing the bit count,
// compression or colour count this way also moves the pixel offset computed afterwards, while the
// bytes behind the header stay where they are.
void StoreInfoHeader(std::span<std::uint8_t> dib, const gdi::BITMAPINFOHEADER& header) {
    if (dib.size() >= sizeof header) std::memcpy(dib.data(), &header, sizeof header);
}

}  // namespace ux
