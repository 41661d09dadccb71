/*
 * Holds the eleven black and white cells and answers which of their pixels are white.
 * PatternCellRow packs one row of a cell into four bits, PatternIsWhite takes a single bit from
 * it, and MakePatternStrip paints the full strip through PatternIsWhite, so the strip and the
 * packed rows cannot disagree.
 */
#include "brisko/PatternStrip.h"

#include <array>
#include <cstdint>

namespace brisko {

namespace {

// Each tile's cell, rows top to bottom, each row's leftmost pixel first; 1 is white.
constexpr std::array<const char*, kTileCount> kCells = {
    "0000"
    "0000"
    "0000"
    "0000",
    "1000"
    "0000"
    "0000"
    "0000",
    "1000"
    "0000"
    "0010"
    "0000",
    "1010"
    "0000"
    "1010"
    "0000",
    "1010"
    "0100"
    "1010"
    "0000",
    "0101"
    "1010"
    "0101"
    "1010",
    "0101"
    "1011"
    "0101"
    "1111",
    "0101"
    "1111"
    "0101"
    "1111",
    "0111"
    "1111"
    "1101"
    "1111",
    "0111"
    "1111"
    "1111"
    "1111",
    "1111"
    "1111"
    "1111"
    "1111",
};

}  // namespace

unsigned PatternCellRow(int tile, int y) {
    // The four literals of a cell join into one 16-character text, so row 2 starts at character 8;
    // for tile 3 that is "1010", giving 10. The tile is not checked and must be 0 to 10.
    const char* row = kCells[static_cast<std::size_t>(tile)] + (y % kCellSize) * kCellSize;
    unsigned bits = 0;
    for (int x = 0; x < kCellSize; ++x) bits = (bits << 1) | (row[x] == '1' ? 1u : 0u);
    return bits;
}

bool PatternIsWhite(int tile, int x, int y) {
    return (PatternCellRow(tile, y) >> (kCellSize - 1 - x % kCellSize)) & 1u;
}

image::Image MakePatternStrip() {
    image::Image strip = image::Image::Create(kTileCount * kTileSize, kTileSize, 24).value();
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileCount * kTileSize; ++x) {
            // Column 50 falls in tile 3 at its own column 2.
            const std::uint8_t level = PatternIsWhite(x / kTileSize, x % kTileSize, y) ? 255 : 0;
            strip.setPixelAt(x, y, image::Colour::Rgb(level, level, level));
        }
    }
    return strip;
}

}  // namespace brisko
