// The hover of the technics path editing tool: 1,000 mouse moves over a sheet of 10,000 closed
// contours (100 x 100 squares of 20 mm, 25 mm apart) on an application of libUx.so, each move
// timed alone. Half the moves land on a contour's side (the cross shows), half in the gaps
// between them (a miss, which looks at every contour a move could reach). The median and the
// 90th percentile of one move go out as counters "median_ms" and "p90_ms".
//
// Goal (optimised build): median below 5 ms per move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "bench/FeatureLayerDrawing.h"
#include "commands/base/DrawingAccess.h"
#include "commands/machining/ModifyTechnicsPathCmd.h"
#include "core/interfaces/PolylineInterfaces.h"

namespace {

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmark still runs, on a small sheet.
bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }
int Side() { return Smoke() ? 5 : 100; }
int Moves() { return Smoke() ? 20 : 1000; }

constexpr double kPitch = 25.0;
constexpr double kSquare = 20.0;
constexpr double kShown = 250.0;  // millimetres across the view

com::ComPtr<IUxGeEntity2d> SquareAt(double x, double y) {
    auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {kSquare, 0.0}, {kSquare, kSquare}, {0.0, kSquare}, {0.0, 0.0}})
        polyline->Add(x + dx, y + dy);
    return polyline.As<IUxGeEntity2d>();
}

// Device points of the moves: every other one on the right side of a square, the rest in the gap
// right of it, 2.5 mm from both neighbours.
std::vector<std::pair<LONG, LONG>> MovePoints(IZvApplication* app) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> cell(0, Side() - 1);
    std::uniform_real_distribution<double> along(1.0, kSquare - 1.0);
    com::ComPtr<IDisplayTransformation> transformation = kestrix::TransformationOf(app);
    std::vector<std::pair<LONG, LONG>> points;
    for (int k = 0; k < Moves(); ++k) {
        const double x = cell(random) * kPitch + kSquare + (k % 2 == 0 ? 0.0 : (kPitch - kSquare) / 2);
        const double y = cell(random) * kPitch + along(random);
        double px = 0, py = 0;
        transformation->FromMapPoint(x, y, &px, &py);
        points.emplace_back(std::lround(px), std::lround(py));
    }
    return points;
}

void BM_TechnicsToolHover(benchmark::State& state) {
    bench_support::FeatureLayerDrawing drawing;
    for (int row = 0; row < Side(); ++row)
        for (int column = 0; column < Side(); ++column)
            drawing.Add(SquareAt(column * kPitch, row * kPitch).Get(), false);
    // A 1000-pixel view showing 250 mm: the pick radius of 5 pixels is 1.25 mm, half the way
    // from a move in a gap to the sides beside it.
    const auto transformation = kestrix::TransformationOf(drawing.App());
    const double extent = Side() * kPitch;
    transformation->SetFrame(0, 1000, 0, 1000);
    transformation->SetBounds(0, extent, 0, extent);
    transformation->SetVisibleBounds(0, kShown, 0, kShown);
    double resolution = 0;
    transformation->get_Resolution(&resolution);
    if (std::abs(resolution - kShown / 1000) > 1e-9) state.SkipWithError("the view did not zoom");
    auto tool = com::MakeObject<kestrix::ModifyTechnicsPathCmd>();
    tool->OnCreate(drawing.App());
    const auto points = MovePoints(drawing.App());
    tool->OnMouseMove(0, 0, points.front().first, points.front().second);  // the index of boxes is built
    std::vector<double> times;
    int crosses = 0;
    for (auto _ : state) {
        times.clear();
        crosses = 0;
        for (const auto& [x, y] : points) {
            const auto start = std::chrono::steady_clock::now();
            tool->OnMouseMove(0, 0, x, y);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            crosses += tool->CursorNumber() == kestrix::kCrossCursor ? 1 : 0;
        }
    }
    if (crosses != Moves() / 2) state.SkipWithError("the cross did not show over exactly the moves on a side");
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p90_ms"] = times[times.size() * 9 / 10];
    state.counters["contours"] = Side() * Side();
    state.SetItemsProcessed(state.iterations() * Moves());
}
BENCHMARK(BM_TechnicsToolHover)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_technics_tool"); }
