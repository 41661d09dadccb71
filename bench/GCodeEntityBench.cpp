// The G-code path entity on a long imported path: one polyline item of 200,000 points. A click
// far from the path is rejected by the bound cache; with a stale cache every point is examined;
// recomputing the bound walks every point.
//
// Goals (optimised build): a rejected point with a valid cache within 0.2 µs; a bound recompute of
// the 200,000 points within 2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "bench/BenchDataFolder.h"
#include "commands/machining/UxDbGCode.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Runtime.h"

namespace {

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

// A wandering path inside (0, 0)-(1000, 1000).
com::ComPtr<kestrix::UxDbGCode> LongPath(int points) {
    std::vector<ge::Point3d> vertices;
    for (int i = 0; i < points; ++i) {
        const double t = i * 0.001;
        vertices.push_back({500 + 450 * std::sin(t * 3.1), 500 + 450 * std::cos(t * 1.7), 0.0});
    }
    auto entity = com::MakeObject<kestrix::UxDbGCode>();
    const ge::Polyline3d polyline(std::move(vertices));
    entity->Add(&polyline, VARIANT_FALSE);
    return entity;
}

com::ComPtr<IUxGePoint2d> PointAt(double x, double y) {
    auto point = com::CreateInstance<IUxGePoint2d>(CLSID_UxGePoint2d);
    point->set(x, y);
    return point;
}

void BM_HitTestRejectedByValidCache(benchmark::State& state) {
    const auto entity = LongPath(Scaled(200000));
    com::ComPtr<IUxGeBound2d> bound;
    entity->GetBound(bound.Put());
    const auto far = PointAt(5000, 5000);
    for (auto _ : state) {
        VARIANT_BOOL hit = VARIANT_FALSE;
        entity->HitTest(far.Get(), 0.5, &hit);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_HitTestRejectedByValidCache);

void BM_HitTestWithStaleCache(benchmark::State& state) {
    const auto entity = LongPath(Scaled(200000));
    const auto far = PointAt(5000, 5000);
    for (auto _ : state) {
        entity->put_HasModify(VARIANT_TRUE);
        VARIANT_BOOL hit = VARIANT_FALSE;
        entity->HitTest(far.Get(), 0.5, &hit);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * Scaled(200000));
}
BENCHMARK(BM_HitTestWithStaleCache)->Unit(benchmark::kMillisecond);

void BM_GetBoundRecompute(benchmark::State& state) {
    const auto entity = LongPath(Scaled(200000));
    for (auto _ : state) {
        entity->put_HasModify(VARIANT_TRUE);
        com::ComPtr<IUxGeBound2d> bound;
        entity->GetBound(bound.Put());
        benchmark::DoNotOptimize(bound.Get());
    }
    state.SetItemsProcessed(state.iterations() * Scaled(200000));
}
BENCHMARK(BM_GetBoundRecompute)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_gcode_entity"); }
