// The continuous-path planner: segments of 0.5 mm (50 pulses) turning by 30° built and planned
// (100,000 in well under a second in an optimised build; 200,000 take about twice as long); and a
// worst case in which every corner merges the new segment into the curve before it. Playback to
// the board is bench_playback.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "controller/PathPlanner.h"

namespace {

constexpr double kSegmentPulses = 50;

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

// Segment i of a path that turns by `turnDegrees(i)` at every vertex.
template <typename Turn>
void Describe(kmx::PathPlanner& planner, int segments, Turn turnDegrees) {
    double heading = 0;
    planner.CurveBegin();
    for (int i = 0; i < segments; ++i) {
        heading += turnDegrees(i) * std::numbers::pi / 180;
        planner.FastLine2(2, static_cast<int>(std::lround(kSegmentPulses * std::cos(heading))), 3,
                          static_cast<int>(std::lround(kSegmentPulses * std::sin(heading))));
    }
    planner.CurveEnd();
}

void ThirtyDegreeTurns(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0));
    for (auto _ : state) {
        kmx::PathPlanner planner;
        planner.SetVectorProfile(10, 20000, 200000);
        planner.SetMaxAccel(200000);
        planner.SetLaserMode(1);
        Describe(planner, segments, [](int i) { return i % 2 == 0 ? 30.0 : -30.0; });
        benchmark::DoNotOptimize(planner.Curves().size());
    }
    state.SetItemsProcessed(state.iterations() * segments);
}

// Corners that get sharper at every vertex (1° to 90°) with a deceleration of 1: each new segment
// is too short to slow down to its corner, so it merges into the curve before, which is planned
// again over its whole length: the time grows with the square of the segments.
void EveryCornerMerges(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0));
    size_t curves = 0;
    for (auto _ : state) {
        kmx::PathPlanner planner;
        planner.SetVectorProfile(10, 1e7, 1);
        planner.SetMaxAccel(1e5);
        planner.SetLaserMode(1);
        Describe(planner, segments, [segments](int i) { return 1.0 + 89.0 * i / segments; });
        curves = planner.Curves().size();
    }
    state.SetItemsProcessed(state.iterations() * segments);
    state.counters["curves"] = static_cast<double>(curves);
}

void PlannerSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = Smoke() ? 100 : 1;
    benchmark->Arg(100000 / divisor)->Arg(200000 / divisor);
}

void MergeSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = Smoke() ? 10 : 1;
    benchmark->Arg(4000 / divisor)->Arg(8000 / divisor);
}

BENCHMARK(ThirtyDegreeTurns)->Apply(PlannerSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(EveryCornerMerges)->Apply(MergeSizes)->Unit(benchmark::kMillisecond);

}  // namespace
