// libFuzzer entry: the input is a whole bitmap file as the splash reads "HFACE.bmp". What the
// reader accepts must be a picture that loads and draws without reading past its bytes.
#include <QImage>

#include "platform/gdi/DeviceContext.h"
#include "shell/widgets/CBmpReader.h"
#include "tests/core/model/entities/image/DibTestSupport.h"
#include "tests/support/FuzzSupport.h"

namespace {

// Gives one 5 by 3 bitmap file for each bit depth, so that fuzzing can start from well-formed
// headers. Depths up to 8 carry a palette of two entries, the others none.
std::vector<fuzz_support::Bytes> Seeds() {
    std::vector<fuzz_support::Bytes> seeds;
    for (int bits : {1, 4, 8, 24, 32}) {
        const std::vector<std::uint32_t> palette =
            bits <= 8 ? std::vector<std::uint32_t>{0xFF0000, 0x00FF00} : std::vector<std::uint32_t>{};
        const dib_test::Bytes dib = dib_test::MakeDib(5, 3, bits, std::vector<std::uint32_t>(15, 1), palette);
        fuzz_support::Bytes file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Offset of the pixels: 14 bytes of file header, 40 of info header and 4 for each palette
        // entry, so 62 with the palette and 54 without. It belongs at byte 10 of the file header.
        const std::uint32_t offset = static_cast<std::uint32_t>(14 + 40 + 4 * palette.size());
        std::memcpy(file.data() + 10, &offset, 4);
        file.insert(file.end(), dib.begin(), dib.end());
        seeds.push_back(std::move(file));
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bitmap = shell::ParseBitmapFile(std::span<const std::uint8_t>(data, size));
    // Refused input is a normal outcome; 0 tells libFuzzer to go on.
    if (!bitmap) return 0;
    shell::CDibPicture picture;
    picture.SetPicture(std::move(bitmap->memory), std::move(bitmap->palette), bitmap->colorCount);
    if (!picture.IsLoaded()) fuzz_support::Fault("an accepted bitmap does not load");
    QImage image(16, 16, QImage::Format_RGB32);
    // The context draws into the image, so the image must outlive it.
    gdi::DeviceContext dc(image);
    picture.Draw(dc, 0, 0, 16, 16, true);
    picture.Draw(dc, 0, 0, 16, 16, false);
    return 0;
}
