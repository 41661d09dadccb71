// formats-dump [--curves] <file>: reads the file through the format factory, headless, and prints one
// line per item (kind, colour, bounds, vertices to 1e-6), then the summary. Message boxes are
// answered at once and printed as "message: <text>". Exits 1 when no handler takes the file or the
// read fails. With --curves, each curve item is followed by the definition of its curve, one line
// per member (full precision), so that arcs, ellipses and splines can be compared as such. With
// --text-calls, TEXT is drawn by a stub that prints the size, alignment and placement it is given
// ("text size|align|at ..."); without it, TEXT needs the object-extension library. With --program,
// the file is read under the main program's rules (MTEXT laid out as outlines). The problems a
// read notes for the host's report are printed as "problem <kind>: <name>". With --vertices, each
// vertex-list item is followed by its vertices as stored, one "  vertex x y kind" line each.
#include <cstdio>
#include <string>

#include "commands/formats/FileFormatFactory.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "tests/commands/formats/MarkTextStub.h"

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

// "line x1 y1 x2 y2", "arc cx cy r sx sy ex ey sweep" (sweep counter-clockwise positive),
// "ellipse cx cy ax ay bx by a b start end", "nurbs degree; knots; x y w ...", or "curve <type>".
void PrintCurve(const ge::Curve2d& curve) {
    switch (curve.type()) {
    case ge::EntityId::kCompositeCrv2d:
        for (const auto& member : static_cast<const ge::CompositeCurve2d&>(curve).curves()) PrintCurve(*member);
        return;
    case ge::EntityId::kLineSeg2d: {
        const auto& line = static_cast<const ge::LineSeg2d&>(curve);
        std::printf("  line %.17g %.17g %.17g %.17g\n", line.startPoint().x, line.startPoint().y, line.endPoint().x,
                    line.endPoint().y);
        return;
    }
    case ge::EntityId::kCircArc2d: {
        const auto& arc = static_cast<const ge::CircArc2d&>(curve);
        const double sweep = (arc.endAng() - arc.startAng()) * (arc.isClockWise() ? -1.0 : 1.0);
        std::printf("  arc %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", arc.center().x, arc.center().y,
                    arc.radius(), arc.startPoint().x, arc.startPoint().y, arc.endPoint().x, arc.endPoint().y, sweep);
        return;
    }
    case ge::EntityId::kEllipArc2d: {
        const auto& arc = static_cast<const ge::EllipArc2d&>(curve);
        std::printf("  ellipse %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", arc.center().x,
                    arc.center().y, arc.majorAxis().x, arc.majorAxis().y, arc.minorAxis().x, arc.minorAxis().y,
                    arc.majorRadius(), arc.minorRadius(), arc.startAng(), arc.endAng());
        return;
    }
    case ge::EntityId::kNurbCurve2d: {
        const auto& nurbs = static_cast<const ge::NurbCurve2d&>(curve);
        std::printf("  nurbs %d;", nurbs.degree());
        for (double knot : nurbs.knots().values()) std::printf(" %.17g", knot);
        std::printf(";");
        for (int i = 0; i < nurbs.numControlPoints(); ++i) {
            const ge::Point2d p = nurbs.controlPointAt(i);
            std::printf(" %.17g %.17g %.17g", p.x, p.y, nurbs.isRational() ? nurbs.weightAt(i) : 1.0);
        }
        std::printf("\n");
        return;
    }
    default:
        std::printf("  curve %d\n", static_cast<int>(curve.type()));
    }
}

void PrintMessages() {
    for (const auto& asked : ui::ModalScript::Instance().Asked())
        std::printf("message: %s\n", asked.text.toStdString().c_str());
}

void PrintProblems(const ImportProblems& problems) {
    const std::pair<const char*, const ImportProblems::Kind*> kinds[] = {{"text", &problems.textsWithoutOutline},
                                                                         {"image", &problems.missingImageFiles},
                                                                         {"font", &problems.missingFonts}};
    for (const auto& [kind, found] : kinds)
        for (const std::string& name : found->names) std::printf("problem %s: %s\n", kind, name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc == 3 ? argv[1] : "";
    const bool curves = option == "--curves";
    const bool textCalls = option == "--text-calls";
    const bool program = option == "--program";
    const bool vertices = option == "--vertices";
    if (argc != 2 && !curves && !textCalls && !program && !vertices) {
        std::fprintf(stderr, "usage: formats-dump [--curves|--text-calls|--program|--vertices] <file>\n");
        return 2;
    }
    if (textCalls) formats_test::MarkTextStub::Register(true);
    const char* path = argv[argc - 1];
    ui::ModalScript::Instance().Start();
    FileFormatFactory factory;
    if (program) factory.rules = ReaderRules::Program;
    factory.problemReport = &PrintProblems;
    ImportData summary;
    GeoEntityList items;
    const bool created = factory.CreateHandler(path);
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
        if (curves && item->itemKind == kGeoCurveItem) {
            const auto& curve = static_cast<const GeoCurveEntity&>(*item).geoCurve;
            if (curve) PrintCurve(*curve);
        }
        if (vertices && item->itemKind == kGeoVertexListItem)
            for (const Vertex& v : static_cast<const GeoVertexListEntity&>(*item).vertices)
                std::printf("  vertex %.17g %.17g %d\n", v.x, v.y, v.kind);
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
