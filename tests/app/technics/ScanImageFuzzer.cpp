// libFuzzer entry: the input is a .bmp file as the scan-line generator meets it. An accepted
// file must give every row's crossings within the image, in ascending x, without reading past
// the mapping.
#include "app/technics/ScanImage.h"
#include "tests/support/FuzzSupport.h"

namespace {

// A 1-bit and a 24-bit image of 3 x 2 pixels.
std::vector<fuzz_support::Bytes> Seeds() {
    const auto header = [](uint8_t bits, uint32_t rowBytes) {
        const uint32_t offset = bits == 1 ? 62 : 54, size = offset + 2 * rowBytes;
        fuzz_support::Bytes b = {'B', 'M', uint8_t(size), 0, 0, 0, 0, 0, 0, 0, uint8_t(offset), 0, 0, 0,
                                 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, bits, 0};
        b.resize(54, 0);
        if (bits == 1) b.insert(b.end(), {255, 255, 255, 0, 0, 0, 0, 0});
        b.resize(size, 0x5a);
        return b;
    };
    return {header(1, 4), header(24, 12)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz_support::UniqueFile(".bmp");
    fuzz_support::WriteFile(file, std::span(data, size));
    technics::ScanImage image;
    if (image.Open(file.string()) == technics::ScanImageStatus::kReady) {
        std::vector<technics::ScanCrossing> crossings;
        for (int32_t r = -1; r <= image.Height(); ++r) {
            for (const bool grey : {false, true}) {
                crossings.clear();
                image.AppendRowCrossings(r, 0.0, 10.0, grey, crossings);
                for (size_t i = 0; i < crossings.size(); ++i) {
                    if (crossings[i].x < 0.0 || crossings[i].x > 10.0) fuzz_support::Fault("a crossing off the image");
                    if (i > 0 && crossings[i].x < crossings[i - 1].x) fuzz_support::Fault("crossings out of order");
                }
            }
        }
    }
    std::filesystem::remove(file);
    return 0;
}
