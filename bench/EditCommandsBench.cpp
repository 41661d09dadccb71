// The editing commands on an application of libUx.so without a window: the offset of 1,000
// contours, nested pairs side by side, with the side chosen by nesting (goal under 3 s); the
// smoothing of 100 polylines of 10,000 vertices (goal under 0.5 s); grouping and ungrouping 10,000
// objects, and reversing the data of 100,000 (goal under 1 s each); the array copy of 100 x 100
// of one 100-vertex polyline (goal under 0.5 s) and of 50 polylines (500,000 copies, goal under
// 2 s), with the peak memory of the process; placing 5,000 ids one by one in the output order
// window and closing it (goal under 2 s).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/ApplicationMain.h"
#include "bench/FeatureLayerDrawing.h"
#include "bench/PeakMemory.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/arrange/GroupCommands.h"
#include "commands/edit/arrange/OutputOrderDialog.h"
#include "commands/edit/arrange/ReverseCommands.h"
#include "commands/edit/arrays/ArrayCopyDlg.h"
#include "commands/edit/arrays/ArrayCopyElementCmd.h"
#include "commands/edit/curves/BufferCmd.h"
#include "commands/edit/curves/SmoothLineCmd.h"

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
    RunCommand<CreateGroupCmd>(state, ShortPolylines(Scaled(10'000)),
                               [](CreateGroupCmd& command) { command.OnClick(); });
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

// The copies are made and recorded as the command makes them after its dialog. peak_MB is the most
// the process held above its size at the start of this benchmark: what earlier benchmarks freed
// goes back to the system and the kernel's high-water mark is reset, or their peak would show.
void ArrayCopyGrid(benchmark::State& state, int entities, int vertices) {
    std::vector<Outline> outlines = WavyLines(entities, vertices);
    ArrayCopyRequest request;
    request.rows = Scaled(100);
    request.columns = 100;
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double startKb = bench_support::ResidentMemoryKb();
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<PolylineDrawing>(outlines);
        const IdList selected = SelectedIds(SelectionOf(drawing->App()).Get());
        state.ResumeTiming();
        {
            CreationStep step(drawing->App());
            ArrayCopyElementCmd::MakeCopies(drawing->App(), selected, request, true, step, [] { return false; });
            step.Record();
        }
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = (bench_support::PeakMemoryKb() - startKb) / 1024.0;
}

void ArrayCopyOnePolyline(benchmark::State& state) { ArrayCopyGrid(state, 1, 100); }
BENCHMARK(ArrayCopyOnePolyline)->Unit(benchmark::kMillisecond)->Iterations(1);

void ArrayCopyFiftyPolylines(benchmark::State& state) { ArrayCopyGrid(state, 50, 10); }
BENCHMARK(ArrayCopyFiftyPolylines)->Unit(benchmark::kMillisecond)->Iterations(1);

void PlaceIdsOneByOne(benchmark::State& state) {
    const std::vector<Outline> outlines = ShortPolylines(Scaled(5'000));
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<PolylineDrawing>(outlines);
        IZvApplication* app = drawing->App();
        const IdList ids = DrawingOrder(SystemTableOf(app).Get());
        const auto selection = SelectionOf(app);
        auto window = std::make_unique<OutputOrderDialog>(app, nullptr);
        window->Create();
        state.ResumeTiming();
        window->Open({});
        for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
            selection->Clear();
            selection->Add(*id);
            window->PlaceSelection();
        }
        window->Finish(true);
        state.PauseTiming();
        window.reset();
        drawing.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PlaceIdsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInApplication(argc, argv); }
