/*
 * Turns grey values into black and white pixels at 1 bit each. Dither and Threshold return null
 * and 1-bit pictures untouched, and otherwise take one grey byte per pixel from GreyValues, rows
 * following each other without padding. Each pixel is then decided by a fixed level, by a
 * repeating 4 x 4 matrix, or by error diffusion, where a decision depends on the pixels handled
 * before it. The decisions go through RowPacker into a picture made by BlackAndWhite.
 */
#include "platform/image/Dither.h"

#include <array>
#include <span>

#include "platform/image/Adjust.h"

namespace image {

namespace {

// One neighbour that receives part of a pixel's error. It must lie to the right in the same row or
// in a row below, since other pixels are already decided.
struct Tap {
    int dx;
    int dy;
    int weight;
};

// The weights of each table add up to its divisor (7 + 3 + 5 + 1 = 16 for Floyd-Steinberg), so
// apart from rounding and the picture's edges the whole error is passed on.
struct Diffusion {
    std::span<const Tap> taps;
    int divisor;
};

constexpr Tap kFloydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
constexpr Tap kBurkes[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
constexpr Tap kStucki[] = {{1, 0, 8}, {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
                           {2, 1, 2}, {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2}, {2, 2, 1}};
constexpr Tap kJarvisJudiceNinke[] = {{1, 0, 7}, {2, 0, 5},  {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5},
                                      {2, 1, 3}, {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5},  {1, 2, 3}, {2, 2, 1}};
constexpr Tap kSierra[] = {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5},
                           {1, 1, 4}, {2, 1, 2}, {-1, 2, 2}, {0, 2, 3},  {1, 2, 2}};
constexpr Tap kStevensonArce[] = {{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30},  {3, 1, 16}, {-2, 2, 12},
                                  {0, 2, 26}, {2, 2, 12},  {-3, 3, 5},  {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}};

Diffusion DiffusionOf(DitherMethod method) {
    switch (method) {
    case DitherMethod::Burkes:
        return {kBurkes, 32};
    case DitherMethod::Stucki:
        return {kStucki, 42};
    case DitherMethod::JarvisJudiceNinke:
        return {kJarvisJudiceNinke, 48};
    case DitherMethod::Sierra:
        return {kSierra, 32};
    case DitherMethod::StevensonArce:
        return {kStevensonArce, 200};
    // Dither handles Ordered and Bayer before it asks for weights.
    default:
        return {kFloydSteinberg, 16};
    }
}

// Holds each rank from 0 to 15 once, so a flat grey lights its cells one after another as it gets
// brighter.
constexpr std::array<std::array<int, 4>, 4> kOrderMatrix{
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

Image BlackAndWhite(const Image& source) {
    Image out = Image::Create(source.width(), source.height(), 1, GreyPalette(2)).value();
    out.setResolution(source.dpiX(), source.dpiY());
    return out;
}

// Sets the bits of one output row from a row of 0/1 decisions packed on the fly.
class RowPacker {
public:
    explicit RowPacker(std::uint8_t* row) : row_(row) {}
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Bits are only ever set,
    // so the row has to start out all zero.
    void put(std::int32_t x, bool white) {
        if (white) row_[x >> 3] = static_cast<std::uint8_t>(row_[x >> 3] | (0x80 >> (x & 7)));
    }

private:
    std::uint8_t* row_;
};

Image ErrorDiffusion(const Image& source, const std::vector<std::uint8_t>& grey, Diffusion diffusion) {
    Image out = BlackAndWhite(source);
    const std::int32_t width = source.width();
    constexpr int kMargin = 3;  // the widest reach of any method, left and right
    constexpr int kRows = 4;    // the current row and the three below it
    // Errors are kept multiplied by the divisor, so that the weighted parts add up before they
    // are divided.
    std::array<std::vector<int>, kRows> errors;
    for (auto& e : errors) e.assign(static_cast<std::size_t>(width) + 2 * kMargin, 0);
    for (std::int32_t y = 0; y < source.height(); ++y) {
        // The four buffers are used in turn: row y reads buffer y % 4 while its taps write at most
        // three rows ahead. A method reaching further down would need a larger kRows.
        std::vector<int>& current = errors[static_cast<std::size_t>(y % kRows)];
        RowPacker packer(out.row(y));
        const std::uint8_t* values = grey.data() + static_cast<std::size_t>(y) * width;
        for (std::int32_t x = 0; x < width; ++x) {
            // With Floyd-Steinberg, a grey of 100 turns black and sends 100 * 7 = 700 to the
            // right; a next pixel of 100 becomes 100 + 700 / 16 = 143, turns white and passes on
            // 143 - 255 = -112.
            const int value = values[x] + current[static_cast<std::size_t>(x + kMargin)] / diffusion.divisor;
            const bool white = value > 128;
            packer.put(x, white);
            const int error = value - (white ? 255 : 0);
            for (const Tap& tap : diffusion.taps) {
                const std::int32_t tx = x + tap.dx;
                // Shares that fall outside the row are dropped, not given to other neighbours.
                if (tx < 0 || tx >= width) continue;
                errors[static_cast<std::size_t>((y + tap.dy) % kRows)][static_cast<std::size_t>(tx + kMargin)] +=
                    error * tap.weight;
            }
        }
        // Cleared for its next use as row y + 4; otherwise old errors would be added again.
        std::fill(current.begin(), current.end(), 0);
    }
    return out;
}

Image OrderedDither(const Image& source, const std::vector<std::uint8_t>& grey, bool bayerMap) {
    Image out = BlackAndWhite(source);
    const std::int32_t width = source.width();
    for (std::int32_t y = 0; y < source.height(); ++y) {
        RowPacker packer(out.row(y));
        const std::uint8_t* values = grey.data() + static_cast<std::size_t>(y) * width;
        const auto& matrixRow = kOrderMatrix[static_cast<std::size_t>(y & 3)];
        for (std::int32_t x = 0; x < width; ++x) {
            // Grey 128 lights the 8 cells with m below 8 either way: 128 * 17 / 256 = 8, and 128
            // lies between 7 * 16 + 7 and 8 * 16 + 7. The two part at other values: grey 10 lights
            // cell 0 on the Bayer map but none by levels, as 170 / 256 = 0.
            const int m = matrixRow[static_cast<std::size_t>(x & 3)];
            // The ordered method quantises grey to 17 levels and lights the cells below the level;
            // the Bayer map compares grey with the cell's threshold at the middle of its step.
            const bool white = bayerMap ? values[x] > m * 16 + 7 : values[x] * 17 / 256 > m;
            packer.put(x, white);
        }
    }
    return out;
}

}  // namespace

// The range check comes before the cast and has to grow with the enum, or a new method's number
// reads as Floyd-Steinberg.
DitherMethod DitherMethodFromCode(int code) {
    return code >= 0 && code <= 7 ? static_cast<DitherMethod>(code) : DitherMethod::FloydSteinberg;
}

Image Dither(const Image& picture, DitherMethod method) {
    if (picture.isNull() || picture.bitsPerPixel() == 1) return picture;
    const auto grey = GreyValues(picture);
    if (method == DitherMethod::Ordered || method == DitherMethod::Bayer)
        return OrderedDither(picture, grey, method == DitherMethod::Bayer);
    return ErrorDiffusion(picture, grey, DiffusionOf(method));
}

// The comparison is strict: at level 128 a grey of 128 is black and 129 white, and level 255 makes
// the whole picture black.
Image Threshold(const Image& picture, std::uint8_t level) {
    if (picture.isNull() || picture.bitsPerPixel() == 1) return picture;
    const auto grey = GreyValues(picture);
    Image out = BlackAndWhite(picture);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        RowPacker packer(out.row(y));
        const std::uint8_t* values = grey.data() + static_cast<std::size_t>(y) * picture.width();
        for (std::int32_t x = 0; x < picture.width(); ++x) packer.put(x, values[x] > level);
    }
    return out;
}

}  // namespace image
