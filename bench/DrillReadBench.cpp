// The drill reader over a generated file of 200,000 hits and 2,000 slots (G85, sampled into rows of
// holes), through Import: the pre-pass and the reading together. A smoke run (ORVANE_BENCH_SMOKE)
// reads a hundredth of it.
//
// Yardstick: gerbv reading the same file and writing it again as Excellon (`gerbv -x drill`), a
// whole process (child CPU time, start-up included), when gerbv is installed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchDataFolder.h"
#include "bench/ChildProcess.h"
#include "commands/formats/drill/DrillImporter.h"

namespace {

using namespace kestrix;

bool DrillBenchSmoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

bench_support::BenchDataFolder& DrillBenchFolder() {
    static bench_support::BenchDataFolder folder("orvane-drill-bench");
    return folder;
}

std::string DrillBenchFile() {
    const int hits = DrillBenchSmoke() ? 2000 : 200000;
    const int slots = hits / 100;
    const auto path = DrillBenchFolder().Path() / ("holes-" + std::to_string(hits) + ".drl");
    if (std::filesystem::exists(path)) return path.string();
    std::ofstream out(path, std::ios::binary);
    out << "M48\nMETRIC\nT1C0.8\nT2C1.0\n%\nT1\n";
    char line[96];
    for (int n = 0; n < hits; ++n) {
        std::snprintf(line, sizeof line, "X%.3fY%.3f\n", (n * 37) % 4999 * 0.1, (n * 101) % 3989 * 0.1);
        out << line;
    }
    out << "T2\n";
    for (int n = 0; n < slots; ++n) {
        const double x = (n * 53) % 400 + 0.5, y = (n * 29) % 300 + 0.25;
        std::snprintf(line, sizeof line, "X%.3fY%.3fG85X%.3fY%.3f\n", x, y, x + 5.0, y + 2.0);
        out << line;
    }
    out << "M30\n";
    return path.string();
}

void Import(benchmark::State& state) {
    const std::string path = DrillBenchFile();
    for (auto _ : state) {
        DrillImporter reader;
        reader.LoadSettings();
        reader.SetFileName(path);
        ImportData summary;
        GeoEntityList items;
        if (!reader.Import(&summary, items)) state.SkipWithError("the file was not read");
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        state.counters["items"] = static_cast<double>(items.size());
        FreeGeoEntityList(items);
        state.ResumeTiming();
    }
}

void GerbvExport(benchmark::State& state) {
    if (DrillBenchSmoke() || std::system("command -v gerbv > /dev/null 2>&1") != 0) {
        state.SkipWithError("no comparison in a smoke run, or gerbv is not installed");
        return;
    }
    const std::string path = DrillBenchFile();
    const std::string exported = (DrillBenchFolder().Path() / "gerbv-out.drl").string();
    bench_support::TimeChildren(state, {"gerbv", "-x", "drill", "-o", exported, path}, true);
}

BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GerbvExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
