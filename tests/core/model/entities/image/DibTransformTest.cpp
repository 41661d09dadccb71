// Mirroring and rotating the rows of packed DIBs.
#include <cmath>
#include <random>

#include "core/model/entities/image/DibTransform.h"
#include "platform/image/PackedDib.h"
#include "platform/image/Resample.h"
#include "tests/core/model/entities/image/DibTestSupport.h"

namespace {

using namespace dib_test;

// Both byte strings hold the whole stored row, spare bits and padding included, so a case also
// pins down what happens to the bytes after the last pixel.
struct RowCase {
    const char* name;
    int bits;
    std::int32_t width;
    Bytes row, reversed;
};

// Worked for the 10-pixel row: 0xA0 0x7F holds the pixels 1010000001 followed by six set spare
// bits. Reversed they are 1000000101, and with the spare bits cleared that is 0x81 0x40. At 4
// bits, 0x12 0x3F holds 1, 2, 3 and a spare F, which becomes 0x32 0x10.
TEST(ReverseDIBRow, MirrorsEveryPixelAndClearsTheSpareBitsOfTheLastByte) {
    const RowCase cases[] = {
        {"1 bit, 16 pixels: the last byte too", 1, 16, {0x80, 0x03}, {0xC0, 0x01}},
        {"1 bit, 10 pixels with set spare bits", 1, 10, {0xA0, 0x7F}, {0x81, 0x40}},
        {"4 bits, odd width", 4, 3, {0x12, 0x3F}, {0x32, 0x10}},
        {"4 bits, even width", 4, 4, {0x12, 0x34}, {0x43, 0x21}},
        {"8 bits, padding untouched", 8, 3, {1, 2, 3, 9}, {3, 2, 1, 9}},
        {"16 bits", 16, 3, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 3, 4, 1, 2, 7, 8}},
        {"24 bits", 24, 2, {1, 2, 3, 4, 5, 6, 0, 0}, {4, 5, 6, 1, 2, 3, 0, 0}},
        {"32 bits", 32, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 1, 2, 3, 4}},
    };
    for (const RowCase& c : cases) {
        Bytes row = c.row;
        EXPECT_TRUE(ux::ReverseDIBRow(row, c.width, c.bits)) << c.name;
        EXPECT_EQ(row, c.reversed) << c.name;
    }
    Bytes row{1, 2, 3};
    // Three bytes would be enough for 3 pixels of 2 bits, so only the depth can be the reason for
    // the refusal. The next call has a good depth but needs 6 bytes.
    EXPECT_FALSE(ux::ReverseDIBRow(row, 3, 2)) << "no such depth";
    EXPECT_FALSE(ux::ReverseDIBRow(row, 2, 24)) << "row shorter than its pixels";
    // A refused call must leave the row as it was, not half reversed.
    EXPECT_EQ(row, (Bytes{1, 2, 3}));
}

TEST(FlipDIB, TurnsRowsUpsideDownOrMirrorsThemByTheBitCount) {
    // An 8-bit picture that uses 16 colours: its pixels are still whole bytes.
    const std::vector<std::uint32_t> palette(16, 0x808080);
    Bytes dib = MakeDib(3, 3, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}, palette);
    // The span looks into dib itself, past the 40-byte header and the 16 palette entries of 4
    // bytes. Each flip therefore changes dib, which can then be compared whole, and a write into
    // the palette would show up as well. dib must not be resized while the span is in use.
    std::span<std::uint8_t> rows(dib.data() + 40 + 64, dib.size() - 40 - 64);
    const Bytes original = dib;

    // The last argument chooses the direction: true mirrors each row left to right, false swaps
    // the rows top to bottom.
    ASSERT_TRUE(ux::FlipDIB(rows, 3, 3, 8, true));
    EXPECT_EQ(dib, MakeDib(3, 3, 8, {2, 1, 0, 5, 4, 3, 8, 7, 6}, palette));
    // Mirroring a second time undoes the first, so the comparison below sees the upside-down flip
    // alone.
    ASSERT_TRUE(ux::FlipDIB(rows, 3, 3, 8, true));
    ASSERT_TRUE(ux::FlipDIB(rows, 3, 3, 8, false));
    EXPECT_EQ(dib, MakeDib(3, 3, 8, {6, 7, 8, 3, 4, 5, 0, 1, 2}, palette));

    // This undoes the upside-down flip, so dib equals the original again and the final comparison
    // shows that none of the refused calls changed a byte.
    ASSERT_TRUE(ux::FlipDIB(rows, 3, 3, 8, false));
    // Three pixels of 8 bits are padded to 4 bytes a row, so 3 rows take 12 bytes and 11 is one
    // too few.
    EXPECT_FALSE(ux::FlipDIB(rows.first(11), 3, 3, 8, false)) << "fewer bytes than the rows";
    EXPECT_FALSE(ux::FlipDIB(rows, 3, 3, 7, true)) << "no such depth";
    EXPECT_FALSE(ux::FlipDIB(rows, 0, 3, 8, true)) << "empty";
    EXPECT_EQ(dib, original);
}

// A picture of random pixels of the depth, with a palette of distinct colours.
Bytes RandomPicture(int width, int height, int bits, std::vector<std::uint32_t>* pixels, unsigned seed) {
    // A fixed seed gives the same picture on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    // The number of raw values a pixel can hold: 2, 16 or 256 palette indices, or every 24-bit
    // colour.
    const std::uint32_t values = bits >= 24 ? 0x1000000 : 1u << bits;
    pixels->clear();
    for (int i = 0; i < width * height; ++i) pixels->push_back(random() % values);
    // The entries differ because their lowest byte is 3 * i modulo 256, which is different for
    // every i below 256. Without that, two indices could show the same colour and a misplaced
    // pixel would go unnoticed.
    std::vector<std::uint32_t> palette;
    if (bits <= 8)
        for (std::uint32_t i = 0; i < values; ++i) palette.push_back(0x010203 * i + 0x400000 * (i % 3));
    return MakeDib(width, height, bits, *pixels, palette);
}

// Describes a turn backwards, from each target pixel to its source, so that the test can walk the
// turned picture and check that every pixel of it was filled correctly.
struct QuarterTurn {
    int degrees;
    // The source pixel (column, row from the top) shown at (x, y) of the turned picture.
    std::pair<int, int> (*source)(int x, int y, int width, int height);
    bool swapsSides;
};

TEST(RotateDIB, QuarterTurnsMoveEveryPixelClockwiseForPositiveAngles) {
    const QuarterTurn turns[] = {
        {90,
         [](int x, int y, int, int h) {
             // With a height of 5, the top left pixel comes from (0, 4), the bottom left of the
             // source: a clockwise quarter turn. The entry for -270 must give the same picture.
             return std::pair{y, h - 1 - x};
         },
         true},
        {-270,
         [](int x, int y, int, int h) {
             return std::pair{y, h - 1 - x};
         },
         true},
        {180,
         [](int x, int y, int w, int h) {
             return std::pair{w - 1 - x, h - 1 - y};
         },
         false},
        {-90,
         [](int x, int y, int w, int) {
             // The top left pixel comes from the top right of the source, (10, 0) for a width of
             // 11, which is the counter-clockwise turn.
             return std::pair{w - 1 - y, x};
         },
         true},
        {270,
         [](int x, int y, int w, int) {
             return std::pair{w - 1 - y, x};
         },
         true},
    };
    for (int bits : {1, 4, 8, 24}) {
        for (const QuarterTurn& turn : turns) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(turn.degrees) + " degrees");
            // Unequal sides reveal a width and height that were not swapped. Neither is a multiple
            // of 8, so at 1 bit a row ends inside a byte: 11 pixels fill one byte and 3 bits of
            // the next.
            const int width = 11, height = 5;
            std::vector<std::uint32_t> pixels;
            const Bytes dib =
                RandomPicture(width, height, bits, &pixels, static_cast<unsigned>(bits * 1000 + turn.degrees));
            const auto turned = ux::RotateDIB(dib, turn.degrees);
            ASSERT_TRUE(turned) << turned.error().message;
            const int newWidth = turn.swapsSides ? height : width, newHeight = turn.swapsSides ? width : height;
            ASSERT_EQ(HeaderOf(*turned).biWidth, newWidth);
            ASSERT_EQ(HeaderOf(*turned).biHeight, newHeight);
            // Colours are compared rather than indices, so the palette has to survive the turn
            // along with the pixels.
            const auto before = ColoursOf(dib);
            const auto after = ColoursOf(*turned);
            ASSERT_EQ(after.size(), before.size());
            for (int y = 0; y < newHeight; ++y)
                for (int x = 0; x < newWidth; ++x) {
                    const auto [sx, sy] = turn.source(x, y, width, height);
                    ASSERT_EQ(after[static_cast<std::size_t>(y * newWidth + x)],
                              before[static_cast<std::size_t>(sy * width + sx)])
                        << "at " << x << ", " << y;
                }
        }
    }
}

TEST(RotateDIB, KeepsTheWholePictureAndLeavesWholeTurnsAsTheyAre) {
    // All palette entries are the same, so the comparisons below rest on the raw pixel bytes,
    // headers and padding.
    const Bytes dib = MakeDib(4, 3, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, std::vector<std::uint32_t>(256));
    for (int degrees : {0, 360, -720}) {
        const auto same = ux::RotateDIB(dib, degrees);
        ASSERT_TRUE(same);
        EXPECT_EQ(*same, dib) << degrees;
    }
    const auto quarter = ux::RotateDIB(dib, 90);
    ASSERT_TRUE(quarter);
    // The first row of the clockwise turn is the left column of the source read from the bottom
    // up: 8, 4, 0.
    EXPECT_EQ(*quarter, MakeDib(3, 4, 8, {8, 4, 0, 9, 5, 1, 10, 6, 2, 11, 7, 3}, std::vector<std::uint32_t>(256)));
}

struct CornerCase {
    int bits;
    std::uint32_t inside;      // raw value the picture is filled with
    std::uint32_t background;  // raw value expected around the turned picture
};

// Reads the stored value and not the colour, because the indexed pictures of the corner test have
// palettes of equal entries. It expects an uncompressed picture with a positive height and with
// biClrUsed giving the real length of the palette.
std::uint32_t RawPixel(const Bytes& dib, int x, int yFromTop) {
    const auto header = HeaderOf(dib);
    const std::size_t table = 4 * header.biClrUsed;
    const std::size_t stride = RowBytes(header.biWidth, header.biBitCount);
    // Rows are stored bottom up, so the top row is the last one: with a height of 15, yFromTop 0
    // is stored row 14.
    const std::uint8_t* row = dib.data() + 40 + table + stride * (header.biHeight - 1 - yFromTop);
    switch (header.biBitCount) {
    case 1:
        // The leftmost pixel is in the highest bit. Pixel 10, for example, is in byte 1 and is
        // shifted down by 5.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    case 8:
        return row[x];
    default:
        // Blue is stored first, so the bytes 03 02 01 give 0x010203.
        return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    }
}

TEST(RotateDIB, FillsTheCornersOutsideAFreeTurnByDepth) {
    // The inside value differs from the background at every depth, so a pixel shows which of the
    // two it came from.
    const CornerCase cases[] = {{1, 0, 1}, {4, 5, 0}, {8, 7, 255}, {24, 0x010203, 0xFFFFFF}};
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits");
        std::vector<std::uint32_t> palette;
        if (c.bits <= 8) palette.assign(std::size_t{1} << c.bits, 0);
        const Bytes dib = MakeDib(10, 10, c.bits, std::vector<std::uint32_t>(100, c.inside), palette);
        const auto turned = ux::RotateDIB(dib, 45);
        ASSERT_TRUE(turned) << turned.error().message;
        // The bounding box of a 10 x 10 square turned by 45 degrees: 10 * sqrt(2), rounded up.
        ASSERT_EQ(HeaderOf(*turned).biWidth, 15);
        ASSERT_EQ(HeaderOf(*turned).biHeight, 15);
        for (auto [x, y] : {std::pair{0, 0}, {14, 0}, {0, 14}, {14, 14}})
            EXPECT_EQ(RawPixel(*turned, x, y), c.background);
        // The turned square is a diamond reaching about 7.07 pixels from the centre. These points
        // are the centre and one just inside each of the four tips.
        for (auto [x, y] : {std::pair{7, 7}, {7, 1}, {1, 7}, {13, 7}, {7, 13}})
            EXPECT_EQ(RawPixel(*turned, x, y), c.inside);
    }
}

TEST(RotateDIB, RefusesWhatItCannotTurn) {
    Bytes encoded = MakeDib(4, 2, 8, std::vector<std::uint32_t>(8), std::vector<std::uint32_t>(256));
    auto header = HeaderOf(encoded);
    header.biCompression = gdi::BI_RLE8;
    // Only the compression field changes; the size, depth and palette stay acceptable, so the
    // refusal comes from the encoding.
    SetHeader(encoded, header);
    EXPECT_FALSE(ux::RotateDIB(encoded, 30));
    const Bytes whole = MakeDib(4, 2, 24, std::vector<std::uint32_t>(8));
    EXPECT_FALSE(ux::RotateDIB(Bytes(whole.begin(), whole.end() - 1), 30)) << "a row short";
    EXPECT_FALSE(ux::RotateDIB({}, 30));
}

// A picture within the bound that a free turn takes past it is refused naming the turn and the
// bound: 15456 x 15456 pixels, under it, turned by 45 degrees take about 21858 a side.
TEST(RotateDIB, ATurnPastTheBoundIsRefusedNamingTheTurnAndTheBound) {
    constexpr int side = 15456;
    // A picture of 8 x 1 supplies a valid header and palette that are then enlarged in place,
    // which avoids building a vector of some 239 million pixels.
    Bytes dib = MakeDib(8, 1, 1, std::vector<std::uint32_t>(8), {0x000000, 0xFFFFFF});
    const std::size_t bitsOffset = dib.size() - RowBytes(8, 1);
    auto header = HeaderOf(dib);
    header.biWidth = header.biHeight = side;
    header.biSizeImage = static_cast<std::uint32_t>(RowBytes(side, 1) * side);
    SetHeader(dib, header);
    // The bytes must really be there, or the picture could be refused as cut short before its
    // turned size mattered. A row takes 1932 bytes, about 30 MB in all.
    dib.resize(bitsOffset + RowBytes(side, 1) * side);
    const auto turned = ux::RotateDIB(dib, 45);
    ASSERT_FALSE(turned);
    EXPECT_EQ(turned.error().kind, image::ErrorKind::TooLarge);
    // The side is about 21858.08, which rounds up to 21859. The small subtraction keeps a product
    // that lands just above a whole number through floating-point error from gaining a pixel.
    const double turnedSide = std::ceil(side * std::sqrt(2.0) - 1e-6);
    EXPECT_EQ(turned.error().message, "turned by 45 degrees, the picture of 15456 x 15456 pixels would take " +
                                          std::to_string(static_cast<int>(turnedSide)) + " x " +
                                          std::to_string(static_cast<int>(turnedSide)) +
                                          " pixels, more than the 268435456 (16384 x 16384) a picture may have");
}

TEST(ResampleDIB, PicksTheSamePixelsAsTheImageKit) {
    const std::pair<int, int> sizes[] = {{3, 2}, {11, 5}, {30, 17}, {1, 1}, {8, 40}};
    for (int bits : {1, 4, 8, 24}) {
        std::vector<std::uint32_t> pixels;
        Bytes dib = RandomPicture(13, 7, bits, &pixels, static_cast<unsigned>(bits));
        auto header = HeaderOf(dib);
        // 1300 pixels per metre over 13 pixels is 100 for each pixel of width, so keeping the
        // printed width means 100 * width after resampling.
        header.biXPelsPerMeter = 1300;
        SetHeader(dib, header);
        const image::Image picture = image::ImageFromPackedDib(dib).value();
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::to_string(bits) + " bits to " + std::to_string(width) + " x " + std::to_string(height));
            const auto resampled = ux::ResampleDIB(dib, width, height);
            ASSERT_TRUE(resampled) << resampled.error().message;
            EXPECT_EQ(HeaderOf(*resampled).biBitCount, bits);
            EXPECT_EQ(HeaderOf(*resampled).biXPelsPerMeter, 100 * width) << "the printed size stays";
            const auto kit = image::Resample(picture, width, height, image::ResampleFilter::Nearest);
            // The kit's result is turned back into a packed DIB so that both sides are read by the
            // same helper.
            EXPECT_EQ(ColoursOf(*resampled), ColoursOf(image::PackedDibFromImage(*kit)));
        }
    }
    const Bytes dib = MakeDib(2, 2, 8, {1, 2, 3, 4}, std::vector<std::uint32_t>(256));
    EXPECT_FALSE(ux::ResampleDIB(dib, 0, 3));
    // The product of the sides is 2 to the power of 32, which would wrap to 0 in 32 bits and look
    // like a small picture.
    EXPECT_EQ(ux::ResampleDIB(dib, 0x10000, 0x10000).error().kind, image::ErrorKind::TooLarge);
}

TEST(SetPixelBit, ClearsThenSetsOneBit) {
    std::uint8_t byte = 0xF0;
    // The second argument counts bits from the lowest: clearing bit 4 takes 0xF0 to 0xE0.
    ux::SetPixelBit(byte, 4, 0);
    EXPECT_EQ(byte, 0xE0);
    // The value 7 sets the single bit 0 and does not spill into its neighbours.
    ux::SetPixelBit(byte, 0, 7);
    EXPECT_EQ(byte, 0xE1);
    // Bit 7 is already set, and setting it again changes nothing.
    ux::SetPixelBit(byte, 7, 1);
    EXPECT_EQ(byte, 0xE1);
}

}  // namespace
