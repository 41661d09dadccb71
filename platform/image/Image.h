#pragma once
// A raster picture held the way a device-independent bitmap holds it: 1, 4 or 8 bits per pixel
// with a colour table, or 24 (blue, green, red) or 32 (blue, green, red, alpha) bits per pixel;
// rows padded to a multiple of 4 bytes and stored bottom row first, so that the bytes can be
// handed on as DIB pixel rows without conversion. Pixels of 1 and 4 bits are packed from the
// most significant bit of each byte. Padding bits and bytes are always 0.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/image/Result.h"

namespace image {

// Largest picture the kit makes or decodes, in pixels; a file that claims more is refused
// before anything is allocated.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

struct Colour {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 255;

    static constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return Colour{b, g, r, a};
    }
    friend bool operator==(const Colour&, const Colour&) = default;
};

// The grey value the kit uses everywhere: (306 R + 601 G + 117 B) / 1024.
inline std::uint8_t GreyOf(Colour c) {
    return static_cast<std::uint8_t>((306 * c.red + 601 * c.green + 117 * c.blue) >> 10);
}

// The colour seen when c is laid over an opaque background (alpha blending); opaque result.
Colour CompositeOver(Colour c, Colour background);

// Evenly spaced greys from black to white (2 entries: black and white).
std::vector<Colour> GreyPalette(int entries);
// The entry of the palette nearest to the colour (squared RGB distance; first of equals).
int NearestPaletteIndex(const std::vector<Colour>& palette, Colour colour);

class Image {
public:
    Image() = default;  // the null picture: no pixels

    // A zero-filled picture. Refused: a width or height below 1, a bit count other than 1, 4, 8,
    // 24 and 32, more pixels than maxPixels, or more palette entries than the bit count holds.
    // A palette picture given no palette gets a grey ramp of 2^bits entries.
    static Result<Image> Create(std::int32_t width, std::int32_t height, int bitsPerPixel,
                                std::vector<Colour> palette = {}, std::int64_t maxPixels = kMaxPixels);

    bool isNull() const { return width_ == 0; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    int bitsPerPixel() const { return bitsPerPixel_; }
    bool hasPalette() const { return bitsPerPixel_ != 0 && bitsPerPixel_ <= 8; }

    // Bytes of one stored row: the row's bits rounded up to 32.
    std::size_t stride() const { return stride_; }
    static std::size_t StrideFor(std::int64_t width, int bitsPerPixel);

    const std::vector<Colour>& palette() const { return palette_; }
    // At most 2^bitsPerPixel entries (extra entries are dropped). Pixels whose index lies past
    // the end of the palette read as opaque black.
    void setPalette(std::vector<Colour> palette);
    // A palette picture whose entries are all grey.
    bool isGrey() const;

    // Row `line` counted in storage order (0 = bottom line of the picture).
    std::uint8_t* storedRow(std::int32_t line) { return bits_.data() + static_cast<std::size_t>(line) * stride_; }
    const std::uint8_t* storedRow(std::int32_t line) const {
        return bits_.data() + static_cast<std::size_t>(line) * stride_;
    }
    // Row y of the picture counted from the top.
    std::uint8_t* row(std::int32_t y) { return storedRow(height_ - 1 - y); }
    const std::uint8_t* row(std::int32_t y) const { return storedRow(height_ - 1 - y); }
    // All rows in storage order, stride() bytes each.
    std::span<std::uint8_t> bits() { return bits_; }
    std::span<const std::uint8_t> bits() const { return bits_; }

    // Pixels addressed from the top-left corner. indexAt/setIndexAt: palette pictures only.
    std::uint8_t indexAt(std::int32_t x, std::int32_t y) const;
    void setIndexAt(std::int32_t x, std::int32_t y, std::uint8_t index);
    // Any depth: a palette picture's entry; 24 bits read with alpha 255.
    Colour pixelAt(std::int32_t x, std::int32_t y) const;
    // 24 and 32 bits only (24 bits drop the alpha).
    void setPixelAt(std::int32_t x, std::int32_t y, Colour colour);

    // Resolution in dots per inch; 0 when the file gave none.
    double dpiX() const { return dpiX_; }
    double dpiY() const { return dpiY_; }
    void setResolution(double dpiX, double dpiY) {
        dpiX_ = dpiX;
        dpiY_ = dpiY;
    }

    // 32 bits: whether the fourth byte is an alpha channel (else it is 255 and means nothing).
    bool hasAlpha() const { return hasAlpha_; }
    void setHasAlpha(bool alpha) { hasAlpha_ = alpha && bitsPerPixel_ == 32; }
    // A colour shown as transparent (a PNG's or TGA's single transparent colour of a picture
    // without a palette); palette pictures carry transparency in their entries' alpha.
    const std::optional<Colour>& transparentColour() const { return transparentColour_; }
    void setTransparentColour(std::optional<Colour> colour) { transparentColour_ = colour; }
    // Whether any part of the picture may be transparent.
    bool hasTransparency() const;

    // The resolution and transparency settings of another picture.
    void copyAttributesFrom(const Image& other);

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    int bitsPerPixel_ = 0;
    std::size_t stride_ = 0;
    std::vector<Colour> palette_;
    std::vector<std::uint8_t> bits_;
    double dpiX_ = 0;
    double dpiY_ = 0;
    bool hasAlpha_ = false;
    std::optional<Colour> transparentColour_;
};

// Same size and depth, and every pixel of the same colour (whatever the palette's order;
// resolution and transparency settings aside).
bool SamePixels(const Image& a, const Image& b);

}  // namespace image
