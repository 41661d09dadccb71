// The command helpers and the data check at drawing scale, on an application of libUx.so: snapping
// among many polylines, picking a long chain, and checking many closed curves with every check.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "commands/base/CommandHelpers.h"
#include "commands/base/DataChecker.h"
#include "core/Ux.h"
#include "platform/com/Runtime.h"

namespace {

using namespace kestrix;

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

// A drawing of its own: an application with one visible, selectable feature layer.
class Drawing {
public:
    Drawing() : app_(com::CreateInstance<IZvApplication>(CLSID_ZvApplication)) {
        app_->GetMap(map_.Put());
        map_->get_ShapeTable(shapes_.Put());
        com::ComPtr<ILayerObjectTable> layers;
        map_->get_LayerTable(layers.Put());
        layer_ = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
        layer_->put_LayerCode(10);
        layer_->put_LayerType(UxFeatureLayer);
        layer_->put_Visible(VARIANT_TRUE);
        layer_->put_Select(VARIANT_TRUE);
        layers->Add(layer_.Get());
    }
    ~Drawing() {
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
    }

    IZvApplication* App() const { return app_.Get(); }

    void Add(IUxGeCurve2d* curve) {
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(curve);
        entity->put_Layer(layer_.Get());
        LONG id = -1;
        shapes_->Add(entity.Get(), &id);
    }

private:
    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IUxMap> map_;
    com::ComPtr<IUxDbObjectTable> shapes_;
    com::ComPtr<IUxLayer> layer_;
};

com::ComPtr<IUxGeCurve2d> NewPolyline(const std::vector<ge::Point2d>& points) {
    auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const ge::Point2d& p : points) polyline->Add(p.x, p.y);
    return polyline.As<IUxGeCurve2d>();
}

// 1,000 snaps over a grid of 100-vertex zigzags, one per 10 by 10 cell.
void SnapAmongPolylines(benchmark::State& state) {
    const int side = static_cast<int>(std::sqrt(Scaled(10'000)));
    const int queries = Scaled(1'000);
    Drawing drawing;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            std::vector<ge::Point2d> zigzag;
            for (int i = 0; i < 100; ++i) zigzag.emplace_back(column * 10 + i * 0.09, row * 10 + (i % 2) * 5.0);
            drawing.Add(NewPolyline(zigzag).Get());
        }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, side * 10.0);
    std::vector<ge::Point2d> points;
    for (int i = 0; i < queries; ++i) points.emplace_back(coordinate(random), coordinate(random));
    for (auto _ : state) {
        LONG snapped = 0;
        for (const ge::Point2d& p : points) {
            double x = p.x, y = p.y;
            snapped += SnapPointToEntities(drawing.App(), &x, &y, 0.5, 1) != kSnapNone;
        }
        benchmark::DoNotOptimize(snapped);
    }
    state.counters["objects"] = side * side;
    state.counters["queries"] = queries;
}
BENCHMARK(SnapAmongPolylines)->Unit(benchmark::kMillisecond);

// A click on the middle of 5,000 segments joined end to end picks them all.
void PickLongChain(benchmark::State& state) {
    const int segments = Scaled(5'000);
    Drawing drawing;
    for (int i = 0; i < segments; ++i) {
        const double x = i, y = (i % 2) * 1.0;
        drawing.Add(NewPolyline({{x, y}, {x + 1, 1.0 - y}}).Get());
    }
    com::ComPtr<IUxView> view;
    drawing.App()->GetActiveView(view.Put());
    com::ComPtr<ISelection> selection;
    view->get_Selection(selection.Put());
    const double middle = segments / 2 + 0.5;
    for (auto _ : state) {
        selection->Clear();
        SelectAtPoint(drawing.App(), middle, 0.5, 0, 0.01, 0.001, nullptr);
    }
    LONG picked = 0;
    selection->get_Count(&picked);
    state.counters["picked"] = picked;
}
BENCHMARK(PickLongChain)->Unit(benchmark::kMillisecond);

// 2,000 closed 200-vertex curves (wavy rings on a grid) and a point at each ring's centre, with
// every check.
void CheckManyClosedCurves(benchmark::State& state) {
    const int count = Scaled(2'000);
    Drawing drawing;
    std::vector<com::ComPtr<IUxGeCurve2d>> curves;
    for (int i = 0; i < count; ++i) {
        const double cx = (i % 50) * 30.0, cy = (i / 50) * 30.0;
        std::vector<ge::Point2d> ring;
        for (int k = 0; k < 200; ++k) {
            const double a = 2 * std::numbers::pi * k / 200;
            const double r = 10 + 2 * std::sin(7 * a);
            ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        ring.push_back(ring.front());
        curves.push_back(NewPolyline(ring));
    }
    IdList reported;
    for (auto _ : state) {
        DataChecker checker;
        checker.SetApplication(drawing.App());
        checker.SetCheckFlags(63);
        for (int i = 0; i < count; ++i) {
            checker.AddEntity(i + 1, 10, curves[i].Get());
            checker.AddGroupedItem(count + i + 1, 10, (i % 50) * 30.0, (i / 50) * 30.0);
        }
        reported = checker.Run();
    }
    state.counters["curves"] = count;
    state.counters["reported"] = static_cast<double>(reported.size());
}
BENCHMARK(CheckManyClosedCurves)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_command_helpers"); }
