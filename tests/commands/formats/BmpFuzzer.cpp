// libFuzzer entry: the input is a whole bitmap file, of which the reader takes only the headers.
#include <cstring>

#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

// Fields are copied in the machine's own byte order, which matches the format's little-endian
// layout on a little-endian host. One resolution value fills both axes, and infoSize is written as
// given, so a seed can claim another header size.
fuzz_support::Bytes Bitmap(int32_t width, int32_t height, uint16_t bits, int32_t perMetre, uint32_t infoSize) {
    fuzz_support::Bytes bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    std::memcpy(&bytes[14], &infoSize, 4);
    std::memcpy(&bytes[18], &width, 4);
    std::memcpy(&bytes[22], &height, 4);
    std::memcpy(&bytes[28], &bits, 2);
    std::memcpy(&bytes[38], &perMetre, 4);
    std::memcpy(&bytes[42], &perMetre, 4);
    return bytes;
}

std::vector<fuzz_support::Bytes> Seeds() {
    // A negative height marks a top-down picture, and the bare two-byte signature ends before any
    // field.
    return {Bitmap(100, 50, 24, 3937, 40), Bitmap(100, -50, 8, 0, 40), Bitmap(10, 10, 4, 0, 40),
            Bitmap(10, 10, 24, 0, 12), fuzz_support::BytesOf("BM")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats_fuzz::ReadThroughTheFactory(data, size, ".bmp");
    return 0;
}
