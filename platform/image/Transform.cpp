/*
 * Flips, mirrors and rotates pictures of each supported depth. Flipping and mirroring work in
 * place, while Rotate gives back a new picture and picks the method: a plain copy for tiny angles,
 * exact pixel moves for quarter turns, and resampling into a larger canvas for the rest. Pixels
 * mostly travel as raw values, so palette pictures keep their indexes and palette. Free rotation
 * goes backwards, from each target pixel to its place in the source, which leaves no holes in the
 * result.
 */
#include "platform/image/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace image {

namespace {

// Reads and writes pixels of any depth as raw values: a palette index, or the packed bytes of
// a 24- or 32-bit pixel.
std::uint32_t RawPixel(const Image& picture, std::int32_t x, std::int32_t y) {
    if (picture.hasPalette()) return picture.indexAt(x, y);
    const std::uint8_t* p = picture.row(y) + static_cast<std::size_t>(x) * (picture.bitsPerPixel() / 8);
    // Blue sits in the lowest byte, as in memory. For 24 bits the top byte stays 0, and
    // SetRawPixel ignores it there.
    std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    if (picture.bitsPerPixel() == 32) v |= std::uint32_t{p[3]} << 24;
    return v;
}

void SetRawPixel(Image& picture, std::int32_t x, std::int32_t y, std::uint32_t v) {
    if (picture.hasPalette()) {
        picture.setIndexAt(x, y, static_cast<std::uint8_t>(v));
        return;
    }
    std::uint8_t* p = picture.row(y) + static_cast<std::size_t>(x) * (picture.bitsPerPixel() / 8);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    if (picture.bitsPerPixel() == 32) p[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t RawBackground(const Image& picture, Colour background) {
    // A palette picture cannot show an arbitrary background, so the nearest entry stands in for
    // it.
    if (picture.hasPalette()) return static_cast<std::uint32_t>(NearestPaletteIndex(picture.palette(), background));
    // Same byte order as RawPixel: blue 1, green 2, red 3 and alpha 255 give 0xFF030201.
    return background.blue | (background.green << 8) | (background.red << 16) | (std::uint32_t{background.alpha} << 24);
}

Result<Image> BlankFor(const Image& picture, std::int64_t width, std::int64_t height) {
    // Tested on the 64-bit sizes, before they are narrowed. As both are at least 1, a product
    // within the limit also means that each side fits 32 bits.
    if (width * height > kMaxPixels)
        return MakeError(ErrorKind::TooLarge, "the turned picture would be " + std::to_string(width) + " x " +
                                                  std::to_string(height) + " pixels");
    auto out = Image::Create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                             picture.bitsPerPixel(), picture.palette());
    if (out) out->copyAttributesFrom(picture);
    return out;
}

// quarterTurns 1: a quarter turn counter-clockwise; 2: a half turn; 3: clockwise.
Image RotateQuarterTurns(const Image& picture, int quarterTurns) {
    const bool swap = quarterTurns != 2;
    const std::int32_t w = picture.width();
    const std::int32_t h = picture.height();
    // A quarter or half turn keeps the number of pixels, so a picture that was within the limit
    // stays within it and the result can be unwrapped directly.
    Image out = BlankFor(picture, swap ? h : w, swap ? w : h).value();
    // BlankFor copied the resolution unturned; after a quarter turn the horizontal and vertical
    // values change places.
    if (swap) out.setResolution(picture.dpiY(), picture.dpiX());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t v = RawPixel(picture, x, y);
            switch (quarterTurns) {
            case 1:
                // In a picture 3 wide and 2 high, the top right pixel (2, 0) lands at (0, 0), the
                // top left, as a counter-clockwise turn requires.
                SetRawPixel(out, y, w - 1 - x, v);
                break;
            case 2:
                SetRawPixel(out, w - 1 - x, h - 1 - y, v);
                break;
            default:
                // In the same picture, the top left pixel (0, 0) lands at (1, 0), the top right
                // corner of the result, which is 2 wide.
                SetRawPixel(out, h - 1 - y, x, v);
                break;
            }
        }
    return out;
}

bool Interpolates(const Image& picture, RotateFilter filter) {
    // Bilinear is a request, not a promise: 1-bit, 4-bit and 8-bit colour pictures fall back to
    // copying the nearest pixel.
    return filter == RotateFilter::Bilinear &&
           (picture.bitsPerPixel() >= 24 || (picture.bitsPerPixel() == 8 && picture.isGrey()));
}

// The bytes of one sample of an interpolating picture: 1 (grey index), 3 or 4.
int SampleBytes(const Image& picture) { return picture.hasPalette() ? 1 : picture.bitsPerPixel() / 8; }

// Bilinear sample at a source position; outside the picture the background takes part.
void Interpolate(const Image& picture, double sx, double sy, const std::uint8_t* background, std::uint8_t* out) {
    const int bytes = SampleBytes(picture);
    // floor, not a plain cast, which would round towards zero: sx = -0.25 must give x0 = -1 and fx
    // = 0.75, so that the first pixel weighs 75% and the background 25%.
    const auto x0 = static_cast<std::int32_t>(std::floor(sx));
    const auto y0 = static_cast<std::int32_t>(std::floor(sy));
    const double fx = sx - x0;
    const double fy = sy - y0;
    auto at = [&](std::int32_t x, std::int32_t y) -> const std::uint8_t* {
        // background must hold one sample in stored byte order, as many bytes as SampleBytes
        // tells.
        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return background;
        return picture.row(y) + static_cast<std::size_t>(x) * bytes;
    };
    const std::uint8_t* p00 = at(x0, y0);
    const std::uint8_t* p10 = at(x0 + 1, y0);
    const std::uint8_t* p01 = at(x0, y0 + 1);
    const std::uint8_t* p11 = at(x0 + 1, y0 + 1);
    for (int c = 0; c < bytes; ++c) {
        const double top = p00[c] + (p10[c] - p00[c]) * fx;
        const double bottom = p01[c] + (p11[c] - p01[c]) * fx;
        // Both fractions lie in 0..1, so the result stays between the four samples and needs no
        // clamp.
        out[c] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
    }
}

Result<Image> RotateFree(const Image& picture, double degrees, const RotateOptions& options) {
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double w = picture.width();
    const double h = picture.height();
    // The bounding box of the turned picture; a hair's tolerance keeps an exact fit from
    // gaining a pixel through rounding.
    const auto newWidth = static_cast<std::int64_t>(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-6));
    const auto newHeight = static_cast<std::int64_t>(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-6));
    auto made = BlankFor(picture, std::max<std::int64_t>(newWidth, 1), std::max<std::int64_t>(newHeight, 1));
    if (!made) return made;
    // Refers into `made`, so what is drawn here is what the final return hands over.
    Image& out = *made;
    const bool interpolate = Interpolates(picture, options.filter);
    const std::uint32_t rawBackground = RawBackground(picture, options.background);
    std::uint8_t background[4];
    // Splits the raw value back into bytes, lowest first, to match stored pixels; for a palette
    // picture the first byte is the index.
    for (int i = 0; i < 4; ++i) background[i] = static_cast<std::uint8_t>(rawBackground >> (8 * i));
    const double sourceCentreX = w / 2;
    const double sourceCentreY = h / 2;
    const double targetCentreX = out.width() / 2.0;
    const double targetCentreY = out.height() / 2.0;
    const int bytes = SampleBytes(picture);
    for (std::int32_t y = 0; y < out.height(); ++y) {
        std::uint8_t* line = out.row(y);
        for (std::int32_t x = 0; x < out.width(); ++x) {
            // Picture rows run downwards, so a counter-clockwise turn as seen maps a target
            // pixel back to the source through the rotation by +angle in these coordinates.
            const double dx = x + 0.5 - targetCentreX;
            const double dy = y + 0.5 - targetCentreY;
            // Pixel centres lie at half positions. The 0.5 added to x and y moves to the centre of
            // the target pixel, and the 0.5 taken off here makes whole numbers fall on source
            // pixel centres, as Interpolate and the rounding below expect.
            const double sx = c * dx - s * dy + sourceCentreX - 0.5;
            const double sy = s * dx + c * dy + sourceCentreY - 0.5;
            if (interpolate) {
                Interpolate(picture, sx, sy, background, line + static_cast<std::size_t>(x) * bytes);
                continue;
            }
            const auto px = static_cast<std::int32_t>(std::floor(sx + 0.5));
            const auto py = static_cast<std::int32_t>(std::floor(sy + 0.5));
            const bool inside = px >= 0 && py >= 0 && px < picture.width() && py < picture.height();
            SetRawPixel(out, x, y, inside ? RawPixel(picture, px, py) : rawBackground);
        }
    }
    // A background that is not opaque shows only if the fourth byte counts as alpha, even when the
    // source picture had that switched off.
    if (picture.bitsPerPixel() == 32 && options.background.alpha != 255) out.setHasAlpha(true);
    return made;
}

}  // namespace

void FlipUpsideDown(Image& picture) {
    const std::size_t stride = picture.stride();
    // Rows are swapped whole, padding included, so the depth does not matter. The middle row of an
    // odd height stays put, and a null picture starts with bottom at -1 and skips the loop.
    for (std::int32_t top = 0, bottom = picture.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.row(top), picture.row(top) + stride, picture.row(bottom));
}

void MirrorLeftRight(Image& picture) {
    const std::int32_t w = picture.width();
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t left = 0, right = w - 1; left < right; ++left, --right) {
            // Swapped pixel by pixel through raw values, because at 1 and 4 bits several pixels
            // share a byte and reversing bytes would leave their order inside it wrong.
            const std::uint32_t a = RawPixel(picture, left, y);
            SetRawPixel(picture, left, y, RawPixel(picture, right, y));
            SetRawPixel(picture, right, y, a);
        }
}

Result<Image> Rotate(const Image& picture, double degrees, const RotateOptions& options) {
    if (picture.isNull()) return MakeError(ErrorKind::InvalidArgument, "there is no picture to rotate");
    if (!std::isfinite(degrees)) return MakeError(ErrorKind::InvalidArgument, "the angle is not a number");
    // fmod keeps the sign of the angle, so -90 stays -90 and becomes 270, the clockwise quarter
    // turn.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360;
    // Angles less than one degree from a full turn, such as 0.5 or 359.5, return an unchanged
    // copy. This also keeps 0 and 4 out of the quarter count below, leaving 1, 2 and 3.
    if (turn < 1 || turn > 359) return picture;
    const double quarters = turn / 90;
    // The options play no part in a quarter turn, since it uncovers no background and needs no
    // filter.
    if (quarters == std::floor(quarters)) return RotateQuarterTurns(picture, static_cast<int>(quarters));
    return RotateFree(picture, turn, options);
}

}  // namespace image
