// The export: 100,000 LINE items through the DXF writer alone (goal 0.5 s), also as the first
// export of a fresh process (a child per repetition, timed by the CPU seconds of its export alone),
// and the whole chain for drawings of 100,000 and 400,000 polylines (the drawing saved as a
// project, read back through the project reader and written) to DXF, HPGL and plate-cutting text
// (goal 3 s each at 100,000; 0.6 s for DXF; over_100k at most 4.4, as the median of five
// repetitions; the page faults per run after the first tell how much of a size's memory came
// fresh from the system). Beside them ezdxf writing the same lines (export_lines.py), the yardstick. A smoke
// run (ORVANE_BENCH_SMOKE) takes a hundredth of the drawings and skips the yardstick.
//
//     bench_export --export-once KIND COUNT TARGET [REPORT]
//
// is the child: KIND "lines" (the DXF writer alone), an extension of the whole chain (dxf, plt, a)
// or "uxp" (the project alone) for COUNT items written to TARGET, with the export's CPU seconds
// written to REPORT.
//
//     bench_export --export-runs KIND COUNT RUNS TARGET
//
// runs the whole chain of extension KIND RUNS times in one process on one drawing of COUNT
// polylines and prints each run's fresh pages (minor faults) and seconds, one line a run: what
// the counted rows of scripts/bench-counts.sh read.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "bench/ChildProcess.h"
#include "bench/KernelWatch.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/dxf/DxfTemplateWriter.h"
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
constexpr char kExportRuns[] = "--export-runs";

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

// 100,000 and 400,000 polylines (a hundredth in a smoke run), five repetitions of each.
std::array<int, 2> Sizes() {
    const int divisor = Smoke() ? 100 : 1;
    return {100000 / divisor, 400000 / divisor};
}

void ChainSizes(benchmark::internal::Benchmark* benchmark) {
    for (const int polylines : Sizes()) benchmark->Arg(polylines);
    benchmark->Repetitions(5);
}

// Per extension, the seconds a run of the smaller size took in each repetition of this process.
std::map<std::string, std::vector<double>>& SmallerRuns() {
    static std::map<std::string, std::vector<double>> runs;
    return runs;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// Each size's first export is run before the timing, once: the rows compare runs that find the
// memory of the export before them, as an operator's second export does, and `faults` counts the
// fresh pages of those. over_100k: the run's time over the median run of the smaller size.
void WholeChain(benchmark::State& state, const std::string& extension) {
    const int count = static_cast<int>(state.range(0));
    static std::set<std::pair<std::string, int>> warmed;
    IZvApplication* app = PolylineDrawingOf(count);
    const std::string target = FileIn("drawing." + extension);
    if (warmed.insert({extension, count}).second) {
        if (const std::string failure = ChainExport(app, extension, target); !failure.empty())
            return state.SkipWithError(failure.c_str());
    }
    bench_support::KernelWatch kernel;
    double seconds = 0.0;
    for (auto _ : state) {
        kernel.Start();
        const auto start = std::chrono::steady_clock::now();
        if (const std::string failure = ChainExport(app, extension, target); !failure.empty())
            return state.SkipWithError(failure.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kernel.Stop();
    }
    state.SetItemsProcessed(state.iterations() * count);
    kernel.Report(state);
    const double perRun = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    auto& smaller = SmallerRuns()[extension];
    if (count == Sizes().front()) {
        smaller.push_back(perRun);
    } else if (!smaller.empty()) {
        state.counters["over_100k"] = perRun / Median(smaller);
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

// The whole chain run after run on one drawing, as an operator exports again and again.
int ExportRuns(const std::string& extension, int count, int runs, const std::string& target) {
    com::ComPtr<IZvApplication> app = PolylineDrawing(count);
    for (int run = 1; run <= runs; ++run) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        const std::string failure = ChainExport(app.Get(), extension, target);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        getrusage(RUSAGE_SELF, &after);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            return 1;
        }
        std::printf("run %d faults %ld seconds %.3f\n", run, after.ru_minflt - before.ru_minflt, seconds);
        std::fflush(stdout);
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
    if (argc == 6 && std::string(argv[1]) == kExportRuns)
        return ExportRuns(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    Folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
