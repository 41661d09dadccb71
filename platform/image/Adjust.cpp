/*
 * Recolours pictures and turns them to grey. Brightness, contrast and inversion each build a table
 * of 256 results first, then run the picture's colours through it in place, so the arithmetic is
 * done once per value and not once per pixel. The grey conversions leave their input as it is and
 * return a new picture or a plain list of values. They blend colours over white before taking the
 * grey, so alpha does not survive them.
 */
#include "platform/image/Adjust.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace image {

namespace {

using ValueTable = std::array<std::uint8_t, 256>;

// Applies a table to every colour value: to the palette entries of a palette picture, else to
// the blue, green and red bytes of every pixel (never to alpha).
void ApplyToColourValues(Image& picture, const ValueTable& table) {
    if (picture.isNull()) return;
    if (picture.hasPalette()) {
        auto palette = picture.palette();
        for (auto& entry : palette) {
            entry.blue = table[entry.blue];
            entry.green = table[entry.green];
            entry.red = table[entry.red];
        }
        // The loop changed a copy, so the pixels' indices stay as they are and the new colours
        // take effect only here.
        picture.setPalette(std::move(palette));
        return;
    }
    const int bytesPerPixel = picture.bitsPerPixel() / 8;
    // Counts pixel bytes only, so any padding at the end of a stored row is left alone.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * bytesPerPixel;
    for (std::int32_t line = 0; line < picture.height(); ++line) {
        std::uint8_t* p = picture.storedRow(line);
        for (std::size_t i = 0; i < rowBytes; i += bytesPerPixel) {
            p[i] = table[p[i]];
            p[i + 1] = table[p[i + 1]];
            p[i + 2] = table[p[i + 2]];
        }
    }
    // The transparent colour is matched by value, so it must go through the same table as the
    // pixels or they would no longer equal it.
    if (auto transparent = picture.transparentColour()) {
        transparent->blue = table[transparent->blue];
        transparent->green = table[transparent->green];
        transparent->red = table[transparent->red];
        picture.setTransparentColour(transparent);
    }
}

const Colour kWhite = Colour::Rgb(255, 255, 255);

}  // namespace

void AdjustBrightnessContrast(Image& picture, int brightness, int contrast) {
    ValueTable table{};
    for (int v = 0; v < 256; ++v) {
        // Contrast is a percentage that stretches values about 128, and brightness shifts the
        // result. With brightness 10 and contrast 50, 100 becomes -42 + 10 + 128 = 96, and 250
        // becomes 321, which is clamped to 255. A contrast of -100 gives every value 128 plus the
        // brightness.
        const double adjusted = std::trunc((v - 128) * (100.0 + contrast) * 0.01 + brightness + 128);
        // Clamped before the cast, since converting a double outside the byte's range is
        // undefined.
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp(adjusted, 0.0, 255.0));
    }
    ApplyToColourValues(picture, table);
}

void Invert(Image& picture) {
    ValueTable table{};
    for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(255 - v);
    ApplyToColourValues(picture, table);
}

// A palette picture keeps its indices and gets grey entries; any other becomes an 8-bit picture
// through ToGreyLevels.
Image ConvertToGrey(const Image& picture) {
    if (picture.isNull()) return picture;
    if (picture.hasPalette()) {
        Image grey = picture;
        auto palette = picture.palette();
        for (auto& entry : palette) {
            const std::uint8_t g = GreyOf(CompositeOver(entry, kWhite));
            entry = Colour::Rgb(g, g, g);
        }
        grey.setPalette(std::move(palette));
        grey.setTransparentColour(std::nullopt);
        return grey;
    }
    return ToGreyLevels(picture);
}

Image ToGreyLevels(const Image& picture) {
    if (picture.isNull()) return picture;
    Image grey = Image::Create(picture.width(), picture.height(), 8).value();
    grey.setResolution(picture.dpiX(), picture.dpiY());
    const auto values = GreyValues(picture);
    for (std::int32_t y = 0; y < picture.height(); ++y)
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(y) * picture.width(), picture.width(), grey.row(y));
    return grey;
}

// Returns width times height values, row 0 first and without padding, which ToGreyLevels relies on
// when it copies row by row.
std::vector<std::uint8_t> GreyValues(const Image& picture) {
    std::vector<std::uint8_t> values(static_cast<std::size_t>(picture.width()) * picture.height());
    if (picture.isNull()) return values;
    // Palette entries are blended once here, and pixels then only look theirs up; an index past
    // the palette's end reads 0.
    std::array<std::uint8_t, 256> entryGrey{};
    for (std::size_t i = 0; i < picture.palette().size(); ++i)
        entryGrey[i] = GreyOf(CompositeOver(picture.palette()[i], kWhite));
    const int bytesPerPixel = picture.bitsPerPixel() / 8;
    const bool blend = picture.hasAlpha();
    const auto transparent = picture.transparentColour();
    auto out = values.begin();
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        if (picture.hasPalette()) {
            for (std::int32_t x = 0; x < picture.width(); ++x) *out++ = entryGrey[picture.indexAt(x, y)];
            continue;
        }
        const std::uint8_t* p = picture.row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x, p += bytesPerPixel) {
            // Without alpha the fourth byte is not read: in a 24-bit row it would belong to the
            // next pixel.
            Colour c{p[0], p[1], p[2], blend ? p[3] : std::uint8_t{255}};
            // A match overrides whatever alpha the pixel had stored.
            if (transparent && c.red == transparent->red && c.green == transparent->green &&
                c.blue == transparent->blue)
                c.alpha = 0;
            *out++ = GreyOf(CompositeOver(c, kWhite));
        }
    }
    return values;
}

}  // namespace image
