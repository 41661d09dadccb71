// The smooth-lines command's driver on a 2,000-vertex polyline, and the removal of near
// duplicates from 20,000 coincident vertices: both must stay linear in the vertex count, which
// the items per second show across the sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "commands/base/geometry/CurveSmoothing.h"
#include "commands/base/geometry/VertexLists.h"
#include "core/Ux.h"
#include "platform/com/Runtime.h"

namespace {

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? count / 100 : count; }

// A spiral of unit-long segments, turning a little at each vertex, with a sharp corner every
// 100 vertices so that the driver cuts it into runs.
com::ComPtr<IUxGeCurve2d> SpiralPolyline(int vertices) {
    auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    if (!polyline) return nullptr;
    double x = 0, y = 0, heading = 0;
    for (int i = 0; i < vertices; ++i) {
        polyline->Add(x, y);
        heading += i % 100 == 99 ? 2.0 : 0.05;
        x += std::cos(heading);
        y += std::sin(heading);
    }
    return polyline.As<IUxGeCurve2d>();
}

void SmoothPolyline(benchmark::State& state) {
    const auto polyline = SpiralPolyline(static_cast<int>(state.range(0)));
    if (!polyline) return state.SkipWithError("the core library is not available");
    size_t points = 0;
    for (auto _ : state) {
        const kestrix::VertexArray smoothed = kestrix::SmoothCurve(polyline.Get(), 10.0, 60.0);
        points = smoothed.size();
        benchmark::DoNotOptimize(smoothed.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(SmoothPolyline)->Arg(Scaled(2000))->Arg(Scaled(8000))->Unit(benchmark::kMillisecond);

void RemoveCoincidentVertices(benchmark::State& state) {
    const kestrix::VertexArray coincident(static_cast<size_t>(state.range(0)), kestrix::Vertex{1.0, 2.0, 0.0, 0});
    kestrix::VertexArray vertices;
    for (auto _ : state) {
        vertices = coincident;  // a linear copy into the same storage, counted with the removal
        kestrix::RemoveNearDuplicates(vertices, 0.001);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RemoveCoincidentVertices)->Arg(Scaled(20000))->Arg(Scaled(80000))->Unit(benchmark::kMicrosecond);

}  // namespace
