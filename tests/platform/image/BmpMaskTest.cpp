// Bit-field bitmaps: each colour mask is one run of bits of any width at any place in the pixel,
// and a channel of w bits holding v reads as round(v * 255 / (2^w - 1)). Masks the format does
// not allow are refused with a message.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "platform/image/ImageFile.h"

namespace {

using image_test::Bytes;
using image_test::PutLe;
using Masks = std::array<std::uint32_t, 4>;  // red, green, blue, alpha

// A one-row bit-field BMP of the given pixels: a 40-byte header followed by the masks, with
// the alpha mask (compression 6) when it is not empty.
Bytes BitFieldBmp(int bits, const Masks& masks, const std::vector<std::uint32_t>& pixels) {
    const bool alpha = masks[3] != 0;
    const std::uint32_t maskBytes = alpha ? 16 : 12;
    Bytes b{'B', 'M'};
    PutLe(b, 0, 4);
    PutLe(b, 0, 4);
    PutLe(b, 14 + 40 + maskBytes, 4);
    PutLe(b, 40, 4);
    PutLe(b, static_cast<std::uint32_t>(pixels.size()), 4);
    PutLe(b, 1, 4);
    PutLe(b, 1, 2);
    PutLe(b, static_cast<std::uint32_t>(bits), 2);
    PutLe(b, alpha ? 6 : 3, 4);
    b.resize(b.size() + 20, 0);
    for (std::size_t i = 0; i < maskBytes / 4; ++i) PutLe(b, masks[i], 4);
    for (std::uint32_t p : pixels) PutLe(b, p, bits / 8);
    while ((b.size() - 14 - 40 - maskBytes) % 4) b.push_back(0);
    return b;
}

// The channel as the format defines it, worked out apart from the decoder's integer rounding.
std::uint8_t ExpectedChannel(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask) return 255;
    const int shift = std::countr_zero(mask);
    const double largest = static_cast<double>(mask >> shift);
    return static_cast<std::uint8_t>(std::lround(static_cast<double>((pixel & mask) >> shift) * 255.0 / largest));
}

// Pixels that put the lowest, highest, middle and mixed values into every mask.
std::vector<std::uint32_t> SamplePixels(int bits, const Masks& masks) {
    std::vector<std::uint32_t> pixels{0, 0xFFFFFFFFu, 0x12345678u, 0x80000001u, 0xA5A5A5A5u, 0x5A5A5A5Au, 0xC907FFFFu};
    for (std::uint32_t mask : masks) {
        if (!mask) continue;
        const int shift = std::countr_zero(mask);
        const std::uint32_t largest = mask >> shift;
        for (std::uint32_t v : {1u, largest / 2, largest / 2 + 1, largest - 1})
            pixels.push_back((v & largest) << shift);
    }
    if (bits == 16)
        for (auto& p : pixels) p &= 0xFFFF;
    return pixels;
}

struct MaskCase {
    std::string what;
    int bits = 32;
    Masks masks{};
    bool reads = true;
};

void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.what; }

// One run of each width at the lowest and at the highest place of the pixel, taking turns as
// the red, green, blue and alpha mask; the other colours keep ordinary masks.
std::vector<MaskCase> RunCases() {
    std::vector<MaskCase> cases;
    int channel = 0;
    for (int bits : {16, 32})
        for (int width : {1, 5, 8, 16, 31, 32}) {
            if (width > bits) continue;
            for (bool high : {false, true}) {
                const std::uint32_t run = width == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
                const std::uint32_t mask = high ? run << (bits - width) : run;
                MaskCase c;
                c.what = std::to_string(width) + " bits " + (high ? "high" : "low") + " in a " + std::to_string(bits) +
                         "-bit pixel";
                c.bits = bits;
                c.masks = bits == 16 ? Masks{0x7C00, 0x03E0, 0x001F, 0} : Masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
                c.masks[static_cast<std::size_t>(channel++ % 4)] = mask;
                cases.push_back(c);
            }
        }
    return cases;
}

std::vector<MaskCase> RefusedCases() {
    return {
        {"an empty red mask", 32, {0, 0xFF00, 0xFF, 0}, false},
        {"an empty blue mask", 16, {0x7C00, 0x03E0, 0, 0}, false},
        {"a split mask reaching bit 31", 32, {0xC907FFFFu, 0xFF00, 0xFF, 0}, false},
        {"a split green mask", 32, {0xFF0000, 0x0F0F, 0xF0, 0}, false},
        {"a split alpha mask", 32, {0xFF0000, 0xFF00, 0xFF, 0x81000000u}, false},
        {"a mask beyond a 16-bit pixel", 16, {0x1F0000, 0x03E0, 0x001F, 0}, false},
    };
}

class BitFieldMasks : public testing::TestWithParam<MaskCase> {};

TEST_P(BitFieldMasks, ReadAsTheFormatSaysOrAreRefused) {
    const MaskCase& c = GetParam();
    const auto pixels = SamplePixels(c.bits, c.masks);
    const auto picture = image::DecodeImage(BitFieldBmp(c.bits, c.masks, pixels), image::ImageFormat::Bmp);
    if (!c.reads) {
        ASSERT_FALSE(picture.ok());
        EXPECT_EQ(picture.error().kind, image::ErrorKind::Corrupt);
        EXPECT_NE(picture.error().message.find("mask"), std::string::npos) << picture.error().message;
        return;
    }
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    ASSERT_EQ(picture->width(), static_cast<std::int32_t>(pixels.size()));
    for (std::size_t x = 0; x < pixels.size(); ++x) {
        const image::Colour got = picture->pixelAt(static_cast<std::int32_t>(x), 0);
        const image::Colour expected{ExpectedChannel(pixels[x], c.masks[2]), ExpectedChannel(pixels[x], c.masks[1]),
                                     ExpectedChannel(pixels[x], c.masks[0]), ExpectedChannel(pixels[x], c.masks[3])};
        EXPECT_EQ(got, expected) << "pixel " << std::hex << pixels[x];
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, BitFieldMasks, testing::ValuesIn(RunCases()));
INSTANTIATE_TEST_SUITE_P(Refused, BitFieldMasks, testing::ValuesIn(RefusedCases()));

// Every width at every place, as the red mask of a 32-bit pixel.
TEST(BitFieldMaskRuns, EveryWidthAtEveryPlaceScalesItsFullRange) {
    for (int width = 1; width <= 32; ++width)
        for (int shift = 0; shift + width <= 32; ++shift) {
            const std::uint32_t run = width == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
            const std::uint32_t mask = run << shift;
            const std::vector<std::uint32_t> pixels{0, std::uint32_t{1} << shift, mask, (run >> 1) << shift};
            // Green and blue share the red run: masks may overlap.
            const auto picture =
                image::DecodeImage(BitFieldBmp(32, {mask, mask, mask, 0}, pixels), image::ImageFormat::Bmp);
            ASSERT_TRUE(picture.ok()) << width << " bits at " << shift << ": " << picture.error().message;
            for (std::size_t x = 0; x < pixels.size(); ++x)
                ASSERT_EQ(picture->pixelAt(static_cast<std::int32_t>(x), 0).red, ExpectedChannel(pixels[x], mask))
                    << width << " bits at " << shift << ", pixel " << std::hex << pixels[x];
        }
}

}  // namespace
