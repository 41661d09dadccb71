// The combine command on an application of libUx.so without a window: 10,000 segments that form one
// chain, added in shuffled order, and 10,000 disjoint squares of four segments each (goal under 5 s
// each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/ApplicationMain.h"
#include "bench/FeatureLayerDrawing.h"
#include "commands/edit/curves/CombineNearestLineCmd.h"

namespace {

using namespace kestrix;

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

using Segment = std::pair<ge::Point2d, ge::Point2d>;

// The segments as lines of a drawing, and the command on it.
class SegmentDrawing {
public:
    explicit SegmentDrawing(const std::vector<Segment>& segments) {
        for (const auto& [from, to] : segments) {
            auto line = com::CreateInstance<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
            line->set(from.x, from.y, to.x, to.y);
            drawing_.Add(line.As<IUxGeEntity2d>().Get(), false);
        }
        command = com::MakeObject<CombineNearestLineCmd>();
        command->OnCreate(drawing_.App());
    }

    bench_support::FeatureLayerDrawing drawing_;
    com::ComPtr<CombineNearestLineCmd> command;
};

// A zigzag of the given number of segments, shuffled.
std::vector<Segment> ShuffledChain(int count) {
    std::vector<Segment> segments;
    for (int i = 0; i < count; ++i) segments.push_back({{i * 1.0, (i % 2) * 1.0}, {i + 1.0, ((i + 1) % 2) * 1.0}});
    std::shuffle(segments.begin(), segments.end(), std::mt19937(7));
    return segments;
}

// Unit squares on a grid with a gap of one between them, each of four segments.
std::vector<Segment> Squares(int count) {
    std::vector<Segment> segments;
    const int perRow = 100;
    for (int i = 0; i < count; ++i) {
        const double x = (i % perRow) * 2.0, y = (i / perRow) * 2.0;
        const ge::Point2d corners[] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
        for (int k = 0; k < 4; ++k) segments.push_back({corners[k], corners[(k + 1) % 4]});
    }
    return segments;
}

void Combine(benchmark::State& state, const std::vector<Segment>& segments) {
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<SegmentDrawing>(segments);
        state.ResumeTiming();
        drawing->command->Run(0.01);
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
}

void CombineOneShuffledChain(benchmark::State& state) { Combine(state, ShuffledChain(Scaled(10'000))); }
BENCHMARK(CombineOneShuffledChain)->Unit(benchmark::kMillisecond)->Iterations(1);

void CombineDisjointSquares(benchmark::State& state) { Combine(state, Squares(Scaled(10'000))); }
BENCHMARK(CombineDisjointSquares)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInApplication(argc, argv); }
