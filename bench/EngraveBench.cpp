// Raster engraving of 20,000 small text outlines (rings of 2 x 2 units with a 1 x 1 hole) over
// 600 x 400 at step 0.1: scan lines and record lists of the whole layer. Goal: 1 s. The rows
// x4 and x16 place 4 and 16 times the outlines on a page 2 and 4 times as wide and high; the
// time should grow with the outlines (x16 within 20 times x1): us_per_outline stays flat and
// over_x1 is the row's time over the x1 row's of the same run. faults counts the fresh pages a
// run takes after the row's first, untimed run (as a Calculate after the first finds the memory of
// the one before), and faults_over_x1 is that count over the x1 row's: at most 16 for x16. A smoke
// run (ORVANE_BENCH_SMOKE) uses a tenth of each side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/LaserEngraveTechnics.h"
#include "bench/BenchDataFolder.h"
#include "bench/KernelWatch.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"

namespace {

const bench_support::BenchDataFolder& DataFolder() {
    static const bench_support::BenchDataFolder folder("orvane-engrave-bench");
    return folder;
}

// A machine whose only coordinate system is the two-axis system 0.
class TwoAxisMachine : public technics::MachineCoordSystems, public technics::CoordSystemView {
public:
    const technics::CoordSystemView* FindById(std::int32_t id) const override { return id == 0 ? this : nullptr; }
    const technics::CoordSystemView* GetMain() const override { return this; }
    const technics::CoordSystemView* GetAt(std::int32_t index) const override { return index == 0 ? this : nullptr; }
    std::int32_t GetId() const override { return 0; }
    std::int32_t GetType() const override { return technics::kTwoAxisSystem; }
    double GetXPulseLength() const override { return 0.001; }
    double GetYPulseLength() const override { return 0.001; }
    double GetOverlapLength() const override { return 0.0; }
    technics::TwoAxisFields GetTwoAxisFields() const override { return {}; }
};

kestrix::PointArray Square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

// Seconds and fresh pages per run of the x1 row, once it ran in this process.
double x1Seconds = 0.0;
double x1Faults = 0.0;

void BM_EngraveText(benchmark::State& state) {
    ui::ModalScript::Instance().Start();
    const bool smoke = std::getenv("ORVANE_BENCH_SMOKE") != nullptr;
    const int64_t times = state.range(0);
    const double scale = std::sqrt(static_cast<double>(times));
    const double width = (smoke ? 60 : 600) * scale, height = (smoke ? 40 : 400) * scale;
    kestrix::GeoEntityList items;
    for (double y = 0; y + 2 <= height; y += 4) {
        for (double x = 0; x + 2 <= width; x += 6) {
            items.push_back(
                std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(Square(x, y, 2))));
            items.push_back(std::make_unique<kestrix::GeoCurveEntity>(
                std::make_unique<ge::Polyline2d>(Square(x + 0.5, y + 0.5, 1))));
        }
    }
    TwoAxisMachine machine;
    technics::SetMachineCoordSystems(&machine);
    technics::LaserEngraveTechnics engrave;
    engrave.Init(0);
    engrave.BindLayer((DataFolder().Path() / "WORK.ini").string(), 10);
    double seconds = 0.0;
    const auto generate = [&] {
        technics::OutputRecordLists lists;
        if (engrave.GeneratePath(items, lists) != 1) state.SkipWithError("generation failed");
        state.counters["lists"] = static_cast<double>(lists.size());
        // The lists go inside the timing: freeing them is part of a layer's cost.
        lists.clear();
    };
    generate();
    bench_support::KernelWatch kernel;
    for (auto _ : state) {
        kernel.Start();
        const auto start = std::chrono::steady_clock::now();
        generate();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kernel.Stop();
    }
    kernel.Report(state);
    const double perRun = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (times == 1) x1Seconds = perRun, x1Faults = state.counters["faults"];
    if (x1Faults > 0.0) state.counters["faults_over_x1"] = state.counters["faults"] / x1Faults;
    state.counters["outlines"] = static_cast<double>(items.size());
    state.counters["us_per_outline"] = 1e6 * perRun / static_cast<double>(items.size());
    if (x1Seconds > 0.0) state.counters["over_x1"] = perRun / x1Seconds;
    technics::SetMachineCoordSystems(nullptr);
    ui::ModalScript::Instance().Stop();
}

BENCHMARK(BM_EngraveText)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
