// The export: 100,000 LINE items through the DXF writer alone (goal 0.5 s), also as the first
// export of a fresh process (a child per repetition, timed by the CPU seconds of its export alone),
// and the whole chain for drawings of 100,000 and 400,000 polylines (the drawing saved as a
// project, read back through the project reader and written) to DXF, HPGL and plate-cutting text
// (goal 3 s each at 100,000; items per second equal at both sizes when the time grows with the
// size alone; the page faults per run tell how much of a size's memory came fresh from the
// system). Beside them ezdxf writing the same lines (export_lines.py), the yardstick. A smoke
// run (ORVANE_BENCH_SMOKE) takes a hundredth of the drawings and skips the yardstick.
//
//     bench_export --export-once KIND COUNT TARGET [REPORT]
//
// is the child: KIND "lines" (the DXF writer alone), an extension of the whole chain (dxf, plt, a)
// or "uxp" (the project alone) for COUNT items written to TARGET, with the export's CPU seconds
// written to REPORT.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "bench/BenchDataFolder.h"
#include "bench/ChildProcess.h"
#include "bench/KernelWatch.h"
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

constexpr char kExportOnce[] = "--export-once";

kestrix::GeoEntityList LineItems(int count) {
    kestrix::GeoEntityList items;
    for (const auto& [from, to] : Segments(count)) {
        auto item = std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::LineSeg2d>(from, to));
        item->colourKey = 0x0000FF;
        items.push_back(std::move(item));
    }
    return items;
}

// The lines written by the DXF writer alone; an empty answer when written, else the reason.
std::string WriteLines(const kestrix::GeoEntityList& items, const std::string& file) {
    std::string text, error;
    if (!kestrix::WriteDxfText(items, text, error)) return error.empty() ? "the DXF writer failed" : error;
    if (!win::ReplaceFileAtomically(file, text)) return "the file was not written";
    return {};
}

void DxfWriterAlone(benchmark::State& state) {
    kestrix::GeoEntityList items = LineItems(Count());
    const std::string file = FileIn("lines.dxf");
    for (auto _ : state) {
        if (const std::string failure = WriteLines(items, file); !failure.empty())
            return state.SkipWithError(failure.c_str());
    }
    kestrix::FreeGeoEntityList(items);
}

// The first export of a process: what the writer pays once (its templates, its tables, the
// memory it takes fresh from the system) on top of the warm rows' time. The child's preparation
// (start-up, the items) is not counted; `process_s` says what the whole child took.
void FirstDxfExportOfAProcess(benchmark::State& state) {
    const std::string report = FileIn("first-export.txt");
    double processSeconds = 0;
    for (auto _ : state) {
        std::remove(report.c_str());
        processSeconds = bench_support::ChildSeconds(
            {bench_support::OwnProgram(), kExportOnce, "lines", std::to_string(Count()), FileIn("first.dxf"), report});
        double seconds = -1;
        std::ifstream(report) >> seconds;
        if (processSeconds < 0 || seconds < 0) return state.SkipWithError("the child did not export");
        state.SetIterationTime(seconds);
    }
    state.counters["process_s"] = processSeconds;
}

// A drawing of polylines of four vertices on one feature layer.
com::ComPtr<IZvApplication> PolylineDrawing(int count) {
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
    for (const auto& [from, to] : Segments(count)) {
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

// The drawing of the size asked for last: one at a time, so that the larger one's memory is not
// held beside the other's.
IZvApplication* PolylineDrawingOf(int count) {
    static int made = -1;
    static com::ComPtr<IZvApplication> app;
    if (made != count) {
        if (app) {
            VARIANT_BOOL done = VARIANT_FALSE;
            app->ExitInstance(&done);
        }
        app = nullptr;
        app = PolylineDrawing(count);
        made = count;
    }
    return app.Get();
}

// What the export command does after its dialog, for the extension: an empty answer when
// written, else the reason.
std::string ChainExport(IZvApplication* app, const std::string& extension, const std::string& target) {
    const std::string project = FileIn("exportData.uxp");
    VARIANT_BOOL written = VARIANT_FALSE;
    app->WriteFile(com::Bstr::FromUtf8(project).Get(), com::Bstr(u"UX").Get(), 1000, &written);
    if (written == VARIANT_FALSE) return "the project was not written";
    kestrix::FileFormatFactory factory;
    factory.CreateHandler(project);
    const int result = extension == "dxf"   ? factory.ExportDxf(target)
                       : extension == "plt" ? factory.ExportHpgl(target)
                                            : factory.ExportPlateText(target);
    if (result == 0) return factory.exportError.empty() ? "nothing was exported" : factory.exportError;
    return {};
}

void WholeChain(benchmark::State& state, const std::string& extension) {
    const int count = static_cast<int>(state.range(0));
    IZvApplication* app = PolylineDrawingOf(count);
    const std::string target = FileIn("drawing." + extension);
    bench_support::KernelWatch kernel;
    for (auto _ : state) {
        kernel.Start();
        if (const std::string failure = ChainExport(app, extension, target); !failure.empty())
            return state.SkipWithError(failure.c_str());
        kernel.Stop();
    }
    state.SetItemsProcessed(state.iterations() * count);
    kernel.Report(state);
}

// 100,000 and 400,000 polylines (a hundredth in a smoke run).
void ChainSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = Smoke() ? 100 : 1;
    for (const int polylines : {100000, 400000}) benchmark->Arg(polylines / divisor);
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

// The child of FirstDxfExportOfAProcess, and a way to keep a size's output for comparing bytes.
int ExportOnce(const std::string& kind, int count, const std::string& target, const char* report) {
    kestrix::GeoEntityList items;
    com::ComPtr<IZvApplication> app;
    if (kind == "lines")
        items = LineItems(count);
    else
        app = PolylineDrawing(count);
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    std::string failure;
    if (kind == "lines") {
        failure = WriteLines(items, target);
    } else if (kind == "uxp") {
        VARIANT_BOOL written = VARIANT_FALSE;
        app->WriteFile(com::Bstr::FromUtf8(target).Get(), com::Bstr(u"UX").Get(), 1000, &written);
        if (written == VARIANT_FALSE) failure = "the project was not written";
    } else {
        failure = ChainExport(app.Get(), kind, target);
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    kestrix::FreeGeoEntityList(items);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    if (report) {
        std::ofstream(report) << static_cast<double>(end.tv_sec - start.tv_sec) +
                                     static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
    }
    return 0;
}

}  // namespace

BENCHMARK(DxfWriterAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstDxfExportOfAProcess)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChain, dxf, std::string("dxf"))->Apply(ChainSizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChain, hpgl, std::string("plt"))->Apply(ChainSizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeChain, plate, std::string("a"))->Apply(ChainSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(EzdxfWritesTheLines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == kExportOnce)
        return ExportOnce(argv[2], std::atoi(argv[3]), argv[4], argc == 6 ? argv[5] : nullptr);
    Folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
