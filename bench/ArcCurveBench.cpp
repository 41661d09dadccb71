// The arc queries that text on an ellipse and the view lean on: 200 parameters by length and 200
// parameters of points on a 500 × 300 mm ellipse, and the length and box of a 1,000-segment
// Bezier chain after a change (so that its flattening runs every time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/Ux.h"
#include "platform/com/Runtime.h"

namespace {

constexpr int kQueries = 200;
constexpr int kSegments = 1000;

com::ComPtr<IUxGeCurve2d> MakeEllipse() {
    auto ellipse = com::CreateInstance<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    auto center = com::CreateInstance<IUxGePoint2d>(CLSID_UxGePoint2d);
    if (!ellipse || !center) return nullptr;
    center->set(250, 150);
    ellipse->setCenterAndAxis(center.Get(), 0.3, 250, 150, VARIANT_FALSE);
    return ellipse.As<IUxGeCurve2d>();
}

void EllipseParamByLength(benchmark::State& state) {
    const auto ellipse = MakeEllipse();
    if (!ellipse) return state.SkipWithError("the core library is not available");
    double length = 0;
    ellipse->get_length(&length);
    for (auto _ : state) {
        for (int i = 1; i <= kQueries; ++i) {
            double param = 0;
            ellipse->GetParamByLength(length * i / (kQueries + 1), &param);
            benchmark::DoNotOptimize(param);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(EllipseParamByLength)->Unit(benchmark::kMillisecond);

void EllipseGetParam(benchmark::State& state) {
    const auto ellipse = MakeEllipse();
    if (!ellipse) return state.SkipWithError("the core library is not available");
    std::vector<com::ComPtr<IUxGePoint2d>> points;
    for (int i = 0; i < kQueries; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        ellipse->GetPointByParam((i + 0.5) / kQueries, point.Put());
        points.push_back(point);
    }
    for (auto _ : state) {
        for (const auto& point : points) {
            double param = 0;
            ellipse->GetParam(point.Get(), 1e-9, &param);
            benchmark::DoNotOptimize(param);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(EllipseGetParam)->Unit(benchmark::kMillisecond);

void BezierLengthAndBound(benchmark::State& state) {
    auto chain = com::CreateInstance<IUxGeBezier>(CLSID_UxGeBezier);
    if (!chain) return state.SkipWithError("the core library is not available");
    // A wavy line of cubic segments 10 mm long, each bulging 3 mm to alternating sides.
    chain->Add(0, 0);
    for (int k = 0; k < kSegments; ++k) {
        const double x = 10.0 * k, side = k % 2 ? -3.0 : 3.0;
        chain->Add(x + 3, side);
        chain->Add(x + 7, side);
        chain->Add(x + 10, 0);
    }
    const auto curve = chain.As<IUxGeCurve2d>();
    for (auto _ : state) {
        curve->Move(0, 0);  // a change: the next length and box are worked out again
        double length = 0;
        com::ComPtr<IUxGeBound2d> bound;
        curve->get_length(&length);
        curve->boundBlock(bound.Put());
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(bound.Get());
    }
}
BENCHMARK(BezierLengthAndBound)->Unit(benchmark::kMillisecond);

}  // namespace
