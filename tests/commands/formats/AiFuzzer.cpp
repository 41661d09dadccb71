// libFuzzer entry: the input is a whole Illustrator document, read through the factory (version
// check, summary, items with their raster images) and by each pass with a colour filter.
#include <filesystem>

#include "commands/formats/postscript/AiImporter.h"
#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    const std::string raster =
        "%AI5_BeginRaster\n[2.83464 0 0 2.83464 0 28.3464] 0 0 0 0 2 2 8 3 0 0 0 XI\n%%BeginData: 100\n"
        "%FF00000000ff\n%00FF00FFFFFF\n%%EndData\n%AI5_EndRaster\n";
    return {fuzz_support::BytesOf("%%Creator: Adobe Illustrator(R) 7.0\n%AI5_BeginLayer\n0 0 0 1 K\n0 0 m\n"
                                  "283.464 0 l\n1 2 3 4 5 6 c\n1 2 3 4 v\n1 2 3 4 y\nf\n" +
                                  raster + "%AI5_EndLayer--\n"),
            fuzz_support::BytesOf("%%Creator: Adobe Illustrator(R) 10.0\n%AI5_BeginLayer\n%AI5_BeginRaster\n"
                                  "[1 0 0 1 0 10] 0 0 0 0 2 1 8 3 0 0 0 XI\n%%BeginData: 8\nB\n\x01\x02\x03\x04\x05\x06"
                                  "\r\nendstream\r1 0 obj stream\r\n%%EndData\n%AI5_EndRaster\n%AI5_EndLayer--\n"),
            fuzz_support::BytesOf("%%Creator: CorelDRAW 9\n%AI5_BeginLayer\n1 0 0 XA\n0 0 m\n1e9 0 L\nb\n"
                                  "%%BeginData: 99999\n%AI5_EndLayer--\n")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

namespace {

// The images a read wrote beside the input, so that runs do not fill the folder.
void RemoveImagesBeside(const std::filesystem::path& input) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(input.parent_path(), error))
        if (entry.path().extension() == ".bmp") std::filesystem::remove(entry.path(), error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats_fuzz::ReadThroughTheFactory(data, size, ".ai");
    static const auto path = fuzz_support::UniqueFile(".ai");
    fuzz_support::WriteFile(path, std::span<const std::uint8_t>(data, size));
    kestrix::AiImporter reader;
    reader.SetFileName(path.string());
    kestrix::GeoEntityList items;
    kestrix::ImportData info;
    reader.ReadInfo(&info);
    reader.ReadItems(0x66CC99, items);
    kestrix::FreeGeoEntityList(items);
    RemoveImagesBeside(path);
    return 0;
}
