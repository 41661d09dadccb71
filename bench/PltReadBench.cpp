// The plot reader over generated plots of 250,000 to 1,000,000 pairs (about 10 MB) in PD runs of
// 10,000: ReadItems with every pen, and the options step (the unit dialog answered with 1016 by
// the modal script) scaling those items to millimetres. A smoke run (ORVANE_BENCH_SMOKE) reads a
// hundredth.
//
// Whole processes, as a user meets them: this program started again only to read the plot
// (ReadProcess), beside hp2xx reading the same file (hp2xx -q -t -m nc -f /dev/null); both
// figures are the child's CPU time, start-up included.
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
#include "commands/formats/PltImporter.h"
#include "platform/ui/ModalRunner.h"

namespace {

using namespace kestrix;

constexpr int kRunPairs = 10000;
constexpr char kReadOnce[] = "--read-plot-once";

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

void Hp2xxProcess(benchmark::State& state) {
    if (Smoke()) return state.SkipWithError("yardstick skipped in a smoke run");
    const std::string path = PlotFile(static_cast<int>(state.range(0)));
    bench_support::TimeChildren(state, {"/usr/bin/hp2xx", "-q", "-t", "-m", "nc", "-f", "/dev/null", path});
    ReportFile(state, path);
}

// The child's work in ReadProcess: read the plot as the import does, and nothing else.
int ReadPlotOnce(const char* path) {
    PltImporter reader;
    reader.SetFileName(path);
    GeoEntityList items;
    const int read = reader.ReadItems(-1, items);
    FreeGeoEntityList(items);
    return read ? 0 : 1;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kReadOnce) return ReadPlotOnce(argv[2]);
    DataFolder();
    const int result = bench_support::RunInApplication(argc, argv);
    std::filesystem::remove_all(DataFolder());
    return result;
}
