// The node editing tool on a polyline of 100,000 vertices, on an application of libUx.so without a
// window: a rubber-band move with one vertex picked (goal under 16 ms) and a drop with its commit
// (goal under 100 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "commands/edit/EditCurveCmd.h"
#include "core/Ux.h"
#include "platform/com/Runtime.h"

namespace {

using namespace kestrix;

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

// An application with one visible feature layer holding the zigzag, which is selected, and the node
// tool created on it.
class EditedPolyline {
public:
    explicit EditedPolyline(int vertices) : app_(com::CreateInstance<IZvApplication>(CLSID_ZvApplication)) {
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
        auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        for (int i = 0; i < vertices; ++i) polyline->Add(i * 0.01, (i % 2) * 5.0);
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(polyline.As<IUxGeEntity2d>().Get());
        entity->put_Layer(layer.Get());
        LONG id = -1;
        shapes->Add(entity.Get(), &id);
        com::ComPtr<IUxView> view;
        app_->GetActiveView(view.Put());
        com::ComPtr<ISelection> selection;
        view->get_Selection(selection.Put());
        selection->Add(id);
        tool = com::MakeObject<EditCurveCmd>();
        tool->OnCreate(app_.Get());
    }
    ~EditedPolyline() {
        tool = nullptr;
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
    }

    com::ComPtr<EditCurveCmd> tool;

private:
    com::ComPtr<IZvApplication> app_;
};

// One mouse move while vertex 50,000 is picked.
void MoveWithOneVertexPicked(benchmark::State& state) {
    const int vertices = Scaled(100'000);
    EditedPolyline drawing(vertices);
    const double x = (vertices / 2) * 0.01;
    drawing.tool->NodeClick(0, 0, x, 0);
    if (drawing.tool->State().editState != 5) state.SkipWithError("no vertex picked");
    LONG step = 0;
    for (auto _ : state) drawing.tool->OnMouseMove(0, 0, 100 + (++step % 7), 100);
}
BENCHMARK(MoveWithOneVertexPicked)->Unit(benchmark::kMillisecond);

// A pick and its drop, which records the change and installs it.
void DropWithCommit(benchmark::State& state) {
    const int vertices = Scaled(100'000);
    EditedPolyline drawing(vertices);
    const double x = (vertices / 2) * 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        drawing.tool->NodeClick(0, 0, x, 0);
        state.ResumeTiming();
        drawing.tool->NodeClick(0, 0, x, 0);
    }
}
BENCHMARK(DropWithCommit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
