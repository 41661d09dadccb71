#include "commands/formats/dxf/DxfColorTable.h"

#include <algorithm>

namespace kestrix {

namespace {

constexpr int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The wheel: hue h (0 to 23) is h × 15 degrees; the ten shades of a hue alternate a full colour
// and a pale one at the brightness levels 255, 204, 153, 127 and 76. A pale shade lifts its weakest
// channel to half the brightness. The channel between the strongest and the weakest follows the
// hue linearly and, like the palette the drawing programs ship, is truncated to an integer.
int32_t WheelColour(int index) {
    static constexpr int kBrightness[5] = {255, 204, 153, 127, 76};
    const int hue = (index - 10) / 10;
    const int shade = (index - 10) % 10;
    const int high = kBrightness[shade / 2];
    const int low = shade % 2 == 0 ? 0 : high / 2;
    const int sector = hue / 4;               // 60 degrees each
    const double fraction = (hue % 4) / 4.0;  // position inside the sector
    const int rising = low + static_cast<int>((high - low) * fraction);
    const int falling = low + static_cast<int>((high - low) * (1.0 - fraction));
    switch (sector) {
    case 0:
        return Rgb(high, rising, low);
    case 1:
        return Rgb(falling, high, low);
    case 2:
        return Rgb(low, high, rising);
    case 3:
        return Rgb(low, falling, high);
    case 4:
        return Rgb(rising, low, high);
    default:
        return Rgb(high, low, falling);
    }
}

}  // namespace

DxfColorTable::DxfColorTable(bool blackForeground) {
    entries[0] = 0x787878;
    const int32_t standard[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
    std::copy(std::begin(standard), std::end(standard), entries.begin() + 1);
    entries[7] = blackForeground ? 0x000000 : 0xFFFFFF;
    entries[8] = 0x808080;
    entries[9] = 0xC0C0C0;
    for (int index = 10; index < 250; ++index) entries[index] = WheelColour(index);
    const int32_t greys[] = {0x333333, 0x5B5B5B, 0x848484, 0xADADAD, 0xD6D6D6, 0xEAEAEA};
    std::copy(std::begin(greys), std::end(greys), entries.begin() + 250);
}

int32_t DxfColorTable::ColorOf(int32_t number) const {
    return entries[static_cast<size_t>(std::clamp(number, 0, 255))];
}

int32_t DxfColorTable::NumberOf(int32_t colour) const {
    const auto found = std::find(entries.begin(), entries.end(), colour);
    return found == entries.end() ? colour : static_cast<int32_t>(found - entries.begin());
}

}  // namespace kestrix
