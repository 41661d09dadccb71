// A hit-point layer of 10,000 closed outlines of 200 points each (polygons of perimeter 100 mm
// on a 40 mm grid) with gap 1.0: about 1,000,000 shots of four records each, through the shot
// spacing, the ordering and the layer's records (Generate), and the same followed by writing the
// output data file (GenerateAndWrite). Goal: GenerateAndWrite under 1 s. The written file's size
// is the counter fileBytes (about 254 MB: 256 bytes a shot). A smoke run (ORVANE_BENCH_SMOKE)
// uses 100 outlines.
//
// The shots' records are kept in the block's compact tail (52 bytes a shot, about 52 MB), not as
// record objects (about 370 bytes a shot with their polylines); with the ordering index of the
// 2,000,000 outline points, all handed back to the system when freed, every run still starts on
// fresh pages: on a machine where page faults are dear they are much of the time.
//
// Yardstick: punching that layer at a 1.5 s dwell per shot takes about 17 days.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/technics/processes/LaserHitPointTechnics.h"
#include "bench/BenchDataFolder.h"
#include "bench/PlanningBench.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/IniFile.h"

namespace {

using namespace technics;

constexpr int kPointsPerOutline = 200;
constexpr double kPerimeter = 100.0;

int Outlines() { return std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 10000; }

const bench_support::BenchDataFolder& DataFolder() {
    static const bench_support::BenchDataFolder folder("orvane-hitpoint-bench");
    return folder;
}

// Regular polygons of 200 points (the first repeated) and perimeter 100, every 40 mm.
kestrix::GeoEntityList Layer(int outlines) {
    kestrix::GeoEntityList items;
    const int side = static_cast<int>(std::ceil(std::sqrt(outlines)));
    const int corners = kPointsPerOutline - 1;
    const double r = kPerimeter / (2.0 * corners * std::sin(M_PI / corners));
    for (int c = 0; c < outlines; ++c) {
        const double cx = 40.0 * (c % side), cy = 40.0 * (c / side);
        std::vector<ge::Point2d> points;
        for (int i = 0; i < kPointsPerOutline; ++i) {
            const double a = 2.0 * M_PI * (i % corners) / corners;
            points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        items.push_back(std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points))));
    }
    return items;
}

void Run(benchmark::State& state, bool write) {
    DataFolder();
    ui::ModalScript::Instance().Start();
    bench_support::BenchCoordSystem system;
    SetMachineCoordSystems(&system);
    LaserHitPointTechnics technics;
    technics.Init(0);
    technics.BindLayer((DataFolder().Path() / "WORK.ini").string(), 10);
    // Configuration type 0 takes the gap from the layer.
    shell::WriteIniString(DataFolder().Path() / "WORK.ini", LayerSectionOf(10), "LaserHitPointGapLength", "1.0");
    kestrix::GeoEntityList items = Layer(Outlines());
    const std::filesystem::path file = DataFolder().Path() / "WORK.G00";
    const std::size_t records = bench_support::TimePlanning(state, technics, items, file, write);
    state.counters["shots"] = static_cast<double>(records / 4);
    if (write) state.counters["fileBytes"] = static_cast<double>(std::filesystem::file_size(file));
    SetMachineCoordSystems(nullptr);
}

void Generate(benchmark::State& state) { Run(state, false); }
void GenerateAndWrite(benchmark::State& state) { Run(state, true); }

BENCHMARK(Generate)->Unit(benchmark::kMillisecond);
BENCHMARK(GenerateAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
