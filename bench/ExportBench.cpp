// The export: 100,000 LINE items through the DXF writer alone (goal 0.5 s), and the whole chain
// for a drawing of 100,000 polylines (the drawing saved as a project, read back through the project
// reader and written) to DXF, HPGL and plate-cutting text (goal 3 s each). Beside them ezdxf
// writing the same lines (export_lines.py), the yardstick. A smoke run (ORVANE_BENCH_SMOKE) takes
// a hundredth of the drawing and skips the yardstick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/BenchDataFolder.h"
#include "commands/formats/DxfTemplateWriter.h"
#include "commands/formats/FileFormatFactory.h"
#include "core/Ux.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/win/AtomicFile.h"

namespace {

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }
int Count() { return Smoke() ? 1000 : 100000; }

bench_support::BenchDataFolder& Folder() {
    static bench_support::BenchDataFolder folder("orvane-export-bench");
    return folder;
}

std::string FileIn(const std::string& name) { return (Folder().Path() / name).string(); }

// The same random segments for every run, in a 1000 mm square.
std::vector<std::pair<ge::Point2d, ge::Point2d>> Segments(int count) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    std::vector<std::pair<ge::Point2d, ge::Point2d>> segments;
    for (int i = 0; i < count; ++i) {
        const ge::Point2d from(coordinate(random), coordinate(random));
        segments.emplace_back(from, ge::Point2d(coordinate(random), coordinate(random)));
    }
    return segments;
}

void DxfWriterAlone(benchmark::State& state) {
    kestrix::GeoEntityList items;
    for (const auto& [from, to] : Segments(Count())) {
        auto item = std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::LineSeg2d>(from, to));
        item->colourKey = 0x0000FF;
        items.push_back(std::move(item));
    }
    const std::string file = FileIn("lines.dxf");
    for (auto _ : state) {
        std::string text, error;
        if (!kestrix::WriteDxfText(items, text, error)) return state.SkipWithError(error.c_str());
        if (!win::ReplaceFileAtomically(file, text)) return state.SkipWithError("the file was not written");
    }
    kestrix::FreeGeoEntityList(items);
}

// A drawing of polylines of four vertices on one feature layer.
com::ComPtr<IZvApplication> PolylineDrawing() {
    auto app = com::CreateInstance<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<IUxMap> map;
    app->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    com::ComPtr<ILayerObjectTable> layers;
    map->get_ShapeTable(shapes.Put());
    map->get_LayerTable(layers.Put());
    auto layer = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
    layer->put_LayerCode(10);
    layer->put_LayerType(UxFeatureLayer);
    layers->Add(layer.Get());
    for (const auto& [from, to] : Segments(Count())) {
        auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        for (const auto& p : {from, to, ge::Point2d(to.x, from.y), from}) polyline->Add(p.x, p.y);
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(polyline.As<IUxGeEntity2d>().Get());
        entity->put_Layer(layer.Get());
        LONG id = -1;
        shapes->Add(entity.Get(), &id);
    }
    return app;
}

// What the export command does after its dialog, for the extension.
void WholeChain(benchmark::State& state, const std::string& extension) {
    static const auto app = PolylineDrawing();
    const std::string project = FileIn("exportData.uxp"), target = FileIn("drawing." + extension);
    for (auto _ : state) {
        VARIANT_BOOL written = VARIANT_FALSE;
        app->WriteFile(com::Bstr::FromUtf8(project).Get(), com::Bstr(u"UX").Get(), 1000, &written);
        kestrix::FileFormatFactory factory;
        factory.CreateHandler(project);
        const int result = extension == "dxf"   ? factory.ExportDxf(target)
                           : extension == "plt" ? factory.ExportHpgl(target)
                                                : factory.ExportPlateText(target);
        if (written == VARIANT_FALSE || result == 0) return state.SkipWithError(factory.exportError.c_str());
    }
}

// ezdxf's add_line and saveas for the same number of lines, in CPU seconds.
void EzdxfWritesTheLines(benchmark::State& state) {
    if (Smoke()) return state.SkipWithError("yardstick skipped in a smoke run");
    for (auto _ : state) {
        const std::string command =
            "/usr/bin/python3 '" EXPORT_LINES_SCRIPT "' " + std::to_string(Count()) + " '" + FileIn("ezdxf.dxf") + "'";
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = -1;
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
        if (pipe) pclose(pipe);
        if (seconds < 0) return state.SkipWithError("ezdxf did not write the drawing");
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(DxfWriterAlone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChain, dxf, std::string("dxf"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChain, hpgl, std::string("plt"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChain, plate, std::string("a"))->Unit(benchmark::kMillisecond);
BENCHMARK(EzdxfWritesTheLines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    Folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
