/*
 * Reduces a deep packed DIB to 8-bit indices into one fixed palette by error diffusion.
 * ConvertDIBTo256Colors first brings the picture to 24-bit rows, then lays out header, colour
 * table and index rows in one new block. The rows pass through two scratch buffers: DitherRowTo332
 * turns the current one into indices and adds its errors to the next one, which must therefore be
 * loaded beforehand.
 */
#include "core/model/entities/image/DibColours.h"

#include <algorithm>
#include <vector>

#include "platform/image/Convert.h"
#include "platform/image/PackedDib.h"

namespace ux {

namespace {

// Multiples of 255/7, and of 255/3 below, rounded, so both scales run from 0 to full intensity.
constexpr std::array<std::uint8_t, 8> kEightLevels{0, 36, 73, 109, 146, 182, 219, 255};
constexpr std::array<std::uint8_t, 4> kFourLevels{0, 85, 170, 255};

constexpr std::array<PaletteColour, 256> MakeFixedPalette() {
    std::array<PaletteColour, 256> palette{};
    // Red sits in bits 7 to 5 of the index, green in 4 to 2, blue in 1 and 0: 110 is 011 011 10 in
    // binary and gives 109, 109, 170.
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = PaletteColour{kEightLevels[i >> 5], kEightLevels[(i >> 2) & 7], kFourLevels[i & 3]};
    return palette;
}

std::uint8_t Clamped(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Adds the error (scaled) to the three channels of the pixel at p.
void Diffuse(std::uint8_t* p, const int (&error)[3], int scale) {
    // The sum is clamped as an int, so 250 + 2 * 5 ends at 255 instead of wrapping to 4.
    for (int channel = 0; channel < 3; ++channel) p[channel] = Clamped(p[channel] + scale * error[channel]);
}

// The picture as 24-bit rows: itself when it is one, else converted by the image kit.
image::Result<DibBlock> As24BitPicture(DibBytes dib) {
    const auto layout = UncompressedLayout(dib);
    if (layout && layout->bitCount == 24) return CopyHandle(dib);
    auto picture = image::ImageFromPackedDib(dib);
    if (!picture) return picture.error();
    auto deep = image::ConvertBitDepth(*picture, 24);
    if (!deep) return deep.error();
    return image::PackedDibFromImage(*deep);
}

}  // namespace

const std::array<PaletteColour, 256> FixedPalette = MakeFixedPalette();

void DitherRowTo332(std::span<std::uint8_t> row, std::span<std::uint8_t> below, std::int32_t width) {
    for (std::int32_t i = 0; i < width; ++i) {
        std::uint8_t* pixel = row.data() + 3 * static_cast<std::size_t>(i);
        const int blue = pixel[0], green = pixel[1], red = pixel[2];
        // Blue goes to the nearest level: 128 leaves 43 and stays at 1, 129 leaves 44 and moves to
        // 2. Red and green keep their top three bits: red 200 gets level 6, shown as 219, and
        // passes (200 - 219) >> 2 = -5 down and -10 to the right.
        const int blueLevel = blue / 85 + (blue % 85 > 43 ? 1 : 0);
        const int index = (red & 0xE0) + ((green >> 3) & 0x1C) + blueLevel;
        const PaletteColour& shown = FixedPalette[static_cast<std::size_t>(index)];
        // Arithmetic shifts: a negative error rounds towards minus infinity.
        const int error[3] = {(blue - shown.blue) >> 2, (green - shown.green) >> 2, (red - shown.red) >> 2};
        // Must follow the reads above: for i = 0 the index replaces the pixel's own blue byte.
        row[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(index);
        if (!below.empty()) Diffuse(below.data() + 3 * static_cast<std::size_t>(i), error, 1);
        if (i + 1 < width) Diffuse(pixel + 3, error, 2);
    }
}

image::Result<DibBlock> ConvertDIBTo256Colors(DibBytes dib) {
    if (dib.empty()) return image::MakeError(image::ErrorKind::InvalidArgument, "there is no picture to convert");
    if (DIBBitCount(dib) <= 8) return CopyHandle(dib);
    auto deep = As24BitPicture(dib);
    if (!deep) return deep;
    const DibLayout source = *UncompressedLayout(*deep);
    const std::size_t outRowBytes = DIBRowBytes(source.width, 8);
    const std::size_t tableBytes = FixedPalette.size() * sizeof(gdi::RGBQUAD);
    // Zero filled, so padding behind the last index of a row stays 0.
    DibBlock block(kInfoHeaderSize + tableBytes + outRowBytes * static_cast<std::size_t>(source.height), 0);

    gdi::BITMAPINFOHEADER header = InfoHeaderOf(*deep);
    header.biSize = kInfoHeaderSize;
    header.biBitCount = 8;
    header.biCompression = gdi::BI_RGB;
    header.biClrUsed = 256;
    header.biClrImportant = 0;
    header.biSizeImage = static_cast<std::uint32_t>(outRowBytes * static_cast<std::size_t>(source.height));
    StoreInfoHeader(block, header);
    std::uint8_t* table = block.data() + kInfoHeaderSize;
    for (const PaletteColour& colour : FixedPalette) {
        *table++ = colour.blue;
        *table++ = colour.green;
        *table++ = colour.red;
        *table++ = 0;
    }

    // The rows are dithered on copies, each diffusing into the next stored row.
    std::uint8_t* pixels = block.data() + kInfoHeaderSize + tableBytes;
    std::vector<std::uint8_t> current(source.rowBytes), next(source.rowBytes);
    const std::uint8_t* rows = deep->data() + source.bitsOffset;
    std::copy_n(rows, source.rowBytes, current.begin());
    for (std::int32_t line = 0; line < source.height; ++line) {
        const bool last = line + 1 == source.height;
        if (!last)
            std::copy_n(rows + static_cast<std::size_t>(line + 1) * source.rowBytes, source.rowBytes, next.begin());
        DitherRowTo332(current, last ? std::span<std::uint8_t>{} : std::span<std::uint8_t>(next), source.width);
        std::copy_n(current.begin(), source.width, pixels + static_cast<std::size_t>(line) * outRowBytes);
        // The row that received the errors becomes current; the spent one is overwritten by the
        // next load.
        std::swap(current, next);
    }
    return block;
}

}  // namespace ux
