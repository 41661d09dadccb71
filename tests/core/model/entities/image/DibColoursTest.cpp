// The fixed palette, the 256-colour dither and painting pictures into a device context.
#include <QImage>

#include "core/model/entities/image/DibColours.h"
#include "core/model/entities/image/DibPainting.h"
#include "tests/core/model/entities/image/DibTestSupport.h"

namespace {

using namespace dib_test;

TEST(FixedPalette, IsAThreeThreeTwoColourCube) {
    const std::pair<int, ux::PaletteColour> cases[] = {
        {0, {0, 0, 0}},
        {255, {255, 255, 255}},
        {0b10110110, {182, 182, 170}},
        {0b00100001, {36, 0, 85}},
        {0b01001110, {73, 109, 170}},
        {0b11111100, {255, 255, 0}},
    };
    for (const auto& [index, colour] : cases)
        EXPECT_EQ(ux::FixedPalette[static_cast<std::size_t>(index)], colour) << index;
}

TEST(DitherRowTo332, WritesIndicesOverTheRowAndSpreadsTheErrorRightAndDown) {
    // Worked by hand: grey 100 shows as index 109 (109, 109, 85); the errors (blue +3, green and
    // red -3) go twice to the right neighbour, which becomes (106, 94, 94) and shows as index 73
    // (73, 73, 85) with errors of +5 each; once each into the row below.
    Bytes row{100, 100, 100, 100, 100, 100};
    Bytes below{100, 100, 100, 100, 100, 100};
    ux::DitherRowTo332(row, below, 2);
    EXPECT_EQ(row[0], 109);
    EXPECT_EQ(row[1], 73);
    EXPECT_EQ(below, (Bytes{103, 97, 97, 105, 105, 105}));

    // A value below 0 is clamped; so is the last row, which has nothing below it.
    Bytes red{0, 0, 250};
    Bytes black{0, 0, 0};
    ux::DitherRowTo332(red, black, 1);
    EXPECT_EQ(red[0], 224);
    EXPECT_EQ(black, (Bytes{0, 0, 0}));
    Bytes alone{255, 255, 255};
    ux::DitherRowTo332(alone, {}, 1);
    EXPECT_EQ(alone[0], 255);
}

TEST(ConvertDIBTo256Colors, GivesAnEightBitPictureOfTheFixedPalette) {
    // Colours of the cube itself carry no error, so each pixel becomes its own cube index.
    const std::vector<int> indices{0, 255, 0b10110110, 33, 78, 252};
    std::vector<std::uint32_t> pixels;
    for (int i : indices) {
        const ux::PaletteColour c = ux::FixedPalette[static_cast<std::size_t>(i)];
        pixels.push_back(std::uint32_t{c.red} << 16 | c.green << 8 | c.blue);
    }
    for (int bits : {24, 32}) {
        const Bytes deep = MakeDib(3, 2, bits, pixels);
        const auto reduced = ux::ConvertDIBTo256Colors(deep);
        ASSERT_TRUE(reduced) << reduced.error().message;
        const auto header = HeaderOf(*reduced);
        EXPECT_EQ(header.biBitCount, 8);
        EXPECT_EQ(header.biClrUsed, 256u);
        EXPECT_EQ(ColoursOf(*reduced), pixels) << bits << " bits";
        const std::uint8_t* rows = reduced->data() + 40 + 1024;
        EXPECT_EQ(rows[4 + 0], indices[0]) << "the first row from the top is stored last";
        EXPECT_EQ(rows[0 + 2], indices[5]);
    }
    const Bytes shallow = MakeDib(2, 2, 8, {1, 2, 3, 4}, std::vector<std::uint32_t>(256, 0x123456));
    EXPECT_EQ(*ux::ConvertDIBTo256Colors(shallow), shallow);
}

class PaintDIBTest : public testing::Test {
protected:
    PaintDIBTest() : image(8, 6, QImage::Format_RGB32), dc((image.fill(Qt::white), image)) {}
    std::uint32_t At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

    QImage image;
    gdi::DeviceContext dc;
};

TEST_F(PaintDIBTest, StretchesTheSourceRectangleIntoTheDestination) {
    const Bytes dib = MakeDib(2, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000});
    EXPECT_EQ(ux::PaintDIB(dc, {0, 0, 4, 4}, dib, {0, 0, 2, 2}), 2);
    EXPECT_EQ(At(0, 0), 0xFF0000u);
    EXPECT_EQ(At(3, 1), 0x00FF00u);
    EXPECT_EQ(At(1, 3), 0x0000FFu);
    EXPECT_EQ(At(3, 3), 0x000000u);
    EXPECT_EQ(At(4, 0), 0xFFFFFFu);
    // Only the lower right pixel, counted from the top, over two device pixels.
    ux::PaintDIB(dc, {6, 0, 8, 1}, dib, {1, 1, 2, 2});
    EXPECT_EQ(At(6, 0), 0x000000u);
    EXPECT_EQ(At(7, 0), 0x000000u);
    // Masks behind a 40-byte header come before the pixels.
    Bytes masked(40 + 12 + 4, 0);
    gdi::BITMAPINFOHEADER header;
    header.biWidth = header.biHeight = 1;
    header.biBitCount = 32;
    header.biCompression = gdi::BI_BITFIELDS;
    SetHeader(masked, header);
    const std::uint32_t masks[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456};
    std::memcpy(masked.data() + 40, masks, sizeof masks);
    EXPECT_EQ(ux::PaintDIB(dc, {0, 5, 1, 6}, masked, {0, 0, 1, 1}), 1);
    EXPECT_EQ(At(0, 5), 0x123456u);
    EXPECT_EQ(ux::PaintDIB(dc, {0, 0, 8, 6}, {}, {0, 0, 1, 1}), 0);
}

}  // namespace
