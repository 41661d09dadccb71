#pragma once
// A device-independent picture as the splash window shows it: one packed block (the bitmap
// header, its colour table and the pixel rows) with the logical palette of an indexed picture.
//
// The block is always one that the drawing layer's bitmap reader accepts (CBmpReader checks it
// before handing it over), so drawing never reads past its end.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gdi {
class DeviceContext;
}

namespace shell {

struct PALETTEENTRY {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
};

// A logical palette: version 0x300 and one entry per colour of the colour table.
struct LogicalPalette {
    std::uint16_t palVersion = 0x300;
    std::vector<PALETTEENTRY> palPalEntry;
};

class CDibPicture {
public:
    CDibPicture() = default;
    virtual ~CDibPicture() = default;
    CDibPicture(const CDibPicture&) = delete;
    CDibPicture& operator=(const CDibPicture&) = delete;

    // Replaces what the picture held. memory: a packed bitmap that gdi::DibReader::OpenPacked
    // accepts; an empty block leaves the picture unloaded.
    void SetPicture(std::vector<std::uint8_t> memory, std::optional<LogicalPalette> palette, std::uint16_t colorCount);

    bool IsLoaded() const { return !memory_.empty(); }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::span<const std::uint8_t> Memory() const { return memory_; }
    const LogicalPalette* Palette() const { return palette_ ? &*palette_ : nullptr; }
    std::uint16_t ColorCount() const { return colorCount_; }

    // Draws the whole picture into (x, y, width, height); -1 for the width or height means the
    // picture's own. Stretched, it fills the rectangle; otherwise it is centred on each axis
    // where it is smaller than the rectangle, and drawn at the smaller of the two sizes. Nothing
    // is drawn while no picture is loaded. The device has no palettes: an indexed picture is
    // drawn with the colours of its colour table.
    virtual void Draw(gdi::DeviceContext& dc, int x, int y, int width, int height, bool stretch) const;

private:
    std::vector<std::uint8_t> memory_;
    std::optional<LogicalPalette> palette_;
    std::uint16_t colorCount_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace shell
