// libFuzzer entry: the input is a whole DST file; the accepted items are also simplified as the
// options step does.
#include <cstdio>

#include "commands/formats/stitches/DstImporter.h"
#include "commands/formats/stitches/DstStitchDecoder.h"
#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

// The header is padded to 512 bytes and holds 100 in each of the four extent fields. The end
// record needs its explicit length of 3, because it begins with zero bytes.
fuzz_support::Bytes Design(std::string_view records) {
    std::string header(512, ' ');
    header.replace(0, 3, "LA:");
    for (size_t offset : {41, 50, 59, 68}) header.replace(offset, 5, "  100");
    return fuzz_support::BytesOf(header + std::string(records) + std::string("\x00\x00\xF3", 3));
}

std::vector<fuzz_support::Bytes> Seeds() {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes, which would end a plain C string. The second seed holds
    // jumps (0x83, 0xA3), the third a record with x +1 and x -1 both set.
    return {Design("\x00\x00\x03\x01\x00\x03\x01\x00\x03"sv),
            Design("\x00\x00\x03\x01\x00\x83\x05\x05\x03\x44\x22\xA3"sv), Design("\x03\x00\x03\x00\x00\x07"sv),
            Design(""sv)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats_fuzz::ReadThroughTheFactory(data, size, ".dst");
    // The simplification of whatever runs the decoder gives.
    kestrix::DstStitchDecoder decoder;
    decoder.ReadStitches(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& run : decoder.runs) {
        std::vector<ge::Point2d> points;
        // Stitches count in 0.1 mm, so a stitch at 25 becomes a point at 2.5.
        for (const auto& stitch : run) points.push_back({stitch.x * 0.1, stitch.y * 0.1});
        for (int close : {0, 1}) kestrix::SmoothDstPolyline(points, 2.0, close);
    }
    return 0;
}
