/*
 * Turns the bytes of a 1-bit bitmap into one byte per pixel, flipping the rows so that the top one
 * comes first. The header checks prove that the palette and every row lie within the bytes before
 * a pixel is read, so the copy loop needs no bounds checks.
 */
#include "app/technics/raster/MaskBitmap.h"

namespace technics {

namespace {

constexpr std::size_t kPaletteAt = 54;  // behind the file header and a 40-byte information header
constexpr std::size_t kHeaderEnd = kPaletteAt + 8;
constexpr std::int32_t kProgressRows = 200;

std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

std::int32_t BitmapBitCount(std::span<const std::uint8_t> file) {
    if (file.size() < 30) return 0;
    return file[28] | file[29] << 8;
}

// A cancel leaves the mask at full size with zeros in the rows not reached; the other refusals
// leave it empty.
MaskReadResult ReadMaskBitmap(std::span<const std::uint8_t> file, MaskRaster& mask, const MaskProgress& progress) {
    mask = MaskRaster{};
    if (file.size() < kHeaderEnd) return MaskReadResult::kDamaged;
    if (BitmapBitCount(file) != 1) return MaskReadResult::kNotOneBit;
    const std::uint32_t bitsAt = U32(file, 10);
    const auto width = static_cast<std::int32_t>(U32(file, 18));
    const auto height = static_cast<std::int32_t>(U32(file, 22));
    // A height with its top bit set, as top-down bitmaps have, is negative here and refused.
    if (width < 1 || height < 1 || width > kMaxGradeSide || height > kMaxGradeSide ||
        std::int64_t{width} * height > kMaxGradePixels)
        return MaskReadResult::kDamaged;
    // Width 33 gives 64 / 32 * 4 = 8 bytes.
    const std::size_t rowLength = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    // The offset is tested first because the unsigned subtraction would otherwise wrap to a huge
    // size.
    if (bitsAt > file.size() || (file.size() - bitsAt) / rowLength < static_cast<std::size_t>(height))
        return MaskReadResult::kDamaged;
    // The bit value of the mask: the colour of entry 0 when it is black, else the other one.
    const std::uint8_t maskBit = file[kPaletteAt] != 0 ? 1 : 0;
    mask.width = width;
    mask.height = height;
    mask.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (std::int32_t i = 0; i < height; ++i) {
        if (i % kProgressRows == 0 && progress && !progress(i)) return MaskReadResult::kCancelled;
        const std::uint8_t* row = file.data() + bitsAt + rowLength * static_cast<std::size_t>(i);
        std::uint8_t* out =
            mask.pixels.data() + static_cast<std::size_t>(height - 1 - i) * static_cast<std::size_t>(width);
        // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
        for (std::int32_t c = 0; c < width; ++c) out[c] = ((row[c >> 3] >> (7 - (c & 7))) & 1) == maskBit ? 1 : 0;
    }
    return MaskReadResult::kRead;
}

}  // namespace technics
