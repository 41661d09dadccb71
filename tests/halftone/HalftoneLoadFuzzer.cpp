// libFuzzer entry: the input is a picture file, offered under each extension the library reads.
// A load that succeeds must give a 24-bit picture; a set-up and a run on a small one must end.
#include <cstdint>
#include <string>
#include <vector>

#include "halftone/HalftoneState.h"
#include "halftone/halftone.h"
#include "platform/image/ImageFile.h"
#include "tests/support/FuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    std::vector<fuzz_support::Bytes> seeds;
    auto picture = image::Image::Create(3, 2, 24);
    for (const image::ImageFormat format :
         {image::ImageFormat::Bmp, image::ImageFormat::Jpeg, image::ImageFormat::Gif, image::ImageFormat::Tga}) {
        auto bytes = image::EncodeImage(*picture, format);
        if (bytes) seeds.push_back(*bytes);
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    fuzz_support::UsePrivateDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::filesystem::path> files = {
        fuzz_support::UniqueFile(".bmp"), fuzz_support::UniqueFile(".JPG"), fuzz_support::UniqueFile(".gif"),
        fuzz_support::UniqueFile(".tga")};
    for (const auto& file : files) {
        fuzz_support::WriteFile(file, {data, size});
        if (HT_LoadImage(file.c_str(), 4, 3) != 0) continue;
        const image::Image& picture = halftone::State().picture;
        if (picture.isNull() || picture.bitsPerPixel() != 24) fuzz_support::Fault("a loaded picture is not 24 bits");
        // Two dots per pixel at most, so a run stays small whatever the picture's size.
        if (picture.width() <= 256 && picture.height() <= 256) {
            const float dots = static_cast<float>(picture.width()) / 4 * 2;
            if (HT_Init(dots, dots, 1.0f) == 0 && HT_HalfTone(2) != 0) fuzz_support::Fault("a good run failed");
        }
    }
    return 0;
}
