/*
 * Checks the bitmap reader on headers built in memory and on files written by ImageMagick's
 * convert. The bytes are written to a file, Import reads it, and the outcome is compared through
 * the fixture's items, summary and messages. The size cases also call the reader directly, so that
 * the quick ReadInfo pass and the full import must agree. The unit comes from the shared library
 * settings, so a test has to write it before it imports.
 */
#include "commands/formats/pictures/BmpImporter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/base/library/LibrarySettings.h"
#include "tests/commands/formats/ReaderTestSupport.h"
#include "tests/support/RunCommand.h"

namespace {

using namespace kestrix;
using formats_test::ReaderFixture;

// A bitmap file of the header fields the reader uses, with no pixels after it.
std::string Bitmap(int32_t width, int32_t height, uint16_t bits, int32_t xPerMetre, int32_t yPerMetre,
                   uint32_t infoSize = 40) {
    std::string bytes(54, '\0');
    auto put = [&](size_t at, uint32_t value, size_t size) {
        // Lowest byte first, whatever the host's byte order: 3937 is 0x0F61 and is stored as 61 0F
        // 00 00.
        for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, infoSize, 4);
    put(18, static_cast<uint32_t>(width), 4);
    // The cast keeps the two's complement bits of a negative height: -50 becomes 0xFFFFFFCE, which
    // the reader has to take as signed again to see a top-down picture.
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(38, static_cast<uint32_t>(xPerMetre), 4);
    put(42, static_cast<uint32_t>(yPerMetre), 4);
    return bytes;
}

struct SizeCase {
    const char* what;
    std::string bytes;
    int32_t unitType;
    double width;
    double height;
};

class BmpSizes : public ReaderFixture, public testing::WithParamInterface<SizeCase> {};

TEST_P(BmpSizes, OneImageItemOfThePicturesSize) {
    const auto& c = GetParam();
    LibrarySettings().WriteProfileString("IMPORTFILE", "UnitType", std::to_string(c.unitType));
    const std::string path = Write("x.bmp", c.bytes);
    ASSERT_TRUE(Import(path));
    ASSERT_EQ(items.size(), 1u);
    const auto& image = static_cast<const GeoImageEntity&>(*items[0]);
    EXPECT_EQ(image.itemKind, kGeoImageItem);
    EXPECT_EQ(image.imageFile, path);
    EXPECT_EQ(image.colourKey, 0);
    EXPECT_EQ(image.xMin, 0);
    EXPECT_EQ(image.yMin, 0);
    EXPECT_NEAR(image.xMax, c.width, 1e-9);
    EXPECT_NEAR(image.yMax, c.height, 1e-9);
    EXPECT_EQ(summary.itemCount, 1);
    EXPECT_EQ(summary.colours, (std::vector<int32_t>{0}));
    EXPECT_EQ(summary.fileLength, 54);
    EXPECT_NEAR(summary.xmax, c.width, 1e-9);

    // A second reader takes the same file without the factory. Its settings are loaded first,
    // because the unit type written above decides the extents it reports.
    BmpImporter reader;
    reader.LoadSettings();
    reader.SetFileName(path);
    ImportData info;
    ASSERT_EQ(reader.ReadInfo(&info), 1);
    EXPECT_NEAR(info.xmax, c.width, 1e-9);
    EXPECT_NEAR(info.ymax, c.height, 1e-9);
    EXPECT_EQ(info.itemCount, 1);
    EXPECT_EQ(info.fileLength, 54);
}

// With a resolution the size is pixels over pixels per metre: 100 / 3937 m is 25.40005 mm, and
// unit type 1 divides that by 25.4. The axes are separate, so 1000 and 2000 per metre give 100 and
// 25. If either resolution is 0, both are ignored and ten pixels make one unit, 100 x 50 giving 10
// x 5.
INSTANTIATE_TEST_SUITE_P(
    BmpImporter, BmpSizes,
    testing::Values(SizeCase{"Resolution", Bitmap(100, 50, 24, 3937, 3937), 0, 25.40005080010160, 12.70002540005080},
                    SizeCase{"Inches", Bitmap(100, 50, 24, 3937, 3937), 1, 1.0000020000040, 0.5000010000020},
                    SizeCase{"NoResolution", Bitmap(100, 50, 8, 0, 0), 0, 10, 5},
                    SizeCase{"OneResolutionMissing", Bitmap(100, 50, 8, 1000, 0), 0, 10, 5},
                    SizeCase{"DifferentResolutions", Bitmap(100, 50, 1, 1000, 2000), 0, 100, 25},
                    SizeCase{"TopDown", Bitmap(100, -50, 32, 0, 0), 0, 10, 5}),
    [](const auto& info) { return std::string(info.param.what); });

class BmpRefusals : public ReaderFixture {};

TEST_F(BmpRefusals, EachRefusalShowsItsMessageAndGivesNoItem) {
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not a bitmap", "PK" + std::string(60, '\0'), "Invalid file type !"},
        {"empty", "", "Invalid file type !"},
        {"16 colours", Bitmap(10, 10, 4, 0, 0), "Can't support 16-colour bitmap!"},
        {"cut short", Bitmap(10, 10, 24, 0, 0).substr(0, 30), "Invalid file type ! (byte 30)"},
        {"core header", Bitmap(10, 10, 24, 0, 0, 12), "Invalid file type ! (byte 14)"},
        // Larger than a picture may be: it was taken as an item whose entity could not hold the
        // picture, and the calculation then could not read it.
        {"20000 x 20000", Bitmap(20000, 20000, 1, 3780, 3780),
         "Can't import the picture: a picture may have at most 268435456 pixels (16384 x 16384) and 65536 a side: "
         "20000 x 20000 pixels"},
        {"a side too long", Bitmap(70000, -2, 24, 0, 0),
         "Can't import the picture: a picture may have at most 268435456 pixels (16384 x 16384) and 65536 a side: "
         "70000 x 2 pixels"},
    };
    // The two size limits are tried apart: 20000 x 20000 keeps each side under 65536 but has
    // 400,000,000 pixels, while 70000 x 2 has few pixels and one side too long. The height of -2
    // is reported without its sign. A file cut at 30 bytes ends before the resolution fields, and
    // its message names that byte.
    for (const auto& c : cases) {
        // Restarted for every case, since each one expects exactly one message of its own.
        ui::ModalScript::Instance().Start();
        EXPECT_FALSE(Import(Write("x.BMP", c.bytes))) << c.what;
        EXPECT_TRUE(items.empty()) << c.what;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(ui::ModalScript::Instance().Asked().front().caption.toStdString(), "Message");
    }
}

// Bitmaps written by ImageMagick, an independent writer of the format.
class ImageMagickBitmaps : public ReaderFixture {
protected:
    // Answers the path of the written file, or an empty string when the command fails. The path
    // follows the arguments with no space between, so they must end in a format prefix such as
    // BMP3: to force the format.
    std::string Convert(const std::string& arguments, const std::string& name) {
        const auto path = (folder / name).string();
        if (!testing_support::RunCommand("convert " + arguments + testing_support::Quoted(path) + " 2>/dev/null"))
            return {};
        return path;
    }
};

TEST_F(ImageMagickBitmaps, SizeDepthAndCutFiles) {
    // 39.37 pixels per centimetre are 3937 per metre, so 100 pixels come to 25.40 mm, as in the
    // hand-made Resolution case.
    const std::string sized = Convert("-size 100x50 xc:white -units PixelsPerCentimeter -density 39.37 BMP3:", "t.bmp");
    if (sized.empty()) GTEST_SKIP() << "ImageMagick's convert is not available";
    ASSERT_TRUE(Import(sized));
    EXPECT_NEAR(items[0]->xMax, 25.40, 0.01);
    EXPECT_NEAR(items[0]->yMax, 12.70, 0.01);

    LibrarySettings().WriteProfileString("IMPORTFILE", "UnitType", "1");
    ASSERT_TRUE(Import(sized));
    EXPECT_NEAR(items.back()->xMax, 1.000, 0.001);
    EXPECT_NEAR(items.back()->yMax, 0.500, 0.001);

    const std::string palette = Convert("-size 100x50 gradient:red-blue -colors 16 -type Palette BMP3:", "p.bmp");
    // Asserted rather than skipped, because the first conversion has already shown that convert
    // works.
    ASSERT_FALSE(palette.empty());
    // The earlier imports left items in the list; it has to be empty for the check at the end that
    // the refused files add none.
    FreeGeoEntityList(items);
    EXPECT_FALSE(Import(palette));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can't support 16-colour bitmap!"});

    const auto bytes = testing_support::ReadBytes(sized);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(Import(Write("cut.bmp", bytes->substr(0, 30))));
    EXPECT_TRUE(items.empty());
}

}  // namespace
