// libFuzzer entry: the input is a whole picture file of any format. It is decoded the way the kit
// decodes a file it does not know, which hands it to every reader in turn, and as a packed DIB.
// A picture that reads must be whole; one that does not must say why.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/ImageFile.h"
#include "platform/image/PackedDib.h"
#include "tests/platform/image/TestPictures.h"
#include "tests/support/FuzzSupport.h"

namespace {

// Small enough to keep each run quick; the readers' checks apply the same at any limit.
constexpr std::int64_t kFuzzMaxPixels = std::int64_t{1} << 22;

using fuzz_support::Fault;

void CheckOutcome(const image::Result<image::Image>& picture, const char* reader) {
    if (!picture.ok()) {
        if (picture.error().message.empty()) Fault(std::string(reader) + " refused a file without a message");
        return;
    }
    const image::Image& p = *picture;
    if (p.isNull() || p.width() < 1 || p.height() < 1) Fault(std::string(reader) + " gave an empty picture");
    if (std::int64_t{p.width()} * p.height() > kFuzzMaxPixels)
        Fault(std::string(reader) + " went past the pixel limit");
    if (p.bits().size() != p.stride() * static_cast<std::size_t>(p.height()))
        Fault(std::string(reader) + " gave rows of the wrong size");
    if (p.hasPalette() && p.palette().size() > (std::size_t{1} << p.bitsPerPixel()))
        Fault(std::string(reader) + " gave a palette larger than the depth holds");
}

// A small picture of each depth in every format the kit writes, and as a packed DIB.
std::vector<fuzz_support::Bytes> MakeSeeds() {
    std::vector<fuzz_support::Bytes> seeds;
    for (int bits : {1, 4, 8, 24, 32}) {
        const image::Image picture = image_test::MakePicture(bits, 5, 3);
        seeds.push_back(image::PackedDibFromImage(picture));
        for (int format = static_cast<int>(image::ImageFormat::Bmp);
             format <= static_cast<int>(image::ImageFormat::SunRaster); ++format) {
            auto encoded = image::EncodeImage(picture, static_cast<image::ImageFormat>(format));
            if (encoded.ok()) seeds.push_back(std::move(*encoded));
        }
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    image::LoadOptions options;
    options.maxPixels = kFuzzMaxPixels;
    CheckOutcome(image::DecodeImage(bytes, image::ImageFormat::Unknown, options), "DecodeImage");
    CheckOutcome(image::ImageFromPackedDib(bytes, options), "ImageFromPackedDib");
    return 0;
}
