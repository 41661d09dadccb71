// Raster engraving of 20,000 small text outlines (rings of 2 x 2 units with a 1 x 1 hole) over
// 600 x 400 at step 0.1: scan lines and record lists of the whole layer. Goal: 1 s. A smoke run
// (ORVANE_BENCH_SMOKE) uses a tenth of each side.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/technics/LaserEngraveTechnics.h"
#include "app/technics/MachineCoordSystems.h"
#include "bench/BenchDataFolder.h"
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

void BM_EngraveText(benchmark::State& state) {
    ui::ModalScript::Instance().Start();
    const bool smoke = std::getenv("ORVANE_BENCH_SMOKE") != nullptr;
    const double width = smoke ? 60 : 600, height = smoke ? 40 : 400;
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
    for (auto _ : state) {
        technics::OutputRecordLists lists;
        if (engrave.GeneratePath(items, lists) != 1) state.SkipWithError("generation failed");
        state.counters["lists"] = static_cast<double>(lists.size());
    }
    state.counters["outlines"] = static_cast<double>(items.size());
    technics::SetMachineCoordSystems(nullptr);
    ui::ModalScript::Instance().Stop();
}

BENCHMARK(BM_EngraveText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
