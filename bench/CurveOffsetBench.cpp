// Offsetting 10,000 closed contours of 50 vertices with the command library's offset engine,
// against shapely buffering the same contours in the same run. The counter "ratio" is the
// engine's time over shapely's (below 1: the engine is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "commands/base/geometry/CurveOffset.h"
#include "platform/ge/Polyline2d.h"
#include "tests/commands/base/RandomPolygons.h"
#include "tests/support/Oracle.h"

namespace {

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmark runs: a hundredth of the
// contours keeps it short even in the sanitizer tree.
int ContourCount() { return std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 10000; }
constexpr double kDistance = 2.0;  // outwards

struct Workload {
    std::vector<ge::Polyline2d> contours;
    std::vector<double> outwards;  // the signed distance that grows each contour
    std::string polygons;          // the contours for shapely: their count, then each one
};

double SignedArea(const kestrix::PointArray& points) {
    double area = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        area += (points[i].x + points[i + 1].x) * (points[i + 1].y - points[i].y) * 0.5;
    return area;
}

const Workload& Contours() {
    static const Workload workload = [] {
        Workload w;
        std::string list;
        for (const kestrix::PointArray& points :
             kestrix_test::RandomStarPolygons(ContourCount(), {50, 5.0, 10.0}, 11)) {
            // Outwards is to the right of a counter-clockwise contour: a negative distance.
            w.outwards.push_back(SignedArea(points) >= 0.0 ? -kDistance : kDistance);
            list += "\n" + testing_support::Points(points);
            w.contours.emplace_back(points);
        }
        w.polygons = std::to_string(w.contours.size()) + list;
        return w;
    }();
    return workload;
}

// Shapely's seconds for the same buffers, or a negative value when it cannot run.
double ShapelySeconds(const char* join) {
    // A smoke run (ORVANE_BENCH_SMOKE) checks that the benchmark runs, not how it compares:
    // starting Python and shapely would take most of its time.
    if (std::getenv("ORVANE_BENCH_SMOKE")) return -1.0;
    testing_support::Oracle oracle;
    oracle.Add("time", "seconds", testing_support::Num(kDistance) + " " + join + " 16\n" + Contours().polygons);
    const auto answers = oracle.Run();
    const auto seconds = answers.find("seconds");
    return seconds == answers.end() || seconds->second.empty() ? -1.0 : seconds->second.front();
}

void OffsetContours(benchmark::State& state, int16_t type, const char* join) {
    const Workload& work = Contours();
    const double shapely = ShapelySeconds(join);
    kestrix::CurveOffset engine;
    engine.tolerance = 0.2;  // arcs of radius 2 in 16 pieces a quarter, as shapely's default
    engine.MinPointNum = 6;
    double engineSeconds = 0.0;
    size_t arrays = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<kestrix::PointArray> results;
        for (size_t i = 0; i < work.contours.size(); ++i) {
            engine.SetCurve(&work.contours[i]);
            engine.Offset(work.outwards[i], type);
            engine.TakeResultPolylines(results);
        }
        engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        arrays = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(work.contours.size()));
    state.counters["contours_out"] = static_cast<double>(arrays);
    if (shapely > 0.0) {
        state.counters["shapely_s"] = shapely;
        state.counters["ratio"] = engineSeconds / state.iterations() / shapely;
    } else {
        state.SetLabel("shapely not available: no ratio");
    }
}

void BM_CurveOffsetRound(benchmark::State& state) { OffsetContours(state, kestrix::kOffsetRoundCorners, "round"); }
void BM_CurveOffsetExtended(benchmark::State& state) {
    OffsetContours(state, kestrix::kOffsetExtendedCorners, "mitre");
}

BENCHMARK(BM_CurveOffsetRound)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurveOffsetExtended)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_curve_offset"); }
