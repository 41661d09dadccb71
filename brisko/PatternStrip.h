#pragma once
// The pattern strip of the conversion to black and white: eleven 16 x 16 tiles side by side
// (176 x 16 pixels), tile t from 0 (all black) to 10 (all white) with 16t / 10 white pixels of
// 16 or so, each tile repeating one 4 x 4 cell.
#include "platform/image/Image.h"

namespace brisko {

inline constexpr int kTileCount = 11;
inline constexpr int kTileSize = 16;
inline constexpr int kCellSize = 4;

// Whether the strip's pixel at column 16 tile + (x mod 16), row y mod 16 is white; x, y >= 0.
bool PatternIsWhite(int tile, int x, int y);

// The cell row (y mod 4) of a tile as four bits, the leftmost pixel in bit 3; 1 is white.
unsigned PatternCellRow(int tile, int y);

// The strip as a 24-bit picture of pure black and pure white, for the window.
image::Image MakePatternStrip();

}  // namespace brisko
