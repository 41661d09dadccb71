#pragma once
// Pictures kept as packed device-independent bitmaps: one block holding a header, the colour
// table and the pixel rows, bottom row first, each row padded to 32 bits.
//
// The header is the 40-byte info header (or one of its longer successors, which start the same
// way) or the 12-byte core header of old files. Every function here measures the block it is
// given and answers 0 or nothing where the block is too short for what its header claims, so a
// damaged picture is refused instead of read past its end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/Dib.h"

namespace ux {

// One packed DIB in a block of its own; an empty block means "no picture".
using DibBlock = std::vector<std::uint8_t>;
using DibBytes = std::span<const std::uint8_t>;

inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::uint32_t kCoreHeaderSize = 12;
// BI_BITFIELDS after a 40-byte header: the red, green and blue masks sit between the header and
// the colour table.
inline constexpr std::size_t kColourMaskBytes = 12;

// The header's own fields, whichever kind the block starts with; nothing when the block is
// shorter than its header or the header size is neither 12 nor at least 40.
struct DibHeaderFields {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative for rows stored top row first
    std::uint16_t bitCount = 0;
    std::uint32_t compression = gdi::BI_RGB;
    std::uint32_t sizeImage = 0;
    std::uint32_t coloursUsed = 0;
    bool IsInfo() const { return headerSize >= kInfoHeaderSize; }
};
std::optional<DibHeaderFields> ReadDibHeader(DibBytes dib);

// 1, 4, 8, 16, 24 or 32 bits a pixel.
bool IsPixelDepth(int bitCount);

// Colour-table entries: biClrUsed when it is not 0, else 2, 16 or 256 for 1, 4 and 8 bits and
// none for deeper pixels; a core header counts by its bit count only.
std::uint32_t DIBNumColors(DibBytes dib);
// Bytes of the colour table: 4 per entry after an info header, 3 after a core header.
std::uint32_t PaletteSize(DibBytes dib);
std::uint16_t DIBBitCount(DibBytes dib);
// The core header's 16-bit sizes are taken unsigned.
std::int32_t DIBWidth(DibBytes dib);
std::int32_t DIBHeight(DibBytes dib);

// The names under which the pictures' owners measure the block they hold: the same functions,
// since a block is its own handle here (an empty block answers 0).
inline std::uint32_t DIBNumColorsOfHandle(const DibBlock& dib) { return DIBNumColors(dib); }
inline std::uint32_t PaletteSizeOfHandle(const DibBlock& dib) { return PaletteSize(dib); }
inline std::uint16_t DIBBitCountOfHandle(const DibBlock& dib) { return DIBBitCount(dib); }
inline std::int32_t DIBWidthOfHandle(const DibBlock& dib) { return DIBWidth(dib); }
inline std::int32_t DIBHeightOfHandle(const DibBlock& dib) { return DIBHeight(dib); }

// Bytes of one stored row: the row's bits rounded up to a multiple of 32.
std::uint64_t DIBRowBytes(std::int64_t width, int bitCount);

// Where the pixels start: header, the colour masks of a 40-byte BI_BITFIELDS header, colour
// table. Nothing when the block ends before that.
std::optional<std::size_t> DIBBitsOffset(DibBytes dib);
// The pixel bytes, from their start to the end of the block (empty when there are none).
std::span<const std::uint8_t> FindDIBBits(DibBytes dib);
std::span<std::uint8_t> FindDIBBits(std::span<std::uint8_t> dib);

// The layout of an uncompressed picture whose block holds every row: what the pixel functions
// need before they touch a row. Nothing for a run-length encoded picture, a bit count other
// than 1, 4, 8, 16, 24 and 32, an empty size, or a block too short for its rows.
struct DibLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive; rows are bottom row first unless topDown
    bool topDown = false;
    int bitCount = 0;
    std::size_t rowBytes = 0;
    std::size_t bitsOffset = 0;
    std::size_t PixelBytes() const { return rowBytes * static_cast<std::size_t>(height); }
};
std::optional<DibLayout> UncompressedLayout(DibBytes dib);

// A byte-for-byte copy of the block.
inline DibBlock CopyHandle(DibBytes dib) { return DibBlock(dib.begin(), dib.end()); }

// Reads and writes the 40-byte info header at the start of a block that holds one.
gdi::BITMAPINFOHEADER InfoHeaderOf(DibBytes dib);
void StoreInfoHeader(std::span<std::uint8_t> dib, const gdi::BITMAPINFOHEADER& header);

}  // namespace ux
