/*
 * Builds raster pictures and gives access to their pixels, whose rows lie in memory bottom line
 * first. Create checks size, depth and palette before it allocates, so the accessors can rely on a
 * stride, palette and byte buffer that fit together. indexAt and setIndexAt work on palette
 * indexes, pixelAt turns an index or a pixel's bytes into a colour, and SamePixels compares
 * through pixelAt. The accessors look at the depth but not at the coordinates: x and y must lie
 * inside the picture.
 */
#include "platform/image/Image.h"

#include <algorithm>
#include <string>

namespace image {

Colour CompositeOver(Colour c, Colour background) {
    if (c.alpha == 255) return c;
    // Adding 127 before the division rounds to the nearest value: front 200 over back 100 at alpha
    // 128 gives (25600 + 12700 + 127) / 255 = 150.
    const auto mix = [a = c.alpha](int front, int back) {
        return static_cast<std::uint8_t>((front * a + back * (255 - a) + 127) / 255);
    };
    return Colour::Rgb(mix(c.red, background.red), mix(c.green, background.green), mix(c.blue, background.blue));
}

std::vector<Colour> GreyPalette(int entries) {
    std::vector<Colour> palette;
    if (entries < 1) return palette;
    palette.reserve(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        // The ends come out as exact black and white: 4 entries give 0, 85, 170 and 255. A single
        // entry would divide by zero, so it is set to black.
        const auto v = static_cast<std::uint8_t>(entries == 1 ? 0 : i * 255 / (entries - 1));
        palette.push_back(Colour::Rgb(v, v, v));
    }
    return palette;
}

int NearestPaletteIndex(const std::vector<Colour>& palette, Colour colour) {
    int best = 0;
    // -1 means that nothing has been measured yet, so the first entry is taken whatever its
    // distance. An empty palette answers 0.
    int bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].red - colour.red;
        const int dg = palette[i].green - colour.green;
        const int db = palette[i].blue - colour.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return best;
}

std::size_t Image::StrideFor(std::int64_t width, int bitsPerPixel) {
    // Counts whole 32-bit units of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
    // units, hence 32 bytes.
    return static_cast<std::size_t>((width * bitsPerPixel + 31) / 32 * 4);
}

Result<Image> Image::Create(std::int32_t width, std::int32_t height, int bitsPerPixel, std::vector<Colour> palette,
                            std::int64_t maxPixels) {
    if (width < 1 || height < 1)
        return MakeError(ErrorKind::InvalidArgument,
                         "picture size " + std::to_string(width) + " x " + std::to_string(height) + " is empty");
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return MakeError(ErrorKind::Unsupported,
                         std::to_string(bitsPerPixel) + " bits per pixel is not a supported depth");
    // Multiplied in 64 bits, since two valid 32-bit sides can overflow a 32-bit product.
    const std::int64_t pixels = std::int64_t{width} * height;
    // The caller can lower the limit but not raise it above kMaxPixels.
    if (pixels > std::min(maxPixels, kMaxPixels))
        return MakeError(ErrorKind::TooLarge, "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                                  " pixels is too large");
    if (bitsPerPixel <= 8 && palette.size() > (std::size_t{1} << bitsPerPixel))
        return MakeError(ErrorKind::InvalidArgument, "palette has more entries than the depth holds");

    Image image;
    image.width_ = width;
    image.height_ = height;
    image.bitsPerPixel_ = bitsPerPixel;
    image.stride_ = StrideFor(width, bitsPerPixel);
    // A palette passed along with 24 or 32 bits is dropped.
    if (bitsPerPixel <= 8) image.palette_ = palette.empty() ? GreyPalette(1 << bitsPerPixel) : std::move(palette);
    image.bits_.assign(image.stride_ * static_cast<std::size_t>(height), 0);
    // A 32-bit row needs no padding, so each fourth byte from offset 3 is a pixel's alpha; 255
    // makes the new picture opaque black.
    if (bitsPerPixel == 32)
        for (std::size_t i = 3; i < image.bits_.size(); i += 4) image.bits_[i] = 255;
    return image;
}

void Image::setPalette(std::vector<Colour> palette) {
    if (!hasPalette()) return;
    // Taking the smaller count means that the resize cuts a long palette and leaves a short one
    // short.
    palette.resize(std::min(palette.size(), std::size_t{1} << bitsPerPixel_));
    palette_ = std::move(palette);
}

bool Image::isGrey() const {
    return hasPalette() && std::all_of(palette_.begin(), palette_.end(),
                                       [](Colour c) { return c.red == c.green && c.green == c.blue; });
}

std::uint8_t Image::indexAt(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* line = row(y);
    switch (bitsPerPixel_) {
    case 1:
        // The leftmost pixel is the top bit: x = 10 reads byte 1 and shifts it right by 5.
        return (line[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4);
    case 8:
        return line[x];
    default:
        return 0;
    }
}

void Image::setIndexAt(std::int32_t x, std::int32_t y, std::uint8_t index) {
    std::uint8_t* line = row(y);
    switch (bitsPerPixel_) {
    case 1: {
        const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
        // Only the masked bit changes; the other seven pixels in the byte keep their values.
        line[x >> 3] = static_cast<std::uint8_t>((index & 1) ? (line[x >> 3] | mask) : (line[x >> 3] & ~mask));
        break;
    }
    case 4:
        if (x & 1)
            line[x >> 1] = static_cast<std::uint8_t>((line[x >> 1] & 0xF0) | (index & 0x0F));
        else
            line[x >> 1] = static_cast<std::uint8_t>((line[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case 8:
        line[x] = index;
        break;
    default:
        break;
    }
}

Colour Image::pixelAt(std::int32_t x, std::int32_t y) const {
    if (hasPalette()) {
        const std::uint8_t index = indexAt(x, y);
        return index < palette_.size() ? palette_[index] : Colour{};
    }
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * (bitsPerPixel_ / 8);
    return Colour{p[0], p[1], p[2], bitsPerPixel_ == 32 ? p[3] : std::uint8_t{255}};
}

void Image::setPixelAt(std::int32_t x, std::int32_t y, Colour colour) {
    if (hasPalette()) return;
    std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * (bitsPerPixel_ / 8);
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
    if (bitsPerPixel_ == 32) p[3] = colour.alpha;
}

bool Image::hasTransparency() const {
    // The fourth byte of a 32-bit picture counts only once hasAlpha_ is set, so the pixels
    // themselves need no scan.
    if (hasAlpha_ || transparentColour_) return true;
    return std::any_of(palette_.begin(), palette_.end(), [](Colour c) { return c.alpha != 255; });
}

void Image::copyAttributesFrom(const Image& other) {
    dpiX_ = other.dpiX_;
    dpiY_ = other.dpiY_;
    // The flag is taken over only where there is a fourth byte to hold alpha.
    hasAlpha_ = other.hasAlpha_ && bitsPerPixel_ == 32;
    transparentColour_ = other.transparentColour_;
}

bool SamePixels(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.bitsPerPixel() != b.bitsPerPixel()) return false;
    for (std::int32_t y = 0; y < a.height(); ++y)
        for (std::int32_t x = 0; x < a.width(); ++x)
            if (a.pixelAt(x, y) != b.pixelAt(x, y)) return false;
    return true;
}

}  // namespace image
