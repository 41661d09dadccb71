// The splash picture's reader and drawing: bitmap files made by hand and by ImageMagick, and the
// damaged ones that must be refused without reading past the file.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "shell/widgets/CBmpReader.h"
#include "shell/widgets/CDibPicture.h"
#include "tests/core/model/entities/image/DibTestSupport.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

namespace shell {
namespace {

using dib_test::Bytes;

// Written as 0xRRGGBB, the same form as an image pixel with its alpha masked off, so they serve
// both as input and as expected output.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A bitmap file: the 14-byte file header, the packed DIB's header and colour table, `gap` bytes,
// then the rows; the pixel-data offset says where the rows start.
Bytes MakeFile(const Bytes& dib, size_t gap = 0) {
    const auto header = dib_test::HeaderOf(dib);
    // A count of zero stands for a full table at 8 bits or fewer: 4 bits give 16 entries. Deeper
    // pictures have no table unless the header names one.
    size_t colors = header.biClrUsed;
    if (colors == 0 && header.biBitCount <= 8) colors = size_t{1} << header.biBitCount;
    // Where the rows start inside the packed DIB. Table entries take 4 bytes, so a 40-byte header
    // with two colours gives 48.
    const size_t info = header.biSize + 4 * colors;
    // Sized up front: GCC 12 at -O3 misreads inserts that grow a 14-byte vector and warns.
    Bytes file(14 + dib.size() + gap, 0);
    file[0] = 'B';
    file[1] = 'M';
    const uint32_t size = static_cast<uint32_t>(14 + dib.size() + gap);
    // With the 48 bytes above and a gap of 6, the rows start at 14 + 48 + 6 = 68.
    const uint32_t offset = static_cast<uint32_t>(14 + info + gap);
    // The size stands at byte 2 and the pixel offset at byte 10. Neither is aligned for a 32-bit
    // store, so both are copied bytewise.
    std::memcpy(file.data() + 2, &size, 4);
    std::memcpy(file.data() + 10, &offset, 4);
    const auto pixels = dib.begin() + static_cast<std::ptrdiff_t>(info);
    auto out = std::copy(dib.begin(), pixels, file.begin() + 14);
    // The gap is filled with a non-zero byte, so a reader that ignores the pixel offset takes it
    // for pixels and the colours come out wrong.
    out = std::fill_n(out, gap, 0xEE);
    std::copy(pixels, dib.end(), out);
    return file;
}

// The picture drawn at its own size, as 0xRRGGBB values row by row from the top.
std::vector<uint32_t> Drawn(const CDibPicture& picture) {
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    // A new QImage has undefined content. Black makes a pixel that Draw missed show up as 0.
    image.fill(Qt::black);
    gdi::DeviceContext dc(image);
    // The width and height of -1 ask for the picture's own size, so one source pixel lands on one
    // image pixel.
    picture.Draw(dc, 0, 0, -1, -1, true);
    std::vector<uint32_t> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.push_back(image.pixel(x, y) & 0xFFFFFF);
    return colours;
}

// A picture of every kind with its pixels as they should come out.
struct PictureCase {
    const char* name;
    int width;
    int height;
    int bits;
    std::vector<uint32_t> pixels;  // indexes or colours, from the top
    std::vector<uint32_t> palette;
    std::vector<uint32_t> expected;
};

// Up to 8 bits the pixels are indexes into the palette, above that they are colours. In the first
// case the top row 0, 1, 0 picks red, blue, red. Its three one-bit pixels do not fill a byte, so a
// reader that mixes up the row length shifts the second row.
std::vector<PictureCase> PictureCases() {
    return {
        {"one bit, odd width", 3, 2, 1, {0, 1, 0, 1, 1, 0}, {kRed, kBlue}, {kRed, kBlue, kRed, kBlue, kBlue, kRed}},
        {"four bits", 3, 1, 4, {2, 0, 1}, {kRed, kGreen, kBlue}, {kBlue, kRed, kGreen}},
        {"eight bits", 2, 2, 8, {1, 0, 0, 1}, {kWhite, kGreen}, {kGreen, kWhite, kWhite, kGreen}},
        {"24 bits", 3, 1, 24, {kRed, kGreen, kBlue}, {}, {kRed, kGreen, kBlue}},
        {"32 bits", 2, 1, 32, {kBlue, kWhite}, {}, {kBlue, kWhite}},
    };
}

class PictureReadTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureReadTest, FileReadsWithItsColours) {
    const PictureCase& c = GetParam();
    const Bytes dib = dib_test::MakeDib(c.width, c.height, c.bits, c.pixels, c.palette);
    // With a gap of 0 the rows follow the table directly. With 6 they can be found only through
    // the pixel-data offset.
    for (size_t gap : {size_t{0}, size_t{6}}) {
        auto bitmap = ParseBitmapFile(MakeFile(dib, gap));
        ASSERT_TRUE(bitmap) << "gap " << gap;
        EXPECT_EQ(bitmap->colorCount, c.palette.size());
        EXPECT_EQ(bitmap->palette.has_value(), c.bits <= 8);
        CDibPicture picture;
        // Memory and palette are moved into the picture, so the checks that read them from the
        // bitmap have to come first.
        picture.SetPicture(std::move(bitmap->memory), std::move(bitmap->palette), bitmap->colorCount);
        ASSERT_TRUE(picture.IsLoaded());
        EXPECT_EQ(Drawn(picture), c.expected) << "gap " << gap;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PictureReadTest, testing::ValuesIn(PictureCases()), [](const auto& info) {
    // Test names may hold no spaces or punctuation, so "one bit, odd width" becomes
    // "one_bit__odd_width". The names must still differ after this.
    std::string name = info.param.name;
    // The cast matters: isalnum is undefined for a negative char.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(PictureRead, PaletteHoldsTheColourTableAsRedGreenBlue) {
    // Six different byte values, so a swapped channel cannot pass unnoticed. A bitmap's colour
    // table holds blue first, while a palette entry holds red first.
    auto bitmap = ParseBitmapFile(MakeFile(dib_test::MakeDib(1, 1, 8, {0}, {0x123456, 0xABCDEF})));
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(bitmap->palette);
    // The version number that Windows expects in a logical palette.
    EXPECT_EQ(bitmap->palette->palVersion, 0x300);
    ASSERT_EQ(bitmap->palette->palPalEntry.size(), 2u);
    // Reading the second entry also checks the step from one table entry to the next.
    const PALETTEENTRY& second = bitmap->palette->palPalEntry[1];
    EXPECT_EQ((std::vector<int>{second.peRed, second.peGreen, second.peBlue, second.peFlags}),
              (std::vector<int>{0xAB, 0xCD, 0xEF, 0}));
}

// Damaged or unsupported files, each refused as a wrong format.
struct DamageCase {
    // The function changes a good file in place. A plain function pointer is enough, because the
    // lambdas below capture nothing.
    const char* name;
    void (*damage)(Bytes& file);
};

// Neither setter checks bounds: the whole field has to lie inside the file. Callers pass offsets
// within the headers of a full-length file.
void SetU32(Bytes& file, size_t at, uint32_t value) { std::memcpy(file.data() + at, &value, 4); }
void SetU16(Bytes& file, size_t at, uint16_t value) { std::memcpy(file.data() + at, &value, 2); }

// Byte 10 is the pixel offset, and 14 + n is byte n of the DIB header: 4 width, 8 height, 14
// depth, 16 compression, 32 colours used. The table lies at bytes 54 to 69, so an offset of 54
// points into it. 300 colours exceed the 16 of a 4-bit picture. The huge width times 4 bits no
// longer fits in 32 bits, so the row size must not be computed in them.
const DamageCase kDamages[] = {
    {"not BM", [](Bytes& f) { f[1] = 'A'; }},
    {"header cut short", [](Bytes& f) { f.resize(30); }},
    {"last row cut short", [](Bytes& f) { f.pop_back(); }},
    {"pixel offset past the end", [](Bytes& f) { SetU32(f, 10, static_cast<uint32_t>(f.size())); }},
    {"pixel offset inside the colour table", [](Bytes& f) { SetU32(f, 10, 14 + 40); }},
    {"more colours than the depth holds", [](Bytes& f) { SetU32(f, 14 + 32, 300); }},
    {"colour table past the end",
     [](Bytes& f) {
         // With a count of zero and 8 bits, the table is taken to have 256 entries, 1024 bytes,
         // while the whole file has 14 + 40 + 16 + 60 = 130.
         SetU32(f, 14 + 32, 0);
         SetU16(f, 14 + 14, 8);
     }},
    {"run-length encoded", [](Bytes& f) { SetU32(f, 14 + 16, 1); }},
    {"16 bits", [](Bytes& f) { SetU16(f, 14 + 14, 16); }},
    {"no width", [](Bytes& f) { SetU32(f, 14 + 4, 0); }},
    {"no height", [](Bytes& f) { SetU32(f, 14 + 8, 0); }},
    {"header larger than the file", [](Bytes& f) { SetU32(f, 14, 100000); }},
    {"huge width", [](Bytes& f) { SetU32(f, 14 + 4, 0x7FFFFFFF); }},
};

TEST(PictureRead, DamagedFilesAreRefused) {
    // 37 pixels of 4 bits in 4 colours: the rows are 20 bytes, the colour table 16.
    std::vector<uint32_t> pixels(37 * 3, 1);
    const Bytes good = MakeFile(dib_test::MakeDib(37, 3, 4, pixels, {kRed, kGreen, kBlue, kWhite}));
    // The undamaged file must read, otherwise the refusals below could have another cause.
    ASSERT_TRUE(ParseBitmapFile(good));
    for (const DamageCase& c : kDamages) {
        // Every case damages a fresh copy, so the damages do not add up.
        Bytes file = good;
        c.damage(file);
        const auto bitmap = ParseBitmapFile(file);
        // Fatal, because the error may be asked for only when there is no bitmap.
        ASSERT_FALSE(bitmap) << c.name;
        EXPECT_EQ(bitmap.error(), kFileBadFormat) << c.name;
    }
}

TEST(PictureRead, OneBitRowsArePaddedToWholeWords) {
    // A 600-pixel row of one bit takes 76 bytes, not 600 / 8 = 75: a file sized by the byte
    // count alone lacks the last rows' padding and is refused rather than over-read.
    std::vector<uint32_t> pixels(600 * 4, 1);
    const Bytes file = MakeFile(dib_test::MakeDib(600, 4, 1, pixels, {kBlue, kRed}));
    EXPECT_TRUE(ParseBitmapFile(file));
    Bytes shortened = file;
    // Four rows with one padding byte each: the 304 bytes of pixels shrink to the 300 that 4 * 75
    // would give.
    shortened.resize(file.size() - 4);
    EXPECT_FALSE(ParseBitmapFile(shortened));
}

TEST(PictureDraw, UnstretchedPictureIsCentredAtTheSmallerSize) {
    auto bitmap = ParseBitmapFile(MakeFile(dib_test::MakeDib(4, 2, 24, std::vector<uint32_t>(8, kRed))));
    ASSERT_TRUE(bitmap);
    CDibPicture picture;
    picture.SetPicture(std::move(bitmap->memory), std::nullopt, 0);
    QImage image(20, 10, QImage::Format_RGB32);
    // Scans row by row from the top, so for a filled rectangle the first entry is its top left
    // pixel and the last its bottom right.
    const auto redPixels = [&] {
        std::vector<std::pair<int, int>> red;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == kRed) red.emplace_back(x, y);
        return red;
    };
    gdi::DeviceContext dc(image);
    image.fill(Qt::black);
    // The 4 by 2 picture in a 10 by 6 rectangle at (2, 0) starts at x = 2 + (10 - 4) / 2 = 5 and y
    // = (6 - 2) / 2 = 2, and ends at (8, 3).
    picture.Draw(dc, 2, 0, 10, 6, false);  // centred: 3 in from the left, 2 down
    auto red = redPixels();
    ASSERT_EQ(red.size(), 8u);
    EXPECT_EQ(red.front(), std::make_pair(5, 2));
    EXPECT_EQ(red.back(), std::make_pair(8, 3));
    // Cleared before each draw, so the count holds only the pixels of that draw.
    image.fill(Qt::black);
    picture.Draw(dc, 2, 0, 10, 6, true);
    // Stretched, the picture fills the whole rectangle: 10 * 6 = 60 pixels.
    EXPECT_EQ(redPixels().size(), 60u);
    image.fill(Qt::black);
    picture.Draw(dc, 0, 0, 3, 1, false);  // larger than the rectangle: squeezed into it
    EXPECT_EQ(redPixels().size(), 3u);
}

TEST(PictureDraw, EmptyPictureDrawsNothing) {
    CDibPicture picture;
    picture.SetPicture({1, 2, 3}, std::nullopt, 0);  // not a bitmap: the picture stays empty
    EXPECT_FALSE(picture.IsLoaded());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    gdi::DeviceContext dc(image);
    // An empty picture has no size of its own to fall back on, so the call must leave the image as
    // it was.
    picture.Draw(dc, 0, 0, -1, -1, true);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0u);
}

class BmpReaderTest : public widget_test::WidgetTest {};

// A file that cannot be opened is an ordinary outcome: Load answers 0 and no message box is asked
// for.
TEST_F(BmpReaderTest, MissingFileFailsWithoutAMessage) {
    CBmpReader reader;
    CDibPicture picture;
    EXPECT_EQ(reader.Load(DataFolder() / "HFACE.bmp", picture), 0);
    EXPECT_EQ(reader.Load(DataFolder(), picture), 0);  // a folder is no file
    EXPECT_TRUE(Asked().empty());
}

TEST_F(BmpReaderTest, DamagedFileShowsTheFormatErrorOnceAndKeepsThePicture) {
    CBmpReader reader;
    CDibPicture picture;
    const auto good = DataFolder() / "good.bmp";
    dib_test::WriteBytes(good, MakeFile(dib_test::MakeDib(1, 1, 24, {kGreen})));
    ASSERT_EQ(reader.Load(good, picture), 1);
    EXPECT_EQ(reader.Recognize(good), 1);
    const auto bad = DataFolder() / "bad.bmp";
    // The two letters are right and the length is not, so the refusal comes from the missing
    // headers.
    dib_test::WriteBytes(bad, {'B', 'M', 0, 0});
    // Loads into the picture that already holds the green pixel. The drawing at the end shows that
    // a failed load does not clear it.
    EXPECT_EQ(reader.Load(bad, picture), 0);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text, QStringLiteral("错误的文件格式！"));
    EXPECT_EQ(Asked()[0].caption, QStringLiteral("错 误"));
    EXPECT_EQ(Asked()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Drawn(picture), std::vector<uint32_t>{kGreen});
}

TEST_F(BmpReaderTest, FileErrorCodesShowTheirTexts) {
    // These codes bring up no message box, so a caller may pass a result on without testing for
    // them first.
    for (int code : {0, 1, 6}) ReportFileError(code);
    EXPECT_TRUE(Asked().empty());
    ReportFileError(kFileDamaged);
    ReportFileError(kFileOutOfMemory);
    ReportFileError(kFileSystemError);
    ASSERT_EQ(Asked().size(), 3u);
    EXPECT_EQ(Asked()[0].text, QStringLiteral("文件错误！"));
    EXPECT_EQ(Asked()[1].text, QStringLiteral("内存分配错误！"));
    EXPECT_EQ(Asked()[1].caption, QStringLiteral("错 误"));
    // The system error differs from the others in caption and icon: it is shown as information,
    // not as an error.
    EXPECT_EQ(Asked()[2].caption, QStringLiteral("GetLastError"));
    EXPECT_EQ(Asked()[2].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(BmpReaderTest, BitmapsOfOutsideToolsRead) {
    for (const auto& outside : dib_test::OutsideBitmaps()) {
        const auto file = DataFolder() / "outside.bmp";
        ASSERT_TRUE(dib_test::MakeOutsideBitmap(outside, file)) << outside.name;
        CBmpReader reader;
        CDibPicture picture;
        ASSERT_EQ(reader.Load(file, picture), 1) << outside.name;
        // A width of 37 leaves rows that need padding at several depths: one bit takes 5 bytes
        // padded to 8, and 24 bits take 111 padded to 112.
        EXPECT_EQ(picture.Width(), 37) << outside.name;
        EXPECT_EQ(picture.Height(), 23) << outside.name;
        EXPECT_EQ(picture.Palette() != nullptr, outside.bits <= 8) << outside.name;
    }
    EXPECT_TRUE(Asked().empty());
}

}  // namespace
}  // namespace shell
