// The two NC readers over a generated program of 1,000,000 numbered blocks, through Import: in
// every ten blocks one rapid, seven straight feeds (the feed changing from one ten to the next) and
// two arcs, one by R and one by I and J. Reader A makes plain curves, reader B G-code path
// entities; both report their item count and the process's peak memory. A smoke run
// (ORVANE_BENCH_SMOKE) reads a hundredth of it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchDataFolder.h"
#include "bench/PeakMemory.h"
#include "commands/formats/nc/NcImporterA.h"
#include "commands/formats/nc/NcImporterB.h"
#include "commands/machining/UxDbGCode.h"
#include "platform/com/Runtime.h"

namespace {

using namespace kestrix;

bool NcBenchSmoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

bench_support::BenchDataFolder& NcBenchFolder() {
    static bench_support::BenchDataFolder folder("orvane-nc-bench");
    return folder;
}

std::string NcBenchFile() {
    const int blocks = NcBenchSmoke() ? 10000 : 1000000;
    const auto path = NcBenchFolder().Path() / ("program-" + std::to_string(blocks) + ".nc");
    if (std::filesystem::exists(path)) return path.string();
    std::ofstream out(path, std::ios::binary);
    out << "%\n(generated)\nN0 G21 G90\n";
    char line[96];
    for (int n = 1; n <= blocks; ++n) {
        const int group = n / 10, step = n % 10;
        const double x = (group % 500) * 20.0, y = (group / 500 % 500) * 20.0;
        switch (step) {
        case 0:
            std::snprintf(line, sizeof line, "N%d G0 X%.3f Y%.3f Z1\n", n, x, y);
            break;
        case 1:
            std::snprintf(line, sizeof line, "N%d G1 X%.3f Z-1 F%d\n", n, x + 1, 100 + group % 2 * 50);
            break;
        case 8:
            std::snprintf(line, sizeof line, "N%d G2 X%.3f Y%.3f R3\n", n, x + 9, y + 1);
            break;
        case 9:
            std::snprintf(line, sizeof line, "N%d G3 X%.3f Y%.3f I1 J0\n", n, x + 11, y + 1);
            break;
        default:
            std::snprintf(line, sizeof line, "N%d G1 X%.3f Y%.3f\n", n, x + step, y + step % 2);
            break;
        }
        out << line;
    }
    out << "N" << blocks + 1 << " M30\n";
    return path.string();
}

template <class Reader>
void ImportNcProgram(benchmark::State& state) {
    const std::string path = NcBenchFile();
    for (auto _ : state) {
        Reader reader;
        reader.LoadSettings();
        reader.SetFileName(path);
        ImportData summary;
        GeoEntityList items;
        if (!reader.Import(&summary, items)) state.SkipWithError("the file was not read");
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        state.counters["items"] = static_cast<double>(items.size());
        state.counters["peak_MB"] = bench_support::PeakMemoryKb() / 1024.0;
        FreeGeoEntityList(items);
        state.ResumeTiming();
    }
}

void ReaderA(benchmark::State& state) { ImportNcProgram<NcImporterA>(state); }

void ReaderB(benchmark::State& state) {
    com::RegisterProcessClass(CLSID_UxDbGCode, "Kestrix.UxDbGCode.1", &com::CreateObject<UxDbGCode>);
    ImportNcProgram<NcImporterB>(state);
    com::RevokeClass(CLSID_UxDbGCode);
}

BENCHMARK(ReaderA)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReaderB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
