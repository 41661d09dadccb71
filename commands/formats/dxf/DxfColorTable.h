#pragma once
// The colours of DXF colour numbers (group 62) as COLORREF values (0x00BBGGRR), shared by the DXF
// reader and writer: numbers 0 to 9 and 250 to 255 as the drawing programs' standard palette
// gives them (0 is a mid grey, 7 the foreground), 10 to 249 the wheel of 24 hues in 10 shades.
#include <array>
#include <cstdint>

namespace kestrix {

class DxfColorTable {
public:
    // blackForeground: colour 7 is black (dxf and dx1 files), else white (ddd files).
    explicit DxfColorTable(bool blackForeground = true);

    // The entry of the number; numbers above 255 take entry 255. Negative numbers (a layer that
    // is switched off) have no colour: callers skip such entities before asking.
    int32_t ColorOf(int32_t number) const;
    // The first number whose entry is the colour; the colour itself when no entry has it.
    int32_t NumberOf(int32_t colour) const;

    std::array<int32_t, 256> entries{};
};

}  // namespace kestrix
