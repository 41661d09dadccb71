#pragma once
// The mask of a grade raster read from a 1-bit .bmp file's bytes: the pixels whose bit equals
// the colour of palette entry 0 when that entry is black (its blue byte 0), the others when it is
// not, so that with a black and a white entry the black pixels are the mask.
//
// The header fields stand where a 40-byte information header puts them, the two palette entries
// right behind it; rows are stored bottom-up, each 4 x ceil(width / 32) bytes from the bit offset.
// Anything short, out of range or too large is refused instead of read past the end.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace technics {

// Width x height bytes, row 0 at the top: 1 for a mask pixel, 0 otherwise.
struct MaskRaster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

enum class MaskReadResult { kRead, kNotOneBit, kDamaged, kCancelled };

// The largest raster a grade layer may have (pixels), and its largest side.
inline constexpr std::int64_t kMaxGradePixels = std::int64_t{1} << 27;
inline constexpr std::int32_t kMaxGradeSide = 65535;

// The bit count stored in a .bmp header; 0 when the bytes are too few to hold it.
std::int32_t BitmapBitCount(std::span<const std::uint8_t> file);

// Told the stored row every 200 rows; answers false to cancel.
using MaskProgress = std::function<bool(std::int32_t storedRow)>;
MaskReadResult ReadMaskBitmap(std::span<const std::uint8_t> file, MaskRaster& mask, const MaskProgress& progress = {});

}  // namespace technics
