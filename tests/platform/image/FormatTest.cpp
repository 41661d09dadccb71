// Formats named by extension and recognised by content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/Format.h"
#include "platform/image/ImageFile.h"

namespace {

using image::ImageFormat;

// Several extensions may share one format: emf counts as Wmf, jpc and j2c as J2k, and pbm, pgm and
// ppm as Pnm. One leading dot is ignored, and a dot alone names no format.
TEST(FormatFromExtension, NamesTheFormatWhateverTheCaseAndDot) {
    const struct {
        const char* extension;
        ImageFormat format;
    } cases[] = {
        {"bmp", ImageFormat::Bmp},   {".BMP", ImageFormat::Bmp},    {"gif", ImageFormat::Gif},
        {"JPEG", ImageFormat::Jpeg}, {".jpg", ImageFormat::Jpeg},   {"png", ImageFormat::Png},
        {"ico", ImageFormat::Ico},   {"tif", ImageFormat::Tiff},    {"TIFF", ImageFormat::Tiff},
        {"tga", ImageFormat::Tga},   {"pcx", ImageFormat::Pcx},     {"wbmp", ImageFormat::Wbmp},
        {"wmf", ImageFormat::Wmf},   {"emf", ImageFormat::Wmf},     {"jp2", ImageFormat::Jp2},
        {"j2k", ImageFormat::J2k},   {"jpc", ImageFormat::J2k},     {"j2c", ImageFormat::J2k},
        {"pgx", ImageFormat::Pgx},   {"pnm", ImageFormat::Pnm},     {"pgm", ImageFormat::Pnm},
        {"ppm", ImageFormat::Pnm},   {"pbm", ImageFormat::Pnm},     {"ras", ImageFormat::SunRaster},
        {"", ImageFormat::Unknown},  {"txt", ImageFormat::Unknown}, {".", ImageFormat::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(image::FormatFromExtension(c.extension), c.format) << c.extension;
}

// Goes from format to extension and back, since the other way is not unique: both jpeg and jpg
// lead to Jpeg, which answers with jpg. A format numbered above 15 is not covered until the bound
// is raised, here and in SupportedFormats.
TEST(FormatExtension, IsAnExtensionOfTheSameFormat) {
    for (int code = 1; code <= 15; ++code) {
        const auto format = static_cast<ImageFormat>(code);
        EXPECT_EQ(image::FormatFromExtension(image::FormatExtension(format)), format) << code;
    }
    EXPECT_EQ(image::FormatExtension(ImageFormat::Jpeg), "jpg");
    EXPECT_EQ(image::FormatExtension(ImageFormat::Unknown), "");
}

// Besides plain junk, the samples hold signatures cut short, such as GIF8 without its version,
// which must not be taken for the format. Decoding without a hint has to fail on them too, with a
// message.
TEST(DetectFormat, RefusesDataOfNoFormat) {
    const std::vector<std::string> junk = {"",          "B",    "hello, world", std::string(64, '\0'),
                                           "P7\n1 1\n", "GIF8", "\x89PNG"};
    for (const auto& text : junk) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(image::DetectFormat(bytes), ImageFormat::Unknown) << text;
        auto picture = image::DecodeImage(bytes);
        EXPECT_FALSE(picture.ok());
        // EXPECT_FALSE lets the test go on after a failure, so the error is asked for only when
        // there is one.
        if (!picture.ok()) {
            EXPECT_FALSE(picture.error().message.empty());
        }
    }
}

// A hint is normally just a first guess, and a wrong one still lets the content decide. With
// hintedFormatOnly that fallback is gone: PNG data is refused under Bmp and also under Unknown,
// which names no format to try.
TEST(DecodeImage, WithTheHintedFormatOnlyRefusesDataOfAnotherFormat) {
    auto picture = image::Image::Create(3, 2, 24);
    const auto png = image::EncodeImage(*picture, ImageFormat::Png);
    ASSERT_TRUE(png.ok());
    image::LoadOptions strict;
    strict.hintedFormatOnly = true;
    EXPECT_TRUE(image::DecodeImage(*png, ImageFormat::Bmp).ok());  // found by its content
    EXPECT_FALSE(image::DecodeImage(*png, ImageFormat::Bmp, strict).ok());
    EXPECT_FALSE(image::DecodeImage(*png, ImageFormat::Unknown, strict).ok());
    EXPECT_TRUE(image::DecodeImage(*png, ImageFormat::Png, strict).ok());
}

// Wmf is known by name and extension, yet it is the one code of the fifteen reported as
// unsupported. Encoding to it must fail with the Unsupported kind.
TEST(SupportedFormats, LeaveOutOnlyMetafiles) {
    for (int code = 1; code <= 15; ++code) {
        const auto format = static_cast<ImageFormat>(code);
        EXPECT_EQ(image::IsSupportedFormat(format), format != ImageFormat::Wmf) << image::FormatName(format);
    }
    auto picture = image::Image::Create(2, 2, 24);
    auto written = image::EncodeImage(*picture, ImageFormat::Wmf);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, image::ErrorKind::Unsupported);
}

}  // namespace
