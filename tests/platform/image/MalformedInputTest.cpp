// Damaged and hostile files: every decoder refuses them with a message, without reading past
// the data or allocating what the header claims.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "platform/image/ImageFile.h"
#include "platform/image/PackedDib.h"

namespace {

using image::ImageFormat;
using image_test::Bytes;
using image_test::PutBe;
using image_test::PutLe;
using image_test::Text;

// A BMP file: file header, info header, a colour table of `colours` entries, then `pixels`.
Bytes Bmp(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression, std::uint32_t coloursUsed,
          std::size_t pixelBytes, std::uint32_t offBits = 0, std::uint32_t headerSize = 40) {
    // Zero in coloursUsed stands for the full table of the depth, 1u << bits entries: 256 at 8
    // bits, 128 at the refused depth of 7. Above 8 bits no table is written.
    const std::size_t colours = bits <= 8 ? (coloursUsed ? coloursUsed : 1u << bits) : 0;
    Bytes b{'B', 'M'};
    PutLe(b, 0, 4);
    PutLe(b, 0, 4);
    // An offBits of 0 asks for the offset that matches the layout: a full 8-bit table gives 14 +
    // 40 + 4 * 256 = 1078. The cap of 256 entries lets the header claim 2^30 colours while the
    // buffer built here stays small.
    PutLe(b, offBits ? offBits : 14 + 40 + 4 * std::min<std::size_t>(colours, 256), 4);
    PutLe(b, headerSize, 4);
    // The casts keep the two's complement bits, so a width of -10 is stored as F6 FF FF FF and a
    // height of INT32_MIN as 00 00 00 80.
    PutLe(b, static_cast<std::uint32_t>(width), 4);
    PutLe(b, static_cast<std::uint32_t>(height), 4);
    PutLe(b, 1, 2);
    PutLe(b, bits, 2);
    PutLe(b, compression, 4);
    PutLe(b, 0, 4);
    PutLe(b, 2835, 4);
    PutLe(b, 2835, 4);
    PutLe(b, coloursUsed, 4);
    PutLe(b, 0, 4);
    // Colour table and pixels are appended in one step with the same fill. With pixelBytes at 0
    // the file ends right after the table, which lets a case append its own run-length stream
    // there.
    b.resize(b.size() + 4 * std::min<std::size_t>(colours, 256) + pixelBytes, 0x11);
    return b;
}

Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The chunk length counts the IHDR data alone: 4 + 4 bytes of size and the 5 bytes that follow
    // them.
    PutBe(b, 13, 4);
    for (char c : std::string("IHDR")) b.push_back(static_cast<std::uint8_t>(c));
    PutBe(b, width, 4);
    PutBe(b, height, 4);
    b.insert(b.end(), {8, 2, 0, 0, 0});
    PutBe(b, 0, 4);  // a wrong CRC: refused either way
    return b;
}

Bytes Tga(std::uint16_t width, std::uint16_t height, std::uint8_t type, std::size_t pixelBytes) {
    // Twelve bytes precede the size in a TGA header, so the width lands at offset 12 and the pixel
    // data at 18, with no ID text or colour map between.
    Bytes b{0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLe(b, width, 2);
    PutLe(b, height, 2);
    b.push_back(24);
    b.push_back(0);
    // In a run-length file 0x01 is a packet header for two raw pixels, 7 bytes in all at 24 bits.
    // The 300 bytes of the run-length case thus hold about 42 packets, nowhere near 65535 x 65535
    // pixels.
    b.resize(b.size() + pixelBytes, 0x01);
    return b;
}

Bytes Pcx(std::uint16_t xMax, std::uint16_t yMax, std::uint16_t bytesPerLine, std::size_t data) {
    Bytes b{0x0A, 5, 1, 8};
    // The window runs from 0, 0 to inclusive corners, so an xMax of 99 means 100 pixels, and 65535
    // means 65536, whose square no longer fits in 32 bits.
    PutLe(b, 0, 2);
    PutLe(b, 0, 2);
    PutLe(b, xMax, 2);
    PutLe(b, yMax, 2);
    b.resize(65, 0);
    b.push_back(1);
    PutLe(b, bytesPerLine, 2);
    // 0xC1 opens a run of one and the next 0xC1 is its value, so two data bytes decode to one.
    // Three bytes cannot fill the 10 x 10 picture of the cut-off case. The same fill also covers
    // what is left of the 128-byte header.
    b.resize(128 + data, 0xC1);
    return b;
}

Bytes Sun(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t type, std::size_t data) {
    Bytes b;
    for (std::uint32_t v : {0x59A66A95u, width, height, depth, 0u, type, 0u, 0u}) PutBe(b, v, 4);
    // 0x80 is the escape of the byte encoding, and three of them make a run of 129 bytes. Ten
    // therefore decode to 387 bytes and a lone escape, against the 10000 that 100 x 100 at 8 bits
    // needs.
    b.resize(b.size() + data, 0x80);
    return b;
}

Bytes Gif(std::uint16_t width, std::uint16_t height) {
    Bytes b = Text("GIF89a");
    PutLe(b, width, 2);
    PutLe(b, height, 2);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    b.push_back(0x2C);
    PutLe(b, 0, 2);
    PutLe(b, 0, 2);
    PutLe(b, width, 2);
    PutLe(b, height, 2);
    // The LZW bytes 0x4C 0x01 hold three 3-bit codes, lowest bits first: 4 (clear), 1 (a pixel)
    // and 5 (end). The data gives one pixel, whatever size the header claims.
    b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    return b;
}

struct HostileCase {
    const char* what;
    Bytes data;
    ImageFormat format;
};

std::vector<HostileCase> HostileCases() {
    // Bmp adds no pixel bytes here, so the appended stream starts exactly at the pixel offset. It
    // holds a run of four, an end of line and another run of four: two rows out of four, and no
    // end marker.
    Bytes rleStopsEarly = Bmp(4, 4, 8, 1, 0, 0);
    rleStopsEarly.insert(rleStopsEarly.end(), {4, 1, 0, 0, 4, 1});
    // The pair 0, 40 announces 40 literal pixels, and three bytes follow.
    Bytes rleAbsoluteCutOff = Bmp(8, 2, 8, 1, 0, 0);
    rleAbsoluteCutOff.insert(rleAbsoluteCutOff.end(), {0, 40, 1, 2, 3});
    // The pair 4, 0x12 paints 1, 2, 1, 2, which is half of the first row of eight.
    Bytes rle4Cut = Bmp(8, 2, 4, 2, 0, 0);
    rle4Cut.insert(rle4Cut.end(), {4, 0x12});
    // Several sizes overflow careless arithmetic: 65536 squared is 0 in 32 bits, and 2^32 - 1
    // squared times three bytes passes 64 bits. Others are small but inconsistent: the ICO entry
    // claims 65535 bytes at offset 22, where the file ends. WBMP numbers carry 7 bits a byte, so
    // 8F FF FF FF 7F is 4 + 28 set bits, and a sixth group cannot fit.
    return {
        {"BMP wider than any picture", Bmp(100000, 100000, 24, 0, 0, 16), ImageFormat::Bmp},
        {"BMP of 2^31-1 x 2^31-1", Bmp(0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 0, 16), ImageFormat::Bmp},
        {"BMP height of -2^31", Bmp(10, INT32_MIN, 24, 0, 0, 16), ImageFormat::Bmp},
        {"BMP with a negative width", Bmp(-10, 10, 24, 0, 0, 400), ImageFormat::Bmp},
        {"BMP with zero height", Bmp(10, 0, 24, 0, 0, 400), ImageFormat::Bmp},
        {"BMP whose pixels are short", Bmp(1000, 1000, 24, 0, 0, 1000), ImageFormat::Bmp},
        {"BMP of 7 bits per pixel", Bmp(4, 4, 7, 0, 0, 64), ImageFormat::Bmp},
        {"BMP of 0 bits per pixel", Bmp(4, 4, 0, 0, 0, 64), ImageFormat::Bmp},
        {"BMP with 2^30 colours", Bmp(4, 4, 8, 0, 0x40000000, 64), ImageFormat::Bmp},
        {"BMP whose colour table is cut off", Bmp(4, 4, 8, 0, 200, 0), ImageFormat::Bmp},
        {"BMP whose pixel offset lies past the end", Bmp(4, 4, 24, 0, 0, 64, 0xFFFFFF00u), ImageFormat::Bmp},
        {"BMP whose pixel offset points into the header", Bmp(4, 4, 8, 0, 0, 2000, 20), ImageFormat::Bmp},
        {"BMP with an unknown compression", Bmp(4, 4, 24, 9, 0, 64), ImageFormat::Bmp},
        {"BMP with 8-bit runs on a 24-bit picture", Bmp(4, 4, 24, 1, 0, 64), ImageFormat::Bmp},
        {"BMP run-length data that stops early", rleStopsEarly, ImageFormat::Bmp},
        {"BMP absolute run cut off", rleAbsoluteCutOff, ImageFormat::Bmp},
        {"BMP 4-bit runs that stop early", rle4Cut, ImageFormat::Bmp},
        {"BMP header size larger than the file", Bmp(4, 4, 24, 0, 0, 0, 0, 5000), ImageFormat::Bmp},
        {"BMP header size of 3", Bmp(4, 4, 24, 0, 0, 64, 0, 3), ImageFormat::Bmp},
        {"PNG claiming 60000 x 60000", PngHeaderOnly(60000, 60000), ImageFormat::Png},
        {"PNG of 0 x 0", PngHeaderOnly(0, 0), ImageFormat::Png},
        {"PNG header without data", PngHeaderOnly(16, 16), ImageFormat::Png},
        {"JPEG start marker only", Bytes{0xFF, 0xD8, 0xFF}, ImageFormat::Jpeg},
        {"GIF of 65535 x 65535 in 40 bytes", Gif(65535, 65535), ImageFormat::Gif},
        {"GIF of 0 x 0", Gif(0, 0), ImageFormat::Gif},
        {"TIFF header only", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}, ImageFormat::Tiff},
        {"TIFF directory past the end", Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}, ImageFormat::Tiff},
        {"JP2 signature only", Bytes{0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}, ImageFormat::Jp2},
        {"J2K marker only", Bytes{0xFF, 0x4F, 0xFF, 0x51, 0, 0x29}, ImageFormat::J2k},
        {"ICO whose entry lies outside",
         Bytes{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 22, 0, 0, 0}, ImageFormat::Ico},
        {"ICO with no entries", Bytes{0, 0, 1, 0, 0, 0}, ImageFormat::Ico},
        {"TGA of 65535 x 65535 with a few bytes", Tga(65535, 65535, 2, 30), ImageFormat::Tga},
        {"TGA run-length of 65535 x 65535", Tga(65535, 65535, 10, 300), ImageFormat::Tga},
        {"TGA of 0 x 0", Tga(0, 0, 2, 30), ImageFormat::Tga},
        {"PCX of 65536 x 65536 in a few bytes", Pcx(65535, 65535, 65535, 100), ImageFormat::Pcx},
        {"PCX line shorter than the width", Pcx(99, 9, 10, 1000), ImageFormat::Pcx},
        {"PCX runs cut off", Pcx(9, 9, 10, 3), ImageFormat::Pcx},
        {"WBMP of 2^32 - 1 squared", Bytes{0, 0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0},
         ImageFormat::Wbmp},
        {"WBMP width of six groups", Bytes{0, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 0x01, 0}, ImageFormat::Wbmp},
        {"PNM of 100000 x 100000", Text("P6\n100000 100000\n255\n\x01\x02"), ImageFormat::Pnm},
        {"PNM with a number beyond 32 bits", Text("P5\n99999999999 1\n255\n\x01"), ImageFormat::Pnm},
        {"PNM with a largest value of 0", Text("P5\n1 1\n0\n\x01"), ImageFormat::Pnm},
        {"PNM text pixels cut off", Text("P2\n3 3\n255\n1 2 3 4"), ImageFormat::Pnm},
        {"PNM text pixels not numbers", Text("P3\n1 1\n255\nx y z"), ImageFormat::Pnm},
        {"Sun raster of 2^32-1 squared", Sun(0xFFFFFFFFu, 0xFFFFFFFFu, 24, 1, 10), ImageFormat::SunRaster},
        {"Sun raster runs cut off", Sun(100, 100, 8, 2, 10), ImageFormat::SunRaster},
        {"Sun raster of 5 bits", Sun(4, 4, 5, 1, 100), ImageFormat::SunRaster},
        {"PGX of 100000 x 100000", Text("PG ML + 8 100000 100000\n\x01"), ImageFormat::Pgx},
        {"PGX of 40 bits", Text("PG ML + 40 1 1\n\x01\x01\x01\x01\x01"), ImageFormat::Pgx},
    };
}

TEST(HostileFiles, AreRefusedWithAMessage) {
    for (const auto& c : HostileCases()) {
        auto picture = image::DecodeImage(c.data, c.format);
        EXPECT_FALSE(picture.ok()) << c.what;
        // The error exists only after a refusal. A file that decoded by mistake is already
        // reported above, and the loop goes on to the next case.
        if (!picture.ok()) {
            EXPECT_FALSE(picture.error().message.empty()) << c.what;
        }
    }
}

TEST(HostileFiles, ClaimingTooManyPixelsAreTooLargeNotCorrupt) {
    // Both files also hold far too few bytes for their size, so the readers must compare the
    // claimed pixels (10^10 for the BMP) with the limit before they compare the data length, or
    // the error could come out as damage.
    const Bytes cases[] = {Bmp(100000, 100000, 24, 0, 0, 16), Sun(0xFFFFFFFu, 0xFFFFFFFu, 8, 1, 10)};
    for (const auto& data : cases) {
        auto picture = image::DecodeImage(data);
        ASSERT_FALSE(picture.ok());
        EXPECT_EQ(picture.error().kind, image::ErrorKind::TooLarge) << picture.error().message;
    }
}

TEST(HostileFiles, PictureAboveTheCallersLimitIsRefused) {
    const auto picture = image_test::MakePicture(24, 64, 64);
    const auto png = image::EncodeImage(picture, ImageFormat::Png);
    ASSERT_TRUE(png.ok());
    // 64 x 64 is 4096 pixels, so the limit is inclusive: 4096 passes and 4095 refuses the same
    // file.
    EXPECT_TRUE(image::DecodeImage(*png, ImageFormat::Png, {4096}).ok());
    auto refused = image::DecodeImage(*png, ImageFormat::Png, {4095});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, image::ErrorKind::TooLarge);
}

TEST(HostileFiles, PackedDibWithoutPixelsIsRefused) {
    Bytes dib = Bmp(16, 16, 8, 0, 0, 0);
    // A packed DIB is a BMP without its 14-byte file header. What stays is 40 bytes of info header
    // and 1024 of colour table, with no pixel behind them.
    dib.erase(dib.begin(), dib.begin() + 14);
    EXPECT_FALSE(image::ImageFromPackedDib(dib).ok());
    EXPECT_FALSE(image::ImageFromPackedDib(Bytes{}).ok());
    // Three bytes do not even hold the 4-byte header size field.
    EXPECT_FALSE(image::ImageFromPackedDib(Bytes{40, 0, 0}).ok());
}

// Random damage to real files of every format: under the sanitizers any overrun, leak or
// undefined behaviour fails the run. The pictures that survive the damage must be whole.
TEST(MutatedFiles, NeverBreakTheDecoders) {
    const char* names[] = {"bmp-8.bmp",
                           "bmp-rle8.bmp",
                           "bmp-rle4.bmp",
                           "bmp-565.bmp",
                           "png-palette-transparent.png",
                           "png-interlaced.png",
                           "jpeg-progressive.jpg",
                           "tiff-lzw.tif",
                           "tiff-g4.tif",
                           "tiff-tiled.tif",
                           "gif-interlaced.gif",
                           "jp2-rgb.jp2",
                           "j2k-rgb.j2k",
                           "ico-bmp.ico",
                           "tga-rle.tga",
                           "pcx-palette.pcx",
                           "wbmp.wbmp",
                           "pnm-p3.ppm",
                           "sun-1-rle.ras",
                           "pgx-12-signed.pgx"};
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced. Adding,
    // removing or reordering names or draws shifts the sequence for what comes after.
    std::mt19937 random(20240607);
    image::LoadOptions options;
    options.maxPixels = std::int64_t{1} << 22;
    int decoded = 0;
    for (const char* name : names) {
        const Bytes original = image_test::ReadBytes(image_test::FixtureFolder() / name);
        // An empty fixture would also make span 0 below, and the remainder would divide by zero.
        ASSERT_FALSE(original.empty()) << name;
        const ImageFormat format = image::FormatFromExtension(std::filesystem::path(name).extension().string());
        for (int round = 0; round < 60; ++round) {
            Bytes data = original;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i) {
                // Most damage in the headers, where the sizes are.
                const std::size_t span = random() % 4 ? std::min<std::size_t>(data.size(), 160) : data.size();
                // The right side is evaluated first, so the value is drawn before the offset. One
                // byte can be hit twice or receive its old value, so a round may leave the file
                // intact.
                data[random() % span] = static_cast<std::uint8_t>(random());
            }
            // Rounds 0, 5, 10 and so on, 12 of 60, also cut the file. The new length is between 0
            // and size - 1, so the empty file can come up too.
            if (round % 5 == 0) data.resize(random() % data.size());
            auto picture = image::DecodeImage(data, format, options);
            if (!picture.ok()) {
                EXPECT_FALSE(picture.error().message.empty()) << name;
                continue;
            }
            ++decoded;
            EXPECT_EQ(picture->bits().size(), picture->stride() * static_cast<std::size_t>(picture->height()));
        }
    }
    // Without this, a run in which all files were refused would pass although the size check above
    // never ran.
    EXPECT_GT(decoded, 0);
}

}  // namespace
