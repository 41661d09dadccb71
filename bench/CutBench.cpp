// A cut layer of 1,000,000 vertices: 10,000 closed contours of 100 points each (stars on a 100 x
// 100 grid) through contour preparation, ordering and the layer's records (Generate), and the
// same followed by writing the output data file (GenerateAndWrite). Goal: GenerateAndWrite under
// 1 s (the writer alone is bench_g00, the ordering alone bench_ordering). A smoke run
// (ORVANE_BENCH_SMOKE) uses 100 contours.
//
// Yardstick: cutting that layer at 75 mm/s takes about 10 hours; planning it stays under a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/technics/processes/OrvaneTechnics.h"
#include "bench/BenchDataFolder.h"
#include "bench/PlanningBench.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"

namespace {

using namespace technics;

constexpr int kPointsPerContour = 100;

int Contours() { return std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 10000; }

const bench_support::BenchDataFolder& DataFolder() {
    static const bench_support::BenchDataFolder folder("orvane-cut-bench");
    return folder;
}

// Stars of 100 points (radii alternating 4 and 2.5) every 12 mm.
kestrix::GeoEntityList Layer(int contours) {
    kestrix::GeoEntityList items;
    const int side = static_cast<int>(std::ceil(std::sqrt(contours)));
    for (int c = 0; c < contours; ++c) {
        const double cx = 12.0 * (c % side), cy = 12.0 * (c / side);
        std::vector<ge::Point2d> points;
        for (int i = 0; i <= kPointsPerContour - 1; ++i) {
            const double a = 2.0 * M_PI * (i % (kPointsPerContour - 1)) / (kPointsPerContour - 1);
            const double r = i % 2 ? 2.5 : 4.0;
            points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        auto item = std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points)));
        item->importPointX = cx + 4.0;
        item->importPointY = cy;
        items.push_back(std::move(item));
    }
    return items;
}

void Run(benchmark::State& state, bool write) {
    DataFolder();
    ui::ModalScript::Instance().Start();
    bench_support::BenchCoordSystem system;
    SetMachineCoordSystems(&system);
    OrvaneTechnics technics;
    technics.Init(0);
    technics.BindLayer((DataFolder().Path() / "WORK.ini").string(), 10);
    kestrix::GeoEntityList items = Layer(Contours());
    const std::filesystem::path file = DataFolder().Path() / "WORK.G00";
    bench_support::TimePlanning(state, technics, items, file, write);
    state.counters["vertices"] = static_cast<double>(Contours() * kPointsPerContour);
    SetMachineCoordSystems(nullptr);
}

void Generate(benchmark::State& state) { Run(state, false); }
void GenerateAndWrite(benchmark::State& state) { Run(state, true); }

BENCHMARK(Generate)->Unit(benchmark::kMillisecond);
BENCHMARK(GenerateAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
