// libFuzzer entry: the input is a whole NC program, read through the factory by reader A, or by
// reader B when built with NC_READER_B (its G-code path entity registered in the process).
#include "commands/base/library/LibrarySettings.h"
#include "tests/commands/formats/ReaderFuzzSupport.h"
#ifdef NC_READER_B
#include "commands/machining/UxDbGCode.h"
#include "platform/com/Runtime.h"
#endif

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    return {fuzz_support::BytesOf("%\n(program)\nN5 G21 G90\nN10 G0 X0 Y0 Z2 T3\nN20 G1 Z-1 F300\nN30 X30 ; along X\n"
                                  "N40 G3 X40 Y10 R10\nN50 G1 Y30\nN60 G2 X50 Y40 I10 J0\nN70 G3 X30 Y40 I-10 J0\n"
                                  "N80 G91 G1 X-30\nN90 G90 G2 X0 Y0 R-20\nN95 G2 X0 Y0 I5\nN100 G0 Z5\nN110 M30\n"),
            fuzz_support::BytesOf("N1G1X1.5Y-2F10\nN2G2X0.1Y0R5000\nN3G3X9.8Y1.7I-9.8J1.7F1\nN4T999G0X1\n")};
}

void SelectNcReader() {
    fuzz_support::UsePrivateDataFolder();
#ifdef NC_READER_B
    com::RegisterProcessClass(CLSID_UxDbGCode, "Kestrix.UxDbGCode.1", &com::CreateObject<kestrix::UxDbGCode>);
    kestrix::LibrarySettings().WriteProfileString("IMPORTFILE", "NCTYPE", "1");
#else
    kestrix::LibrarySettings().WriteProfileString("IMPORTFILE", "NCTYPE", "0");
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    SelectNcReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats_fuzz::ReadThroughTheFactory(data, size, ".nc");
    return 0;
}
