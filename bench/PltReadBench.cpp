// The plot reader over generated plots of 250,000 to 1,000,000 pairs (about 10 MB) in PD runs of
// 10,000: ReadItems with every pen, and the options step (the unit dialog answered with 1016 by
// the modal script) scaling those items to millimetres. A smoke run (ORVANE_BENCH_SMOKE) reads a
// hundredth.
//
// Whole processes, as a user meets them: this program started again only to read the plot
// (ReadProcess), beside hp2xx reading the same file (hp2xx -q -t -m nc -f /dev/null); both
// figures are the child's CPU time, start-up included.
//
// The core library's drawing-file reader (ReadPltFile) the same ways: CoreReadItems in this
// process, CoreReadProcess in a child of its own; and the drawing-file tool of libUx.so that
// makes the entities of what it read (ToolReadFile, ToolReadProcess). The Beside rows run such a
// child and hp2xx one after the other in each iteration on the 10 MB plot, so that the machine's
// load weighs on both alike; their ratio is the child's CPU time over hp2xx's.
#include <benchmark/benchmark.h>

#include <QComboBox>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ApplicationMain.h"
#include "bench/ChildProcess.h"
#include "commands/formats/hpgl/PltImporter.h"
#include "core/Ux.h"
#include "core/model/tools/HpglReader.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/ui/ModalRunner.h"

namespace {

using namespace kestrix;

constexpr int kRunPairs = 10000;
constexpr char kReadOnce[] = "--read-plot-once";
constexpr char kCoreReadOnce[] = "--core-read-plot-once";
constexpr char kToolReadOnce[] = "--tool-read-plot-once";
constexpr int kTenMegabytePairs = 1000000;

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

std::filesystem::path DataFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-plt-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return std::filesystem::path();
        setenv("ORVANE_DATA_DIR", pattern.c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A zig-zag inside 400 x 400 mm at 1016 units per inch, one PD command a run.
std::string PlotFile(int pairs) {
    const auto path = DataFolder() / ("plot-" + std::to_string(pairs) + ".plt");
    if (std::filesystem::exists(path)) return path.string();
    std::ofstream out(path, std::ios::binary);
    out << "IN;SP1;";
    char pair[48];
    for (int n = 0; n < pairs; ++n) {
        const int x = (n * 37) % 16000, y = (n * 101 + (n / kRunPairs) * 7) % 16000;
        if (n % kRunPairs == 0) out << (n ? ";PU;" : "") << "PU" << x << ',' << y << ";PD";
        std::snprintf(pair, sizeof pair, n % kRunPairs ? ",%d,%d" : "%d,%d", x, y);
        out << pair;
    }
    out << ";PU;";
    return path.string();
}

void ReportFile(benchmark::State& state, const std::string& path) {
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}

void ReadItems(benchmark::State& state) {
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    PltImporter reader;
    reader.SetFileName(path);
    for (auto _ : state) {
        GeoEntityList items;
        if (!reader.ReadItems(-1, items)) state.SkipWithError("the plot was not read");
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        FreeGeoEntityList(items);
        state.ResumeTiming();
    }
    ReportFile(state, path);
}

void ShowOptions(benchmark::State& state) {
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    PltImporter reader;
    reader.SetFileName(path);
    ui::ModalScript::Instance().Start();
    for (auto _ : state) {
        state.PauseTiming();
        GeoEntityList items;
        reader.ReadItems(-1, items);
        reader.plotterUnit = 1.0;
        ui::ModalScript::Instance().Answer(IDOK, [](QDialog& dialog) {
            static_cast<QComboBox*>(static_cast<PltOptionsDlg&>(dialog).GetDlgItem(PltOptionsDlg::kUnitList))
                ->setEditText("1016");
        });
        double bounds[4] = {0, 16000, 0, 16000};
        state.ResumeTiming();
        reader.ShowOptions(items, &bounds[0], &bounds[1], &bounds[2], &bounds[3]);
        state.PauseTiming();
        FreeGeoEntityList(items);
        state.ResumeTiming();
    }
    ui::ModalScript::Instance().Stop();
    ReportFile(state, path);
}

void ReadProcess(benchmark::State& state) {
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    bench_support::TimeChildren(state, {bench_support::OwnProgram(), kReadOnce, path});
    ReportFile(state, path);
}

std::vector<std::string> Hp2xxArguments(const std::string& path) {
    return {"/usr/bin/hp2xx", "-q", "-t", "-m", "nc", "-f", "/dev/null", path};
}

void Hp2xxProcess(benchmark::State& state) {
    if (Smoke()) return state.SkipWithError("yardstick skipped in a smoke run");
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    bench_support::TimeChildren(state, Hp2xxArguments(path));
    ReportFile(state, path);
}

void CoreReadItems(benchmark::State& state) {
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        ux::DrawingRead read = ux::ReadPltFile(path);
        if (!read.Succeeded()) return state.SkipWithError(read.failure->c_str());
        items = read.items.size();
        benchmark::DoNotOptimize(read.items.data());
        state.PauseTiming();
        read = ux::DrawingRead();
        state.ResumeTiming();
    }
    ReportFile(state, path);
    state.counters["outlines"] = static_cast<double>(items);
}

void CoreReadProcess(benchmark::State& state) {
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    bench_support::TimeChildren(state, {bench_support::OwnProgram(), kCoreReadOnce, path});
    ReportFile(state, path);
}

// The drawing-file tool's set of new entities for the plot; null when it gave none.
com::ComPtr<ISet> ToolRead(IDataTool* tool, const std::string& path) {
    com::ComPtr<ISet> set;
    if (FAILED(tool->ReadFile(com::Bstr::FromUtf8(path).Get(), set.Put()))) return nullptr;
    return set;
}

void ToolReadFile(benchmark::State& state) {
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    const auto tool = com::CreateInstance<IDataTool>(CLSID_DataTool);
    if (!tool) return state.SkipWithError("the drawing-file tool cannot be made");
    for (auto _ : state) {
        com::ComPtr<ISet> set = ToolRead(tool.Get(), path);
        if (!set) return state.SkipWithError("the plot was not read");
        state.PauseTiming();
        set = nullptr;
        state.ResumeTiming();
    }
    ReportFile(state, path);
}

void ToolReadProcess(benchmark::State& state) {
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    bench_support::TimeChildren(state, {bench_support::OwnProgram(), kToolReadOnce, path});
    ReportFile(state, path);
}

// Each iteration the child that reads the plot with `option`, then hp2xx on the same file.
void BesideHp2xx(benchmark::State& state, const char* option) {
    if (Smoke()) return state.SkipWithError("yardstick skipped in a smoke run");
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    double ours = 0.0, hp2xx = 0.0;
    for (auto _ : state) {
        const double oursSeconds = bench_support::ChildSeconds({bench_support::OwnProgram(), option, path});
        const double hp2xxSeconds = bench_support::ChildSeconds(Hp2xxArguments(path));
        if (oursSeconds < 0.0 || hp2xxSeconds < 0.0) return state.SkipWithError("a reader could not run");
        state.SetIterationTime(oursSeconds);
        ours += oursSeconds;
        hp2xx += hp2xxSeconds;
    }
    ReportFile(state, path);
    state.counters["hp2xx_ms"] = 1000.0 * hp2xx / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / hp2xx;
}

void CoreBesideHp2xx(benchmark::State& state) { BesideHp2xx(state, kCoreReadOnce); }
void ToolBesideHp2xx(benchmark::State& state) { BesideHp2xx(state, kToolReadOnce); }

// The child's work in ReadProcess: read the plot as the import does, and nothing else.
int ReadPlotOnce(const char* path) {
    PltImporter reader;
    reader.SetFileName(path);
    GeoEntityList items;
    const int read = reader.ReadItems(-1, items);
    FreeGeoEntityList(items);
    return read ? 0 : 1;
}

// The child's work in CoreReadProcess: the core reader's read of the plot, and nothing else.
int CoreReadPlotOnce(const char* path) { return ux::ReadPltFile(path).Succeeded() ? 0 : 1; }

// The child's work in ToolReadProcess: the drawing-file tool's read of the plot into entities.
int ToolReadPlotOnce(const char* path) {
    const auto tool = com::CreateInstance<IDataTool>(CLSID_DataTool);
    return tool && ToolRead(tool.Get(), path) ? 0 : 1;
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = Smoke() ? 100 : 1;
    for (const int pairs : {250000, 500000, 1000000}) benchmark->Arg(pairs / divisor);
}

BENCHMARK(ReadItems)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ShowOptions)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ReadProcess)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);
// No fitted complexity for the yardstick: a smoke run skips every size, and the library cannot fit none.
BENCHMARK(Hp2xxProcess)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(CoreReadItems)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(CoreReadProcess)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);
BENCHMARK(CoreBesideHp2xx)->Arg(kTenMegabytePairs)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ToolReadFile)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ToolReadProcess)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);
BENCHMARK(ToolBesideHp2xx)->Arg(kTenMegabytePairs)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kReadOnce) return ReadPlotOnce(argv[2]);
    if (argc == 3 && std::string(argv[1]) == kCoreReadOnce) return CoreReadPlotOnce(argv[2]);
    if (argc == 3 && std::string(argv[1]) == kToolReadOnce) return ToolReadPlotOnce(argv[2]);
    DataFolder();
    const int result = bench_support::RunInApplication(argc, argv);
    std::filesystem::remove_all(DataFolder());
    return result;
}
