// libFuzzer entry: the input is a 1-bit .bmp file as a grade layer's picture. An accepted file
// gives a raster of width x height bytes, each 0 or 1, within the size limits.
#include "app/technics/raster/MaskBitmap.h"
#include "tests/support/FuzzSupport.h"

namespace {

// A 3 x 2 picture with palette entry 0 black.
std::vector<fuzz_support::Bytes> Seeds() {
    fuzz_support::Bytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40,
                             0,   0,   0,  3, 0, 0, 0, 2, 0, 0, 0,  1, 0, 1, 0};
    b.resize(54, 0);
    b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0, 0xA0, 0, 0, 0, 0x40, 0, 0, 0});
    return {b};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    technics::MaskRaster mask;
    if (technics::ReadMaskBitmap(std::span(data, size), mask) == technics::MaskReadResult::kRead) {
        if (mask.width < 1 || mask.height < 1 || std::int64_t{mask.width} * mask.height > technics::kMaxGradePixels)
            fuzz_support::Fault("a raster outside the limits");
        if (mask.pixels.size() != static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height))
            fuzz_support::Fault("a raster of the wrong size");
        for (const std::uint8_t pixel : mask.pixels) {
            if (pixel > 1) fuzz_support::Fault("a mask pixel other than 0 or 1");
        }
    }
    return 0;
}
