/*
 * Turns a 24-bit picture black and white in place by ordered dithering. The sum of a pixel's three
 * components picks a tile, and the pixel's position modulo 4 picks one bit of that tile's cell, so
 * the result depends on no neighbouring pixel. A table built once on first use holds both lookups,
 * and the picture is then walked row by row with a callback after each.
 */
#include "brisko/Dither.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "brisko/DecimalText.h"
#include "brisko/PatternStrip.h"

namespace brisko {

namespace {

// The tile of every sum R + G + B.
struct TileTable {
    std::array<std::uint8_t, 3 * 255 + 1> tileOfSum{};
    // Each tile's four cell rows, the leftmost pixel in bit 3.
    std::array<std::array<std::uint8_t, kCellSize>, kTileCount> cellRows{};

    TileTable() {
        // TileOfColour looks at nothing but the sum, so passing it all as red fills the entry for
        // every mix with that sum.
        for (int sum = 0; sum <= 3 * 255; ++sum)
            tileOfSum[static_cast<std::size_t>(sum)] = static_cast<std::uint8_t>(TileOfColour(sum, 0, 0));
        for (int tile = 0; tile < kTileCount; ++tile)
            for (int y = 0; y < kCellSize; ++y)
                cellRows[static_cast<std::size_t>(tile)][static_cast<std::size_t>(y)] =
                    static_cast<std::uint8_t>(PatternCellRow(tile, y));
    }
};

const TileTable& Tiles() {
    static const TileTable table;
    return table;
}

void DitherRow(std::uint8_t* pixel, int width, int y, const TileTable& tiles) {
    for (int x = 0; x < width; ++x, pixel += 3) {
        const int sum = pixel[0] + pixel[1] + pixel[2];
        const unsigned row =
            tiles.cellRows[tiles.tileOfSum[static_cast<std::size_t>(sum)]][static_cast<std::size_t>(y % kCellSize)];
        // Bit 3 is the leftmost pixel, so x = 5 (5 % 4 = 1) shifts by 2 and reads the cell's
        // second pixel.
        const std::uint8_t level = ((row >> (kCellSize - 1 - x % kCellSize)) & 1u) ? 255 : 0;
        pixel[0] = pixel[1] = pixel[2] = level;
    }
}

}  // namespace

// The clamp matters for sums below 70, where the quotient is 0 and the tile would be -1. Only 765
// reaches tile 10: 764 gives 8404 / 765 = 10, so tile 9.
int TileOfColour(int red, int green, int blue) { return std::max(0, 11 * (red + green + blue) / (3 * 255) - 1); }

void DitherPicture(image::Image& picture, const std::function<void(int y)>& rowDone) {
    if (picture.bitsPerPixel() != 24) return;
    const TileTable& tiles = Tiles();
    for (int y = 0; y < picture.height(); ++y) {
        DitherRow(picture.row(y), picture.width(), y, tiles);
        if (rowDone) rowDone(y);
    }
}

std::string DitherProgressText(int y, int width, int height) {
    if (width <= 1 || height <= 1) return "100.00%";
    // The cast keeps the fraction of W / (W - 1): row 0 of a 640 x 480 picture gives 100 x 1.00157
    // / 479, shown as "0.21%".
    const double percent = 100.0 * (y + static_cast<double>(width) / (width - 1)) / (height - 1);
    return FormatFixed(percent, 2) + "%";
}

}  // namespace brisko
