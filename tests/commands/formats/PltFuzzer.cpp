// libFuzzer entry: the input is a whole plot file; what it gives is also scaled by the options step
// (closed at once) and scanned by ReadInfo.
#include <QApplication>

#include "commands/formats/hpgl/PltImporter.h"
#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    return {fuzz_support::BytesOf("IN;SP1;PU0,0;PD4000,0,4000,4000;PU;SP2;PA10 20;PD;PA30,40\n,50,60;PU"),
            fuzz_support::BytesOf("PU0,0;PD800,0;AA800,400,90;AA800,400,-720;PA0,800;PU;"),
            fuzz_support::BytesOf("SP0,3;PD1e9,-1e9\r\nPU;AA0,0,0;PD1e10;"),
            // Run together, one a line, relative, signs as separators and text parameters.
            fuzz_support::BytesOf("IN\nSP1PUPA0,0PD100,0\n100,100PR;PD-50-50,10+20PA0,0PU\n"),
            fuzz_support::BytesOf("PU0,0;LBPAPER\x03PD10,0;PE<=PDPU;DT*;lbPD AND PU*PU5,5;PD5,6;BP\"PDPU\";PU")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    // The options dialog is a widget, built (never shown) under the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QApplication application(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats_fuzz::ReadThroughTheFactory(data, size, ".plt");
    static const auto path = fuzz_support::UniqueFile(".plt");
    fuzz_support::WriteFile(path, std::span<const std::uint8_t>(data, size));
    kestrix::PltImporter reader;
    reader.SetFileName(path.string());
    kestrix::GeoEntityList items;
    kestrix::ImportData info;
    reader.ReadInfo(&info);
    if (reader.ReadItems(-1, items)) {
        double bounds[4] = {info.xmin, info.xmax, info.ymin, info.ymax};
        reader.ShowOptions(items, &bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    }
    kestrix::FreeGeoEntityList(items);
    return 0;
}
