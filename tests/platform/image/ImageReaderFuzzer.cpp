// libFuzzer entry: the input is a whole picture file of any format. It is decoded the way the kit
// decodes a file it does not know, which hands it to every reader in turn, and as a packed DIB.
// A picture that reads must be whole; one that does not must say why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/image/ImageFile.h"
#include "platform/image/PackedDib.h"

namespace {

// Small enough to keep each run quick; the readers' checks apply the same at any limit.
constexpr std::int64_t kFuzzMaxPixels = std::int64_t{1} << 22;

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "FAULT: %s\n", what.c_str());
    std::abort();
}

void CheckOutcome(const image::Result<image::Image>& picture, const char* reader) {
    if (!picture.ok()) {
        if (picture.error().message.empty()) Fault(std::string(reader) + " refused a file without a message");
        return;
    }
    const image::Image& p = *picture;
    if (p.isNull() || p.width() < 1 || p.height() < 1) Fault(std::string(reader) + " gave an empty picture");
    if (std::int64_t{p.width()} * p.height() > kFuzzMaxPixels) Fault(std::string(reader) + " went past the pixel limit");
    if (p.bits().size() != p.stride() * static_cast<std::size_t>(p.height()))
        Fault(std::string(reader) + " gave rows of the wrong size");
    if (p.hasPalette() && p.palette().size() > (std::size_t{1} << p.bitsPerPixel()))
        Fault(std::string(reader) + " gave a palette larger than the depth holds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    image::LoadOptions options;
    options.maxPixels = kFuzzMaxPixels;
    CheckOutcome(image::DecodeImage(bytes, image::ImageFormat::Unknown, options), "DecodeImage");
    CheckOutcome(image::ImageFromPackedDib(bytes, options), "ImageFromPackedDib");
    return 0;
}
