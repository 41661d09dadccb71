// libFuzzer entry: the input is a whole EPS file, read through the factory and by each pass with a
// colour filter.
#include "commands/formats/postscript/EpsImporter.h"
#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

// Two small files with different line ends, LF in the first and CRLF in the second, so that the
// fuzzer starts from both.
std::vector<fuzz_support::Bytes> Seeds() {
    return {fuzz_support::BytesOf("%!PS-Adobe-2.0 EPSF-2.0\n%%Creator: CorelDRAW 8\n0 0 0 1 K\n283.464 0 m\n"
                                  "283.464 100 L\n1 2 3 4 5 6 c\nF\n[0.5 0 0 0.5 72 144] @tm\n10 20 m\n0 0 l\n@c\nT\n"),
            fuzz_support::BytesOf("%%Creator: CorelDRAW\r\n1 0 0 XA\r\n0 0 m\r\n1 2 3 4 v\r\ns\r\n")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Seeds is passed as a function, so the list need not be built when no seeds are asked for.
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats_fuzz::ReadThroughTheFactory(data, size, ".eps");
    // One file name per process, written anew for each input, so a long run does not pile up
    // files.
    static const auto path = fuzz_support::UniqueFile(".eps");
    fuzz_support::WriteFile(path, std::span<const std::uint8_t>(data, size));
    kestrix::EpsImporter reader;
    reader.SetFileName(path.string());
    kestrix::GeoEntityList items;
    kestrix::ImportData info;
    // The result is not looked at: ReadItems runs even when ReadInfo has failed, and must cope
    // with that.
    reader.ReadInfo(&info);
    reader.ReadItems(0xFF, items);
    kestrix::FreeGeoEntityList(items);
    return 0;
}
