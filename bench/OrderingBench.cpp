// The path ordering of a layer, building (discretisation) and ordering timed apart, with the
// process's peak memory and the page faults of the timed part (a run that finds the heap given
// back to the system faults its tables in again, which on a virtual machine can double its time):
// (a) 100 plates of 99 round holes each, nearest start with nesting; (b) scattered parts, 10,000
// to 40,000 (the ordering should stay within 2.2 times per doubling; over_10k is a row's time
// over the 10,000 row's of the same run, at most 4.4 for 40,000); (c) 50,000 holes in one plate.
// Goals for Order: (a) and (b) at 10,000 under 50 ms, (c) under 0.25 s. A smoke run
// (ORVANE_BENCH_SMOKE) uses a tenth of each. The scattered rows run five repetitions; over_10k
// is taken against the median of the 10,000 row's.
//
//     bench_ordering --order-once COUNT
//
// builds the scattered parts' layer of COUNT parts and orders it once, for the counted rows of
// scripts/bench-counts.sh (the simulated cache misses of Order under callgrind).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/technics/planning/PathOrdering.h"
#include "bench/KernelWatch.h"
#include "bench/PeakMemory.h"
#include "platform/ge/Polyline2d.h"

namespace {

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }
int Scaled(int count) { return Smoke() ? count / 10 : count; }

std::unique_ptr<kestrix::GeoEntity> Rectangle(double x0, double y0, double x1, double y1) {
    return std::make_unique<kestrix::GeoCurveEntity>(
        std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}));
}

// A round hole as a closed polyline of 24 sides, as a discretised circle arrives.
std::unique_ptr<kestrix::GeoEntity> Circle(double cx, double cy, double r) {
    std::vector<ge::Point2d> points;
    for (int i = 0; i <= 24; ++i) {
        const double a = (i % 24) * 3.14159265358979323846 / 12.0;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points)));
}

kestrix::GeoEntityList PlatesWithHoles(int plates) {
    kestrix::GeoEntityList items;
    for (int p = 0; p < plates; ++p) {
        const double x0 = (p % 10) * 120.0, y0 = (p / 10) * 120.0;
        items.push_back(Rectangle(x0, y0, x0 + 110, y0 + 110));
        for (int h = 0; h < 99; ++h) items.push_back(Circle(x0 + 5 + (h % 11) * 10, y0 + 5 + (h / 11) * 11, 3));
    }
    return items;
}

kestrix::GeoEntityList ScatteredParts(int count) {
    kestrix::GeoEntityList items;
    std::mt19937 random(10000);
    std::uniform_real_distribution<double> place(0.0, 3000.0), size(2.0, 12.0);
    for (int i = 0; i < count; ++i) {
        const double x = place(random), y = place(random);
        if (i % 2) {
            items.push_back(Rectangle(x, y, x + size(random), y + size(random)));
        } else {
            items.push_back(Circle(x, y, size(random) / 2));
        }
    }
    return items;
}

kestrix::GeoEntityList HolesInOnePlate(int count) {
    kestrix::GeoEntityList items;
    int side = 1;
    while (side * side < count) ++side;
    items.push_back(Rectangle(0, 0, side * 3.0 + 1, side * 3.0 + 1));
    for (int i = 0; i < count; ++i) items.push_back(Circle((i % side) * 3.0 + 2, (i / side) * 3.0 + 2, 0.8));
    return items;
}

// Seconds per run of each repetition of the scattered parts' 10,000 row in this process.
std::vector<double> scattered10kSeconds;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// Returns the seconds per run of the timed part: the ordering and letting go of the layer.
double RunOrdering(benchmark::State& state, kestrix::GeoEntityList (*make)(int), int count, int nestFlags) {
    double buildSeconds = 0, orderSeconds = 0;
    bench_support::KernelWatch kernel;
    for (auto _ : state) {
        state.PauseTiming();
        kestrix::GeoEntityList items = make(count);
        auto ordering = std::make_unique<technics::PathOrdering>();
        ordering->mode = 1;
        ordering->nestFlags = nestFlags;
        auto start = std::chrono::steady_clock::now();
        ordering->Build(items);
        buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        auto out = std::make_unique<std::vector<kestrix::GeoEntity*>>();
        auto codes = std::make_unique<std::vector<int16_t>>();
        kernel.Start();
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ordering->Order(*out, *codes));
        orderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        kernel.Stop();
        if (out->size() != items.size()) state.SkipWithError("items were left out");
        kernel.Start();
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        codes.reset();
        out.reset();
        ordering.reset();
        items.clear();
        orderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kernel.Stop();
    }
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["build_ms"] = 1000.0 * buildSeconds / runs;
    state.counters["peak_kB"] = bench_support::PeakMemoryKb();
    kernel.Report(state);
    return orderSeconds / runs;
}

void BM_PlatesWithHoles(benchmark::State& state) { RunOrdering(state, PlatesWithHoles, Scaled(100), 1); }
void BM_ScatteredParts(benchmark::State& state) {
    const double seconds = RunOrdering(state, ScatteredParts, Scaled(static_cast<int>(state.range(0))), 0);
    if (state.range(0) == 10000) scattered10kSeconds.push_back(seconds);
    if (!scattered10kSeconds.empty()) state.counters["over_10k"] = seconds / Median(scattered10kSeconds);
}
void BM_HolesInOnePlate(benchmark::State& state) { RunOrdering(state, HolesInOnePlate, Scaled(50000), 1); }

BENCHMARK(BM_PlatesWithHoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatteredParts)->Arg(10000)->Arg(20000)->Arg(40000)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HolesInOnePlate)->Unit(benchmark::kMillisecond);

// The scattered layer ordered once, outside the benchmark loop.
int OrderOnce(int count) {
    kestrix::GeoEntityList items = ScatteredParts(count);
    technics::PathOrdering ordering;
    ordering.mode = 1;
    ordering.Build(items);
    std::vector<kestrix::GeoEntity*> out;
    std::vector<int16_t> codes;
    ordering.Order(out, codes);
    return out.size() == items.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--order-once") return OrderOnce(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
