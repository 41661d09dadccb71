// The picture operations: colour adjustments, grey, threshold and dithering, resampling,
// flips, rotation and depth conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TestPictures.h"
#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"
#include "platform/image/Dither.h"
#include "platform/image/Resample.h"
#include "platform/image/Transform.h"

namespace {

using image::Colour;
using image::Image;
using image_test::MakePicture;
using image_test::Uniform;

// Builds a picture one pixel high whose indices are the given values from left to right. Values
// must lie in 0 to 255, since the cast would wrap others.
Image GreyRow(std::initializer_list<int> values) {
    Image picture = Image::Create(static_cast<std::int32_t>(values.size()), 1, 8).value();
    std::int32_t x = 0;
    for (int v : values) picture.setIndexAt(x++, 0, static_cast<std::uint8_t>(v));
    return picture;
}

// Lists the indices from the top row down, left to right within a row, so two pictures can be
// compared by their stored indices and not by their colours.
std::vector<int> Indices(const Image& picture) {
    std::vector<int> out;
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) out.push_back(picture.indexAt(x, y));
    return out;
}

// Summing the indices counts the white pixels only while index 1 is white and 0 is black, so the
// picture must have one bit per pixel. Indices 0, 1, 1, 0 give 0.5.
double WhiteShare(const Image& bw) {
    double white = 0;
    for (int v : Indices(bw)) white += v;
    return white / (static_cast<double>(bw.width()) * bw.height());
}

TEST(BrightnessContrast, FollowsTheStoredFormulaAndClamps) {
    // The expected values follow 128 + (value - 128) * (100 + contrast) / 100 + brightness, held
    // to 0..255. So 200 at contrast 50 is 128 + 108 = 236, and 127 at contrast 10 is 126.9, cut to
    // 126. The row 50, 10, -100 fixes the order: contrast flattens the value to 128 first, then
    // brightness makes it 138. Added first, the brightness would be lost.
    const struct {
        int value, brightness, contrast, expected;
    } cases[] = {
        {100, 0, 0, 100},  {100, 20, 0, 120},   {250, 20, 0, 255},  {10, -20, 0, 0},
        {200, 0, 50, 236}, {100, 0, 50, 86},    {100, 0, -50, 114}, {0, 0, 100, 0},
        {127, 0, 10, 126}, {50, 10, -100, 138}, {255, 0, 200, 255},
    };
    for (const auto& c : cases) {
        const auto v = static_cast<std::uint8_t>(c.value);
        Image direct = Uniform(2, 2, Colour::Rgb(v, v, v));
        image::AdjustBrightnessContrast(direct, c.brightness, c.contrast);
        EXPECT_EQ(direct.pixelAt(1, 1).green, c.expected) << c.value << " " << c.brightness << " " << c.contrast;
        // A palette picture changes its colour table and keeps its indices.
        Image indexed = Image::Create(2, 2, 8, {Colour::Rgb(v, v, v), Colour::Rgb(0, 0, 0)}).value();
        image::AdjustBrightnessContrast(indexed, c.brightness, c.contrast);
        // Entry 0 holds the tested value and all four pixels point to it, so the table alone has
        // to show the change.
        EXPECT_EQ(indexed.palette()[0].red, c.expected);
        EXPECT_EQ(Indices(indexed), (std::vector<int>{0, 0, 0, 0}));
    }
}

// Each colour channel becomes 255 minus itself, so 10, 200, 255 turns into 245, 55, 0, while the
// alpha of 77 stays.
TEST(Invert, ComplementsColoursButNotAlpha) {
    Image picture = Uniform(3, 2, Colour::Rgb(10, 200, 255, 77), 32);
    picture.setHasAlpha(true);
    image::Invert(picture);
    EXPECT_EQ(picture.pixelAt(2, 1), Colour::Rgb(245, 55, 0, 77));
    Image indexed = MakePicture(4, 5, 3);
    // Invert works in place, so the old colour has to be copied out first.
    const Colour before = indexed.pixelAt(4, 2);
    image::Invert(indexed);
    EXPECT_EQ(indexed.pixelAt(4, 2), Colour::Rgb(255 - before.red, 255 - before.green, 255 - before.blue));
}

TEST(Grey, UsesTheWeightedSumAndKeepsPaletteIndices) {
    const Image colour = Uniform(2, 1, Colour::Rgb(200, 100, 50));
    const Image grey = image::ConvertToGrey(colour);
    EXPECT_EQ(grey.bitsPerPixel(), 8);
    EXPECT_TRUE(grey.isGrey());
    // The weights add up to 1024, which is why a shift by 10 divides them out: 61200 + 60100 +
    // 5850 = 127150, and that gives 124. White stays 255 for the same reason.
    EXPECT_EQ(grey.pixelAt(0, 0).red, (306 * 200 + 601 * 100 + 117 * 50) >> 10);
    const Image indexed = MakePicture(4, 7, 3);
    const Image greyIndexed = image::ConvertToGrey(indexed);
    EXPECT_EQ(greyIndexed.bitsPerPixel(), 4);
    // Equal indices at the same depth mean that the grey values went into the colour table and the
    // pixels were left alone.
    EXPECT_EQ(Indices(greyIndexed), Indices(indexed));
    EXPECT_TRUE(greyIndexed.isGrey());
}

// The pixel is black with an alpha of 0. Ignoring the alpha would give 0; laying it over white
// gives 255.
TEST(Grey, ReadsTransparentPartsAsWhite) {
    Image picture = Uniform(2, 1, Colour::Rgb(0, 0, 0, 0), 32);
    picture.setHasAlpha(true);
    EXPECT_EQ(image::ConvertToGrey(picture).pixelAt(0, 0).red, 255);
}

TEST(Threshold, WhiteOnlyAboveTheLevel) {
    // No level is passed, so the default applies. 128 stays black and 129 turns white, which
    // places that default at 128 with a strict comparison.
    const Image bw = image::Threshold(GreyRow({0, 127, 128, 129, 255}));
    EXPECT_EQ(bw.bitsPerPixel(), 1);
    EXPECT_EQ(bw.palette(), image::GreyPalette(2));
    EXPECT_EQ(Indices(bw), (std::vector<int>{0, 0, 0, 1, 1}));
}

// With a single row, the shares meant for the row below have nowhere to go, so the result depends
// on the 7/16 passed to the right alone. The shares are cut to whole numbers: 100 * 7 / 16 is 43.
TEST(Dither, FloydSteinbergSpreadsSevenSixteenthsToTheRight) {
    // 100 -> black (error 100); 100 + 43 -> white (error -112); 100 - 49 -> black; 100 + 22 -> black.
    EXPECT_EQ(Indices(image::Dither(GreyRow({100, 100, 100, 100}))), (std::vector<int>{0, 1, 0, 0}));
}

TEST(Dither, EveryMethodKeepsTheAverageGrey) {
    for (int code = 0; code <= 7; ++code)
        for (int level : {32, 128, 200}) {
            const auto v = static_cast<std::uint8_t>(level);
            const Image bw = image::Dither(Uniform(64, 64, Colour::Rgb(v, v, v)), image::DitherMethodFromCode(code));
            ASSERT_EQ(bw.bitsPerPixel(), 1);
            // A flat grey must turn into the same share of white pixels: level 32 is 32 / 255 =
            // 0.125, so between 0.075 and 0.175 of the 4096 pixels may be white.
            EXPECT_NEAR(WhiteShare(bw), level / 255.0, 0.05) << "method " << code << " grey " << level;
        }
}

TEST(Dither, LeavesOneBitPicturesAndTreatsUnknownCodesAsFloydSteinberg) {
    const Image oneBit = MakePicture(1, 9, 4);
    // A picture that already has one bit per pixel has nothing left to dither and must come back
    // with the same pixels.
    EXPECT_TRUE(image::SamePixels(image::Dither(oneBit, image::DitherMethod::Stucki), oneBit));
    EXPECT_EQ(image::DitherMethodFromCode(42), image::DitherMethod::FloydSteinberg);
    EXPECT_EQ(image::DitherMethodFromCode(-1), image::DitherMethod::FloydSteinberg);
}

TEST(Resample, NearestTakesTheTruncatedSourcePixel) {
    const Image source = MakePicture(8, 7, 5);
    const Image target = image::Resample(source, 3, 11, image::ResampleFilter::Nearest).value();
    ASSERT_EQ(target.bitsPerPixel(), 8);
    // The integer division picks the source. Columns 0, 1, 2 read 0, 2, 4 of seven, and the eleven
    // rows read 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4 of five, so one call covers both shrinking and
    // enlarging.
    for (std::int32_t y = 0; y < 11; ++y)
        for (std::int32_t x = 0; x < 3; ++x) EXPECT_EQ(target.indexAt(x, y), source.indexAt(x * 7 / 3, y * 5 / 11));
}

TEST(Resample, InterpolatingFiltersKeepFlatColoursAndAverageWhenShrinking) {
    for (auto filter : {image::ResampleFilter::Bilinear, image::ResampleFilter::Bicubic}) {
        // The width grows from 13 to 31 while the height shrinks from 9 to 4. A flat colour
        // survives exactly only if the filter weights add up to one everywhere, the edges
        // included.
        const Image flat = image::Resample(Uniform(13, 9, Colour::Rgb(40, 90, 200)), 31, 4, filter).value();
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 31; ++x) ASSERT_EQ(flat.pixelAt(x, y), Colour::Rgb(40, 90, 200));
        Image checker = Image::Create(64, 64, 1, image::GreyPalette(2)).value();
        for (std::int32_t y = 0; y < 64; ++y)
            for (std::int32_t x = 0; x < 64; ++x) checker.setIndexAt(x, y, static_cast<std::uint8_t>((x + y) & 1));
        // Each target pixel covers 8 x 8 source pixels, half of them black and half white, so the
        // average is 127.5. A filter that sampled a few points without widening when it shrinks
        // could land on black or white.
        const Image small = image::Resample(checker, 8, 8, filter).value();
        // The averages need grey levels that a two-entry palette lacks, so the 1-bit source comes
        // back with 8 bits.
        EXPECT_EQ(small.bitsPerPixel(), 8);
        EXPECT_NEAR(small.pixelAt(4, 4).red, 128, 2);
    }
}

TEST(Resample, ScalesTheResolutionAndRefusesEmptyOrHugeSizes) {
    Image source = MakePicture(24, 10, 10);
    source.setResolution(100, 50);
    const Image doubled = image::Resample(source, 20, 5).value();
    // The printed size stays the same: 10 pixels at 100 dpi and 20 at 200 dpi are both a tenth of
    // an inch. Half the height likewise halves 50 to 25.
    EXPECT_DOUBLE_EQ(doubled.dpiX(), 200);
    EXPECT_DOUBLE_EQ(doubled.dpiY(), 25);
    EXPECT_FALSE(image::Resample(source, 0, 5).ok());
    // 70000 squared is 4.9 * 10^9 pixels, past what 32 bits hold, so the size must be checked in
    // wider arithmetic.
    EXPECT_FALSE(image::Resample(source, 70000, 70000).ok());
    EXPECT_FALSE(image::Resample(Image(), 5, 5).ok());
}

TEST(FlipAndMirror, MovePixelsOfEveryDepth) {
    for (int bits : {1, 4, 8, 24, 32}) {
        // A width of 13 leaves the last byte of a row partly used at 1 and 4 bits, so mirroring
        // has to shift bits and not just swap bytes.
        const Image source = MakePicture(bits, 13, 5);
        Image flipped = source;
        image::FlipUpsideDown(flipped);
        Image mirrored = source;
        image::MirrorLeftRight(mirrored);
        for (std::int32_t y = 0; y < 5; ++y)
            for (std::int32_t x = 0; x < 13; ++x) {
                ASSERT_EQ(flipped.pixelAt(x, y), source.pixelAt(x, 4 - y)) << bits;
                ASSERT_EQ(mirrored.pixelAt(x, y), source.pixelAt(12 - x, y)) << bits;
            }
        // Padding bits stay clear, so the rows can be handed on as they are.
        if (bits == 1) {
            // 13 pixels fill one byte and five bits of the next, which leaves the low three bits
            // as padding.
            EXPECT_EQ(mirrored.row(0)[1] & 0x07, 0);
        }
        if (bits == 4) {
            // 13 pixels of 4 bits take six and a half bytes, so the low half of byte 6 is padding.
            EXPECT_EQ(mirrored.row(0)[6] & 0x0F, 0);
        }
    }
}

TEST(Rotate, QuarterTurnsMovePixelsExactly) {
    for (int bits : {1, 4, 8, 24}) {
        // Unequal sides show whether width and height are swapped: 5 x 3 becomes 3 x 5.
        const Image source = MakePicture(bits, 5, 3);
        const Image left = image::Rotate(source, 90).value();
        const Image half = image::Rotate(source, 180).value();
        const Image right = image::Rotate(source, -90).value();
        ASSERT_EQ(left.width(), 3);
        ASSERT_EQ(left.height(), 5);
        ASSERT_EQ(half.width(), 5);
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 5; ++x) {
                // A counter-clockwise quarter turn takes the right edge to the top.
                EXPECT_EQ(left.pixelAt(y, 4 - x), source.pixelAt(x, y)) << bits;
                // A half turn reverses both axes, so (0, 0) goes to (4, 2).
                EXPECT_EQ(half.pixelAt(4 - x, 2 - y), source.pixelAt(x, y)) << bits;
                // Clockwise, the top left corner (0, 0) goes to the top right, (2, 0).
                EXPECT_EQ(right.pixelAt(2 - y, x), source.pixelAt(x, y)) << bits;
            }
        EXPECT_TRUE(image::SamePixels(image::Rotate(source, 270).value(), right));
    }
}

TEST(Rotate, AnglesBelowOneDegreeLeaveThePictureAsItIs) {
    const Image source = MakePicture(24, 4, 3);
    // Angles are taken modulo a full turn first: 359.5 counts as -0.5 and 720 as 0, so all five
    // lie within one degree of no turn.
    for (double angle : {0.0, 0.5, -0.99, 359.5, 720.0}) {
        const Image turned = image::Rotate(source, angle).value();
        EXPECT_TRUE(image::SamePixels(turned, source)) << angle;
    }
}

TEST(Rotate, KeepsTheWholePictureInsideTheTurnedBounds) {
    const Image source = Uniform(40, 20, Colour::Rgb(0, 0, 0));
    for (double angle : {30.0, 45.0, -60.0, 135.0}) {
        const Image turned = image::Rotate(source, angle).value();
        const double r = angle * std::numbers::pi / 180;
        // The bounds are those of the turned rectangle, rounded up: at 30 degrees 34.64 + 10 gives
        // a width of 45. The 1e-6 keeps floating-point noise just above a whole number from adding
        // a column.
        EXPECT_EQ(turned.width(),
                  static_cast<int>(std::ceil(40 * std::fabs(std::cos(r)) + 20 * std::fabs(std::sin(r)) - 1e-6)));
        EXPECT_EQ(turned.height(),
                  static_cast<int>(std::ceil(40 * std::fabs(std::sin(r)) + 20 * std::fabs(std::cos(r)) - 1e-6)));
        // The corners lie outside the turned picture; the centre inside; no black is lost.
        EXPECT_EQ(turned.pixelAt(0, 0), Colour::Rgb(255, 255, 255)) << angle;
        EXPECT_EQ(turned.pixelAt(turned.width() / 2, turned.height() / 2), Colour::Rgb(0, 0, 0)) << angle;
        std::int64_t black = 0;
        for (std::int32_t y = 0; y < turned.height(); ++y)
            for (std::int32_t x = 0; x < turned.width(); ++x) black += turned.pixelAt(x, y).red < 128;
        // The 40 x 20 source has 800 black pixels and turning keeps the area. Blended edge pixels
        // count as black below 128, and the 6 percent, 48 pixels, allows for the jagged outline.
        EXPECT_NEAR(static_cast<double>(black), 800.0, 800 * 0.06) << angle;
    }
}

TEST(Rotate, CounterClockwiseForPositiveAngles) {
    // A black dot right of the centre ends up above it.
    Image source = Uniform(41, 41, Colour::Rgb(255, 255, 255));
    source.setPixelAt(35, 20, Colour::Rgb(0, 0, 0));
    // The nearest filter keeps the dot at pure black, which the search below relies on; a blending
    // filter could turn it grey. The dot starts 15 pixels right of the centre and ends about 10.6
    // right and 10.6 up.
    const Image turned = image::Rotate(source, 45, {image::RotateFilter::Nearest}).value();
    // If no black pixel is found, darkX stays at -1 and the first check below fails.
    std::int32_t darkX = -1, darkY = -1;
    for (std::int32_t y = 0; y < turned.height(); ++y)
        for (std::int32_t x = 0; x < turned.width(); ++x)
            if (turned.pixelAt(x, y).red == 0) darkX = x, darkY = y;
    EXPECT_GT(darkX, turned.width() / 2);
    EXPECT_LT(darkY, turned.height() / 2);
}

TEST(Rotate, PalettePicturesKeepTheirDepthAndUseTheNearestEntryAsBackground) {
    const Image source = MakePicture(4, 9, 7);
    const Image turned = image::Rotate(source, 33).value();
    EXPECT_EQ(turned.bitsPerPixel(), 4);
    EXPECT_EQ(turned.palette(), source.palette());
    // After 33 degrees the corner lies outside the picture. White need not be in the palette, and
    // the palette must not change, so the closest entry fills it.
    EXPECT_EQ(turned.indexAt(0, 0), image::NearestPaletteIndex(source.palette(), Colour::Rgb(255, 255, 255)));
}

TEST(ConvertBitDepth, KeepsExactColoursWhenTheyFit) {
    const Image indexed = MakePicture(4, 11, 6);
    const Image wide = image::ConvertBitDepth(indexed, 24).value();
    EXPECT_TRUE(image::SamePixels(image::ConvertBitDepth(wide, 8).value(), image::ConvertBitDepth(indexed, 8).value()));
    // At most 16 different colours went into the 24-bit picture, so 4 bits can hold them all
    // without loss. The entries may come back in another order, hence the comparison of colours
    // and not indices.
    const Image back = image::ConvertBitDepth(wide, 4).value();
    EXPECT_EQ(back.bitsPerPixel(), 4);
    for (std::int32_t y = 0; y < 6; ++y)
        for (std::int32_t x = 0; x < 11; ++x) ASSERT_EQ(back.pixelAt(x, y), indexed.pixelAt(x, y));
}

TEST(ConvertBitDepth, LaysAlphaOverTheBackgroundAndThresholdsToOneBit) {
    Image half = Uniform(2, 2, Colour::Rgb(0, 0, 0, 128), 32);
    half.setHasAlpha(true);
    // Black at alpha 128 over white leaves 255 - 128 = 127 in each channel.
    EXPECT_EQ(image::ConvertBitDepth(half, 24).value().pixelAt(0, 0), Colour::Rgb(127, 127, 127));
    const Image oneBit = image::ConvertBitDepth(MakePicture(24, 30, 30), 1).value();
    EXPECT_EQ(oneBit.palette(), image::GreyPalette(2));
    EXPECT_FALSE(image::ConvertBitDepth(half, 16).ok());
}

TEST(ReduceColours, ChoosesFewColoursCloseToTheOriginal) {
    // Red follows x and green follows y in steps of 4, so there are 64 * 64 = 4096 different
    // colours and 16 entries cannot hold them exactly.
    Image smooth = Image::Create(64, 64, 24).value();
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 64; ++x)
            smooth.setPixelAt(x, y,
                              Colour::Rgb(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 100));
    const Image reduced = image::ReduceColours(smooth, 16).value();
    EXPECT_EQ(reduced.bitsPerPixel(), 4);
    EXPECT_LE(reduced.palette().size(), 16u);
    double error = 0;
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 64; ++x) {
            // Blue is the same all over the source, so the error is averaged over red and green
            // alone, hence the factor 2 in the divisor.
            error += std::abs(reduced.pixelAt(x, y).red - smooth.pixelAt(x, y).red);
            error += std::abs(reduced.pixelAt(x, y).green - smooth.pixelAt(x, y).green);
        }
    EXPECT_LT(error / (64 * 64 * 2), 24);
    // One colour is too few and 257 are more than an 8-bit index can reach.
    EXPECT_FALSE(image::ReduceColours(smooth, 1).ok());
    EXPECT_FALSE(image::ReduceColours(smooth, 257).ok());
}

}  // namespace
