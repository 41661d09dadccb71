// Pictures written by the kit: read back by the kit and by Pillow or ImageMagick; BMPs pass
// through unchanged; packed DIBs; files on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <map>
#include <sstream>

#include "TestPictures.h"
#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"
#include "platform/image/ImageFile.h"
#include "platform/image/PackedDib.h"
#include "tests/support/TempFolder.h"

namespace {

using image::Colour;
using image::Image;
using image::ImageFormat;
using image_test::MakePicture;

// The two flags describe the colours and not the depth, and the exactness rules of the writers
// read them. A new sample must set them to match its palette, or a lossless writer is checked too
// little or a limited one too strictly.
struct Sample {
    const char* name;
    Image picture;
    bool blackWhite = false;
    bool grey = false;
};

std::vector<Sample> Samples() {
    Image grey = Image::Create(19, 7, 8).value();
    // The sum reaches 18 * 13 + 6 * 7 = 276 and wraps to 20 in the cast, so the indices cover both
    // ends of the grey scale.
    for (std::int32_t y = 0; y < 7; ++y)
        for (std::int32_t x = 0; x < 19; ++x) grey.setIndexAt(x, y, static_cast<std::uint8_t>(x * 13 + y * 7));
    Image blackWhite = MakePicture(1, 21, 6);
    // Fax TIFF and WBMP store bits without a colour table, so the sample can come back exactly
    // only if its two colours are plain black and white.
    blackWhite.setPalette(image::GreyPalette(2));
    // Most widths are odd, so rows end inside a byte or need padding: 21 pixels at one bit take
    // three bytes with three bits unused. The 1-bit sample also counts as grey.
    return {{"1-bit", blackWhite, true, true}, {"4-bit", MakePicture(4, 9, 5)},    {"grey", grey, false, true},
            {"8-bit", MakePicture(8, 17, 3)},  {"24-bit", MakePicture(24, 23, 9)}, {"32-bit", MakePicture(32, 10, 4)}};
}

// One row of the test table: a format with its options and what may be expected of it. Several
// rows can share a format, so the name, not the format, tells them apart in messages and file
// names.
struct Writer {
    const char* name;
    ImageFormat format;
    image::SaveOptions options;
    // Whether the format holds the sample's colours exactly.
    std::function<bool(const Sample&)> exact;
    // Whether the alpha values are compared too. Without it a writer may drop them unnoticed.
    bool keepsAlpha = false;
};

image::SaveOptions Tiff(image::TiffCompression compression) {
    image::SaveOptions o;
    o.tiffCompression = compression;
    return o;
}
// Takes a pointer to a bool member, so a table row can switch on any single flag while the other
// options keep their defaults.
image::SaveOptions Flag(bool image::SaveOptions::*flag) {
    image::SaveOptions o;
    o.*flag = true;
    return o;
}

bool Always(const Sample&) { return true; }
// Of the samples only the 32-bit one fails this, because its alpha is lost in a format that stores
// colour alone.
bool Opaque(const Sample& s) { return s.picture.bitsPerPixel() != 32; }
bool Indexed(const Sample& s) { return s.picture.hasPalette(); }
bool BlackWhite(const Sample& s) { return s.blackWhite; }
// Broader than BlackWhite: it holds for the grey sample and for the 1-bit one.
bool Grey(const Sample& s) { return s.grey; }
// For lossy writers: the pair is still encoded, decoded and checked for its size, but not pixel by
// pixel.
bool Never(const Sample&) { return false; }

std::vector<Writer> Writers() {
    using image::TiffCompression;
    // The 23 writers meet six samples each, 138 pairs. Ten of them are refusals: the two fax
    // compressions with the five samples that are not 1-bit.
    return {
        {"bmp", ImageFormat::Bmp, {}, Opaque},
        {"png", ImageFormat::Png, {}, Always, true},
        {"tiff-none", ImageFormat::Tiff, Tiff(TiffCompression::None), Always, true},
        {"tiff-lzw", ImageFormat::Tiff, Tiff(TiffCompression::Lzw), Always, true},
        {"tiff-packbits", ImageFormat::Tiff, Tiff(TiffCompression::PackBits), Always, true},
        {"tiff-deflate", ImageFormat::Tiff, Tiff(TiffCompression::Deflate), Always, true},
        {"tiff-g3", ImageFormat::Tiff, Tiff(TiffCompression::CcittGroup3), BlackWhite},
        {"tiff-g4", ImageFormat::Tiff, Tiff(TiffCompression::CcittGroup4), BlackWhite},
        {"tiff-jpeg", ImageFormat::Tiff, Tiff(TiffCompression::Jpeg), Never},
        {"jpeg", ImageFormat::Jpeg, {}, Never},
        {"gif", ImageFormat::Gif, {}, Indexed},
        {"jp2", ImageFormat::Jp2, {}, Always, true},
        {"j2k", ImageFormat::J2k, {}, Always, true},
        {"ico", ImageFormat::Ico, {}, Always, true},
        {"tga", ImageFormat::Tga, {}, Always, true},
        {"tga-rle", ImageFormat::Tga, Flag(&image::SaveOptions::runLengthEncoding), Always, true},
        {"pcx", ImageFormat::Pcx, {}, Opaque},
        {"wbmp", ImageFormat::Wbmp, {}, BlackWhite},
        {"pnm", ImageFormat::Pnm, {}, Opaque},
        {"pnm-text", ImageFormat::Pnm, Flag(&image::SaveOptions::pnmAscii), Opaque},
        {"sun", ImageFormat::SunRaster, {}, Opaque},
        {"sun-rle", ImageFormat::SunRaster, Flag(&image::SaveOptions::runLengthEncoding), Opaque},
        {"pgx", ImageFormat::Pgx, {}, Grey},
    };
}

bool Refuses(const Writer& w, const Sample& s) {
    const bool fax = w.options.tiffCompression == image::TiffCompression::CcittGroup3 ||
                     w.options.tiffCompression == image::TiffCompression::CcittGroup4;
    // The compression matters for TIFF alone. The other writers carry the same options field, so
    // the format is checked as well.
    return w.format == ImageFormat::Tiff && fax && s.picture.bitsPerPixel() != 1;
}

// Differences of colour (and of alpha when kept) between two pictures of one size.
std::string Compare(const Image& expected, const Image& actual, bool alpha, int tolerance) {
    // The size goes first, because the loops use the expected size to read both pictures. An empty
    // string returned means a match.
    if (expected.width() != actual.width() || expected.height() != actual.height()) return "size differs";
    double total = 0;
    for (std::int32_t y = 0; y < expected.height(); ++y)
        for (std::int32_t x = 0; x < expected.width(); ++x) {
            const Colour e = expected.pixelAt(x, y), a = actual.pixelAt(x, y);
            // A pixel counts with its worst channel, not the sum: differences of 3, 1 and 0 give
            // 3.
            const int d = std::max({std::abs(e.red - a.red), std::abs(e.green - a.green), std::abs(e.blue - a.blue),
                                    alpha ? std::abs(e.alpha - a.alpha) : 0});
            total += d;
            // A tolerance of 0 means exact, so the first differing pixel ends the search and is
            // named.
            if (tolerance == 0 && d) return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
        }
    // With a tolerance, single pixels may be far off as long as the mean is not: 64 x 48 pixels at
    // a tolerance of 4 may add up to 12288.
    if (total / (expected.width() * expected.height()) > tolerance)
        return "average difference " + std::to_string(total);
    return {};
}

TEST(EveryWriter, IsReadBackByTheKit) {
    for (const Writer& w : Writers())
        for (const Sample& s : Samples()) {
            SCOPED_TRACE(std::string(w.name) + " " + s.name);
            // The encoder also runs for the pairs it has to refuse, so that the refusal itself is
            // tested.
            auto bytes = image::EncodeImage(s.picture, w.format, w.options);
            if (Refuses(w, s)) {
                EXPECT_FALSE(bytes.ok());
                continue;
            }
            ASSERT_TRUE(bytes.ok()) << bytes.error().message;
            // The bytes must be recognisable without being told the format, so a writer whose
            // header resembles another format's fails here.
            EXPECT_EQ(image::DetectFormat(*bytes), w.format);
            auto back = image::DecodeImage(*bytes, w.format);
            ASSERT_TRUE(back.ok()) << back.error().message;
            EXPECT_EQ(back->width(), s.picture.width());
            EXPECT_EQ(back->height(), s.picture.height());
            // When the format cannot hold the sample exactly, the check ends with the size.
            if (w.exact(s)) {
                EXPECT_EQ(Compare(s.picture, *back, w.keepsAlpha, 0), "");
            }
        }
}

TEST(EveryWriter, WritesWhatPillowOrImageMagickReadsTheSame) {
    testing_support::TempFolder folder;
    // Maps each file name to the picture written into it. The lookup after the tools have run
    // depends on these exact names.
    std::map<std::string, Image> written;
    for (const Writer& w : Writers()) {
        if (w.format == ImageFormat::Pgx) continue;  // neither tool reads PGX
        // Byte-encoded Sun rasters: Pillow drops the row padding and ImageMagick loses the last
        // bytes and reads 24-bit pixels as RGB; the hand-written fixture checks our reader.
        if (w.format == ImageFormat::SunRaster && w.options.runLengthEncoding) continue;
        for (const Sample& s : Samples()) {
            // Inexact pairs are left out because the comparison with the tools below has no
            // tolerance.
            if (Refuses(w, s) || !w.exact(s)) continue;
            // The tools show transparent parts of some formats differently; opaque pictures only.
            const Image picture =
                s.picture.bitsPerPixel() == 32 ? image::ConvertBitDepth(s.picture, 24).value() : s.picture;
            // The name must be unique per writer and sample and free of spaces, since the listing
            // is split at white space further down.
            const std::string name =
                std::string(w.name) + "-" + s.name + "." + std::string(image::FormatExtension(w.format));
            auto bytes = image::EncodeImage(picture, w.format, w.options);
            ASSERT_TRUE(bytes.ok()) << name << ": " << bytes.error().message;
            image_test::WriteBytes(folder / name, *bytes);
            // Keeps the picture as it was encoded, after alpha was laid over the background, and
            // not the sample it came from.
            written[name] = picture;
        }
    }
    // The script path is joined to the command as a string literal at compile time. The quotes
    // keep a folder path with spaces in one piece.
    const auto listing = image_test::RunCommand("/usr/bin/python3 " IMAGE_TEST_SCRIPTS "/read_with_tools.py '" +
                                                folder.path().string() + "'");
    ASSERT_TRUE(listing.has_value());
    std::istringstream lines(*listing);
    std::string name;
    std::int32_t width = 0, height = 0;
    std::size_t checked = 0;
    // Each line of the listing holds a name, a width and a height; reading stops at the end or at
    // a line that does not fit that pattern.
    while (lines >> name >> width >> height) {
        SCOPED_TRACE(name);
        // at() throws for a name that was never written, so a stray line fails the test and adds
        // no empty entry.
        const Image& picture = written.at(name);
        EXPECT_EQ(width, picture.width());
        EXPECT_EQ(height, picture.height());
        // The script leaves the decoded pixels beside each picture, under the same name with .rgba
        // added.
        EXPECT_EQ(image_test::FirstDifference(picture, image_test::ReadBytes(folder / (name + ".rgba")), 0), "");
        ++checked;
    }
    // A file that the tools could not read might be missing from the listing, and the loop alone
    // would not notice.
    EXPECT_EQ(checked, written.size());
}

TEST(LossyWriters, StayCloseToThePicture) {
    // One set of options serves all three formats: the compression concerns the TIFF and the ratio
    // the JPEG 2000 file.
    image::SaveOptions lossy;
    lossy.jpeg2000Ratio = 10;
    lossy.tiffCompression = image::TiffCompression::Jpeg;
    // Slow gradients suit lossy compression, so a mean difference of 4 is a fair bound. The
    // factors keep the values in a byte: 63 * 4 = 252 and 47 * 5 = 235.
    Image smooth = Image::Create(64, 48, 24).value();
    for (std::int32_t y = 0; y < 48; ++y)
        for (std::int32_t x = 0; x < 64; ++x)
            smooth.setPixelAt(x, y,
                              Colour::Rgb(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5), 90));
    for (ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::Jp2}) {
        auto bytes = image::EncodeImage(smooth, format, lossy);
        ASSERT_TRUE(bytes.ok()) << bytes.error().message;
        auto back = image::DecodeImage(*bytes);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(Compare(smooth, *back, false, 4), "") << image::FormatName(format);
    }
}

// The pixel rows of a BMP file: stride x height bytes from the pixel offset.
std::vector<std::uint8_t> BmpPixelBytes(const std::vector<std::uint8_t>& file, const Image& picture) {
    // The pixel offset is a little-endian number in bytes 10 to 13 of the file header. The file
    // must hold all rows after it, as nothing here checks its length.
    const std::uint32_t offset = file[10] | (file[11] << 8) | (file[12] << 16) | (file[13] << 24);
    const auto begin = file.begin() + offset;
    return std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(picture.stride() * picture.height()));
}

TEST(BmpFiles, PassThroughReadAndWriteUnchanged) {
    for (const char* name : {"bmp-1.bmp", "bmp-4.bmp", "bmp-8.bmp", "bmp-8-grey.bmp", "bmp-24.bmp"}) {
        SCOPED_TRACE(name);
        const auto original = image_test::ReadBytes(image_test::FixtureFolder() / name);
        auto picture = image::DecodeImage(original, ImageFormat::Bmp);
        ASSERT_TRUE(picture.ok()) << picture.error().message;
        auto written = image::EncodeImage(*picture, ImageFormat::Bmp);
        ASSERT_TRUE(written.ok());
        auto again = image::DecodeImage(*written, ImageFormat::Bmp);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->bitsPerPixel(), picture->bitsPerPixel());
        EXPECT_EQ(again->palette(), picture->palette());
        // The pixel rows alone are compared byte for byte, padding included. Headers may differ
        // between two valid files, so size, palette and resolution are checked through the decoded
        // pictures.
        EXPECT_EQ(BmpPixelBytes(*written, *picture), BmpPixelBytes(original, *picture));
        EXPECT_NEAR(again->dpiX(), picture->dpiX(), 0.01);
    }
}

TEST(PackedDib, HoldsTheInfoHeaderColourTableAndRowsBottomUp) {
    Image picture = MakePicture(4, 5, 3);
    // 254 dpi is exactly 10000 pixels per metre and 127 dpi is 5000, so the whole numbers in the
    // header lose nothing and the value read back can be compared exactly.
    picture.setResolution(254, 127);
    const auto dib = image::PackedDibFromImage(picture);
    // Reads a 32-bit little-endian number at a byte offset from the start of the info header.
    auto field = [&](std::size_t at) {
        return dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) | (dib[at + 3] << 24);
    };
    EXPECT_EQ(field(0), 40);
    EXPECT_EQ(field(4), 5);
    EXPECT_EQ(field(8), 3);
    EXPECT_EQ(dib[14], 4);
    // Five pixels of 4 bits take three bytes, and rows are padded to a multiple of four.
    EXPECT_EQ(field(20), 12);     // 3 rows of 4 bytes
    EXPECT_EQ(field(24), 10000);  // pixels per metre
    EXPECT_EQ(field(32), 16);
    ASSERT_EQ(dib.size(), 40u + 16 * 4 + 12);
    // Entry 1 starts at 40 + 4 = 44. Entries are stored as blue, green, red and a spare byte, so
    // red is at 46.
    const Colour first = picture.palette()[1];
    EXPECT_EQ(dib[44], first.blue);
    EXPECT_EQ(dib[46], first.red);
    // The first stored row is the bottom line of the picture.
    EXPECT_EQ(dib[40 + 64] >> 4, picture.indexAt(0, 2));
    auto back = image::ImageFromPackedDib(dib);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(image::SamePixels(*back, picture));
    EXPECT_DOUBLE_EQ(back->dpiX(), 254);
}

TEST(Files, ResolutionSurvivesTheFormatsThatHoldIt) {
    Image picture = MakePicture(24, 8, 8);
    picture.setResolution(300, 150);
    for (ImageFormat format :
         {ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::Pcx}) {
        auto back = image::DecodeImage(image::EncodeImage(picture, format).value());
        ASSERT_TRUE(back.ok());
        // Formats that store whole pixels per metre cannot hold 300 dpi exactly: 11811.02 becomes
        // 11811, which reads back as 299.9994. The tolerance covers that rounding.
        EXPECT_NEAR(back->dpiX(), 300, 0.05) << image::FormatName(format);
        EXPECT_NEAR(back->dpiY(), 150, 0.05) << image::FormatName(format);
    }
}

TEST(Files, SaveAndLoadByExtension) {
    testing_support::TempFolder folder;
    const Image picture = MakePicture(8, 12, 7);
    // The upper-case name checks that the extension is matched without regard to case.
    for (const char* name : {"a.png", "b.BMP", "c.tif", "d.gif", "e.tga"}) {
        ASSERT_TRUE(image::SaveImage(picture, folder / name).ok()) << name;
        // Compares the format found in the bytes with the one the name promises, so a writer
        // chosen wrongly by SaveImage shows up even if the file loads.
        EXPECT_EQ(image::DetectFormat(image_test::ReadBytes(folder / name)),
                  image::FormatFromExtension(std::filesystem::path(name).extension().string()));
        auto back = image::LoadImage(folder / name);
        ASSERT_TRUE(back.ok()) << back.error().message;
        // Both sides are widened to 24 bits, so a format that returns another depth or palette
        // order still matches if its colours do.
        EXPECT_TRUE(
            image::SamePixels(image::ConvertBitDepth(*back, 24).value(), image::ConvertBitDepth(picture, 24).value()))
            << name;
    }
}

TEST(Files, FailuresAreReportedAndLeaveNoFile) {
    testing_support::TempFolder folder;
    const Image picture = MakePicture(24, 4, 4);
    // Without an extension no format can be chosen, which is an error of the caller and not of the
    // disk; hence the different kind.
    auto noExtension = image::SaveImage(picture, folder / "picture");
    ASSERT_FALSE(noExtension.ok());
    EXPECT_EQ(noExtension.error().kind, image::ErrorKind::InvalidArgument);
    auto missingFolder = image::SaveImage(picture, folder / "no" / "such" / "a.png");
    ASSERT_FALSE(missingFolder.ok());
    EXPECT_EQ(missingFolder.error().kind, image::ErrorKind::FileError);
    // Saving must not create missing folders on the way.
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
    // A null picture has to be refused before the target is touched, so no empty file is left
    // behind.
    auto nothing = image::SaveImage(Image(), folder / "empty.png");
    EXPECT_FALSE(nothing.ok());
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));
    // A target that cannot be replaced (here a folder) stays as it was.
    std::filesystem::create_directory(folder / "taken.png");
    // The file inside makes the folder non-empty, so neither a rename nor a plain remove can
    // replace it.
    image_test::WriteBytes(folder / "taken.png" / "inside", {1, 2, 3});
    auto taken = image::SaveImage(picture, folder / "taken.png");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().kind, image::ErrorKind::FileError);
    EXPECT_TRUE(std::filesystem::exists(folder / "taken.png" / "inside"));
    // A failed save must also clear away its temporary file, which would carry this name beside
    // the target.
    EXPECT_FALSE(std::filesystem::exists(folder / "taken.png.partial"));
    auto missing = image::LoadImage(folder / "missing.png");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, image::ErrorKind::FileError);
    // A folder exists and may even open on some systems, so loading must fail on it as well as on
    // a missing path.
    EXPECT_FALSE(image::LoadImage(folder.path()).ok());
}

}  // namespace
