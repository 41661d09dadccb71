// The editing commands on an application of libUx.so without a window: the offset of 1,000
// contours, nested pairs side by side, with the side chosen by nesting (goal under 3 s); the
// smoothing of 100 polylines of 10,000 vertices (goal under 0.5 s); grouping and ungrouping 10,000
// objects, and reversing the data of 100,000 (goal under 1 s each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/ApplicationMain.h"
#include "bench/FeatureLayerDrawing.h"
#include "commands/edit/BufferCmd.h"
#include "commands/edit/GroupCommands.h"
#include "commands/edit/ReverseCommands.h"
#include "commands/edit/SmoothLineCmd.h"

namespace {

using namespace kestrix;

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

using Outline = std::vector<ge::Point2d>;

// The outlines as selected polylines of a drawing.
class PolylineDrawing : public bench_support::FeatureLayerDrawing {
public:
    explicit PolylineDrawing(const std::vector<Outline>& outlines) {
        for (const Outline& outline : outlines) {
            auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
            for (const ge::Point2d& p : outline) polyline->Add(p.x, p.y);
            Add(polyline.As<IUxGeEntity2d>().Get(), true);
        }
    }
};

Outline Square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

// Pairs of a square of 8 holding a square of 4, on a grid.
std::vector<Outline> NestedSquares(int count) {
    std::vector<Outline> outlines;
    for (int i = 0; i < count / 2; ++i) {
        const double x = (i % 25) * 10.0, y = (i / 25) * 10.0;
        outlines.push_back(Square(x, y, 8));
        outlines.push_back(Square(x + 2, y + 2, 4));
    }
    return outlines;
}

// Wavy lines of short, gently turning segments.
std::vector<Outline> WavyLines(int count, int vertices) {
    std::vector<Outline> outlines(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < vertices; ++i) outlines[k].push_back({i * 0.1, k * 10.0 + std::sin(i * 0.05)});
    return outlines;
}

template <class Command, class RunIt>
void RunCommand(benchmark::State& state, const std::vector<Outline>& outlines, RunIt run) {
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<PolylineDrawing>(outlines);
        auto command = com::MakeObject<Command>();
        command->OnCreate(drawing->App());
        state.ResumeTiming();
        run(*command);
        state.PauseTiming();
        command = nullptr;
        drawing.reset();
        state.ResumeTiming();
    }
}

void OffsetNestedContoursAuto(benchmark::State& state) {
    OffsetRequest request;
    request.distance = 0.5;
    request.side = kAutoSide;
    RunCommand<BufferCmd>(state, NestedSquares(Scaled(1'000)), [&](BufferCmd& command) { command.Run(request); });
}
BENCHMARK(OffsetNestedContoursAuto)->Unit(benchmark::kMillisecond)->Iterations(1);

void SmoothLongPolylines(benchmark::State& state) {
    RunCommand<SmoothLineCmd>(state, WavyLines(Scaled(100), 10'000), [](SmoothLineCmd& command) { command.Run(1); });
}
BENCHMARK(SmoothLongPolylines)->Unit(benchmark::kMillisecond)->Iterations(1);

// Short polylines side by side, every one selected.
std::vector<Outline> ShortPolylines(int count) {
    std::vector<Outline> outlines;
    for (int i = 0; i < count; ++i) {
        const double x = (i % 100) * 3.0, y = (i / 100) * 3.0;
        outlines.push_back({{x, y}, {x + 2, y}, {x + 2, y + 2}});
    }
    return outlines;
}

void GroupManyObjects(benchmark::State& state) {
    RunCommand<CreateGroupCmd>(state, ShortPolylines(Scaled(10'000)), [](CreateGroupCmd& command) { command.OnClick(); });
}
BENCHMARK(GroupManyObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

// The group is made while the clock stands; ungrouping it is timed.
void UngroupManyObjects(benchmark::State& state) {
    const std::vector<Outline> outlines = ShortPolylines(Scaled(10'000));
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<PolylineDrawing>(outlines);
        auto group = com::MakeObject<CreateGroupCmd>();
        group->OnCreate(drawing->App());
        group->OnClick();
        auto command = com::MakeObject<UnGroupCmd>();
        command->OnCreate(drawing->App());
        state.ResumeTiming();
        command->OnClick();
        state.PauseTiming();
        command = nullptr;
        group = nullptr;
        drawing.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(UngroupManyObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

void ReverseManyObjects(benchmark::State& state) {
    RunCommand<ReverseMapDataCmd>(state, ShortPolylines(Scaled(100'000)),
                                  [](ReverseMapDataCmd& command) { command.OnClick(); });
}
BENCHMARK(ReverseManyObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInApplication(argc, argv); }
