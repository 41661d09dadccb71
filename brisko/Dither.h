#pragma once
// The conversion of the working picture to pure black and white: each pixel takes the pixel of
// the pattern strip at its own position within the tile that its grey level chooses.
#include <functional>
#include <string>

#include "platform/image/Image.h"

namespace brisko {

// The tile of a colour: floor(11 g / 255) - 1, at least 0, where g = (R + G + B) / 3. Worked in
// whole numbers (11 (R + G + B) / 765), so that the edges fall exactly where the real numbers put
// them: sums 139 and 140 take tiles 0 and 1.
int TileOfColour(int red, int green, int blue);

// Converts a 24-bit picture in place, top row first; rowDone(y) runs after each row. Converting
// a converted picture leaves it as it is.
void DitherPicture(image::Image& picture, const std::function<void(int y)>& rowDone = {});

// The progress shown after row y: 100 (y + W / (W - 1)) / (H - 1) with two decimals and "%";
// a picture one pixel wide or high, where that divides by zero, shows "100.00%".
std::string DitherProgressText(int y, int width, int height);

}  // namespace brisko
