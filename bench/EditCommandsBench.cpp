// The offset and smooth commands on an application of libUx.so without a window: the offset of
// 1,000 contours, nested pairs side by side, with the side chosen by nesting (goal under 3 s), and
// the smoothing of 100 polylines of 10,000 vertices (goal under 0.5 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/ApplicationMain.h"
#include "commands/edit/BufferCmd.h"
#include "commands/edit/SmoothLineCmd.h"
#include "core/Ux.h"
#include "platform/com/Runtime.h"

namespace {

using namespace kestrix;

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

using Outline = std::vector<ge::Point2d>;

// An application with one visible feature layer holding the polylines, all selected.
class PolylineDrawing {
public:
    explicit PolylineDrawing(const std::vector<Outline>& outlines)
        : app_(com::CreateInstance<IZvApplication>(CLSID_ZvApplication)) {
        com::ComPtr<IUxMap> map;
        app_->GetMap(map.Put());
        com::ComPtr<IUxDbObjectTable> shapes;
        map->get_ShapeTable(shapes.Put());
        com::ComPtr<ILayerObjectTable> layers;
        map->get_LayerTable(layers.Put());
        auto layer = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(10);
        layer->put_LayerType(UxFeatureLayer);
        layer->put_Visible(VARIANT_TRUE);
        layer->put_Select(VARIANT_TRUE);
        layers->Add(layer.Get());
        com::ComPtr<IUxView> view;
        app_->GetActiveView(view.Put());
        com::ComPtr<ISelection> selection;
        view->get_Selection(selection.Put());
        for (const Outline& outline : outlines) {
            auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
            for (const ge::Point2d& p : outline) polyline->Add(p.x, p.y);
            auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
            entity->put_Geometry(polyline.As<IUxGeEntity2d>().Get());
            entity->put_Layer(layer.Get());
            LONG id = -1;
            shapes->Add(entity.Get(), &id);
            selection->Add(id);
        }
    }
    ~PolylineDrawing() {
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
    }
    IZvApplication* App() const { return app_.Get(); }

private:
    com::ComPtr<IZvApplication> app_;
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

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInApplication(argc, argv); }
