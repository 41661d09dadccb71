// formats-dump <file>: reads the file through the format factory, headless, and prints one line per
// item (kind, colour, bounds, vertices to 1e-6), then the summary. Message boxes are answered at
// once and printed as "message: <text>". Exits 1 when no handler takes the file or the read fails.
#include <cstdio>
#include <string>

#include "commands/formats/FileFormatFactory.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"

namespace {

using namespace kestrix;

// To 1e-6, without trailing zeros: 10, 0.0015, -2.5.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string number = text;
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    return number == "-0" ? "0" : number;
}

std::string Vertices(GeoEntity& item) {
    CurveList curves;
    item.ToPolylines(DiscretizeOptions{}, curves);
    std::string text;
    for (const auto& curve : curves) {
        if (curve->type() != ge::EntityId::kPolyline2d) continue;
        for (const auto& p : static_cast<const ge::Polyline2d&>(*curve).points())
            text += " " + Number(p.x) + "," + Number(p.y);
    }
    return text;
}

void PrintMessages() {
    for (const auto& asked : ui::ModalScript::Instance().Asked())
        std::printf("message: %s\n", asked.text.toStdString().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: formats-dump <file>\n");
        return 2;
    }
    ui::ModalScript::Instance().Start();
    FileFormatFactory factory;
    ImportData summary;
    GeoEntityList items;
    const bool created = factory.CreateHandler(argv[1]);
    const int read = created ? factory.Import(&summary, &items) : 0;
    PrintMessages();
    if (!created) {
        std::printf("refused: no handler takes the file\n");
        factory.Release();
        return 1;
    }
    for (const auto& item : items) {
        std::printf("item kind %d colour %d bounds %s %s %s %s vertices%s\n", item->itemKind, item->colourKey,
                    Number(item->xMin).c_str(), Number(item->xMax).c_str(), Number(item->yMin).c_str(),
                    Number(item->yMax).c_str(), Vertices(*item).c_str());
    }
    std::string colours;
    for (int32_t colour : summary.colours) colours += " " + std::to_string(colour);
    std::printf("summary items %d colours%s bounds %s %s %s %s length %d\n", summary.itemCount, colours.c_str(),
                Number(summary.xmin).c_str(), Number(summary.xmax).c_str(), Number(summary.ymin).c_str(),
                Number(summary.ymax).c_str(), summary.fileLength);
    FreeGeoEntityList(items);
    factory.Release();
    if (!read) {
        std::printf("refused: the file could not be read\n");
        return 1;
    }
    return 0;
}
