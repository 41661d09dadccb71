#pragma once
// The fixed 256-colour palette and the conversion of deep pictures to 256 colours, for devices
// that show no more than 8 bits per pixel.
#include <array>
#include <cstdint>
#include <span>

#include "core/model/entities/image/PackedDib.h"
#include "platform/image/Result.h"

namespace ux {

struct PaletteColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};

// A 3-3-2 colour cube: index = red level * 32 + green level * 4 + blue level, with eight levels
// 0, 36, 73, 109, 146, 182, 219, 255 of red and green and four levels 0, 85, 170, 255 of blue.
extern const std::array<PaletteColour, 256> FixedPalette;

// Dithers one row of 24-bit pixels (blue, green, red) into indices of the fixed palette, left
// to right, written over the row's own bytes (index i at byte i, which the pixels already done
// have freed). A quarter of each pixel's error, per channel, goes to the pixel below in
// `below` (a row of the same width, or empty for none) and half of it to the pixel on the
// right; every value is clamped to 0..255. Both rows must hold 3 * width bytes.
void DitherRowTo332(std::span<std::uint8_t> row, std::span<std::uint8_t> below, std::int32_t width);

// A new 8-bit picture with the fixed palette as colour table, the pixels dithered row after row
// in storage order. A picture of 8 or fewer bits per pixel comes back as a copy of itself.
image::Result<DibBlock> ConvertDIBTo256Colors(DibBytes dib);

}  // namespace ux
