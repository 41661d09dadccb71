// The plot reader over a generated plot of 1,000,000 pairs in PD runs of 10,000 (100 polylines):
// ReadItems with every pen, and the options step (the unit dialog answered with 1016 by the modal
// script) scaling those items to millimetres. A smoke run (ORVANE_BENCH_SMOKE) reads 10,000 pairs.
// For comparison, hp2xx reads the file written to the data folder: hp2xx -q -t -m nc -f /dev/null.
#include <benchmark/benchmark.h>

#include <QComboBox>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/ApplicationMain.h"
#include "commands/formats/PltImporter.h"
#include "platform/ui/ModalRunner.h"

namespace {

using namespace kestrix;

constexpr int kRunPairs = 10000;

int Pairs() { return std::getenv("ORVANE_BENCH_SMOKE") ? kRunPairs : 1000000; }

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

void ReadItems(benchmark::State& state) {
    PltImporter reader;
    reader.SetFileName(PlotFile(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        GeoEntityList items;
        if (!reader.ReadItems(-1, items)) state.SkipWithError("the plot was not read");
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        FreeGeoEntityList(items);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ShowOptions(benchmark::State& state) {
    PltImporter reader;
    reader.SetFileName(PlotFile(static_cast<int>(state.range(0))));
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
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) { benchmark->Arg(Pairs()); }

BENCHMARK(ReadItems)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(ShowOptions)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    DataFolder();
    const int result = bench_support::RunInApplication(argc, argv);
    std::filesystem::remove_all(DataFolder());
    return result;
}
