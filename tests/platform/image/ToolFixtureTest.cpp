// Pictures written by Pillow and ImageMagick in every supported format: the kit reads the size
// identify reports and the pixels an independent decoder reads; cut-off copies are refused.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "TestPictures.h"
#include "platform/image/ImageFile.h"

namespace {

using image_test::Fixture;

class ToolFixtureTest : public testing::TestWithParam<Fixture> {};

TEST_P(ToolFixtureTest, ReadsTheSizeIdentifyReportsAndTheIndependentDecodersPixels) {
    const Fixture& f = GetParam();
    auto picture = image::LoadImage(f.path());
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture->width(), f.width);
    EXPECT_EQ(picture->height(), f.height);
    if (f.identifiable) {
        const auto identified = image_test::IdentifySize(f.path());
        ASSERT_TRUE(identified.has_value()) << "identify could not read " << f.name;
        EXPECT_EQ(picture->width(), identified->first);
        EXPECT_EQ(picture->height(), identified->second);
    }
    EXPECT_EQ(image_test::FirstDifference(*picture, image_test::ReadBytes(f.referencePath()), f.tolerance), "");
}

TEST_P(ToolFixtureTest, IsRecognisedByItsContentAlone) {
    const Fixture& f = GetParam();
    const auto bytes = image_test::ReadBytes(f.path());
    EXPECT_EQ(image::DetectFormat(bytes), f.format);
    auto picture = image::DecodeImage(bytes);
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture->width(), f.width);
}

TEST_P(ToolFixtureTest, IsReadEvenWhenTheNamedFormatIsWrong) {
    // A PNG named .jpg is still read: the named format fails first, then the content decides.
    const Fixture& f = GetParam();
    const auto wrong = f.format == image::ImageFormat::Jpeg ? image::ImageFormat::Png : image::ImageFormat::Jpeg;
    auto picture = image::DecodeImage(image_test::ReadBytes(f.path()), wrong);
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_EQ(picture->height(), f.height);
}

TEST_P(ToolFixtureTest, CutOffCopyIsRefusedWithAMessage) {
    const Fixture& f = GetParam();
    auto bytes = image_test::ReadBytes(f.path());
    // The first picture of an animation may lie wholly in the first half.
    bytes.resize(bytes.size() / (f.animated ? 4 : 2));
    auto picture = image::DecodeImage(bytes, f.format);
    EXPECT_FALSE(picture.ok());
    if (!picture.ok()) {
        EXPECT_FALSE(picture.error().message.empty());
    }
}

std::string FixtureName(const testing::TestParamInfo<Fixture>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ToolFixtureTest, testing::ValuesIn(image_test::ReadManifest()), FixtureName);

TEST(ToolFixtures, CoverEverySupportedFormat) {
    std::set<image::ImageFormat> seen;
    for (const Fixture& f : image_test::ReadManifest()) seen.insert(f.format);
    for (int code = 1; code <= 15; ++code) {
        const auto format = static_cast<image::ImageFormat>(code);
        if (image::IsSupportedFormat(format)) {
            EXPECT_TRUE(seen.count(format)) << image::FormatName(format);
        }
    }
}

}  // namespace
