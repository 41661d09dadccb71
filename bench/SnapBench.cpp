// Snapping and the curve hit test of the command helpers over drawings of 10,000, 40,000 and
// 160,000 zigzag polylines, one per 10 by 10 cell of a square grid, on an application of
// libUx.so: the time of one query, whose growth with the drawing shows whether it still visits
// every object. The first query of a drawing builds its index of boxes and is left out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "commands/base/CommandHelpers.h"
#include "core/Ux.h"
#include "platform/com/Runtime.h"

namespace {

using namespace kestrix;

// A drawing of `count` 20-vertex zigzags on one visible, selectable feature layer.
class ZigzagDrawing {
public:
    explicit ZigzagDrawing(int count) : app_(com::CreateInstance<IZvApplication>(CLSID_ZvApplication)) {
        if (!app_) std::abort();
        com::ComPtr<IUxMap> map;
        com::ComPtr<IUxDbObjectTable> shapes;
        com::ComPtr<ILayerObjectTable> layers;
        app_->GetMap(map.Put());
        map->get_ShapeTable(shapes.Put());
        map->get_LayerTable(layers.Put());
        auto layer = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(10);
        layer->put_LayerType(UxFeatureLayer);
        layer->put_Visible(VARIANT_TRUE);
        layer->put_Select(VARIANT_TRUE);
        layers->Add(layer.Get());
        side_ = static_cast<int>(std::lround(std::sqrt(count)));
        for (int row = 0; row < side_; ++row) {
            for (int column = 0; column < side_; ++column) {
                auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
                for (int i = 0; i < 20; ++i) polyline->Add(column * 10 + i * 0.45, row * 10 + (i % 2) * 5.0);
                auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
                entity->put_Geometry(polyline.As<IUxGeEntity2d>().Get());
                entity->put_Layer(layer.Get());
                LONG id = -1;
                shapes->Add(entity.Get(), &id);
            }
        }
    }
    ~ZigzagDrawing() {
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
    }
    ZigzagDrawing(const ZigzagDrawing&) = delete;
    ZigzagDrawing& operator=(const ZigzagDrawing&) = delete;

    IZvApplication* App() const { return app_.Get(); }
    // Points scattered over the whole grid.
    std::vector<ge::Point2d> QueryPoints(int count) const {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> coordinate(0, side_ * 10.0);
        std::vector<ge::Point2d> points;
        for (int i = 0; i < count; ++i) points.emplace_back(coordinate(random), coordinate(random));
        return points;
    }

private:
    com::ComPtr<IZvApplication> app_;
    int side_ = 0;
};

// Runs `query` at each point in turn, one point per iteration.
template <class Query>
void TimeQueries(benchmark::State& state, Query&& query) {
    const ZigzagDrawing drawing(static_cast<int>(state.range(0)));
    const std::vector<ge::Point2d> points = drawing.QueryPoints(256);
    query(drawing.App(), points.back());
    size_t next = 0;
    LONG found = 0;
    for (auto _ : state) {
        found += query(drawing.App(), points[next]);
        next = (next + 1) % points.size();
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(state.range(0));
}

void BM_SnapPoint(benchmark::State& state) {
    TimeQueries(state, [](IZvApplication* app, const ge::Point2d& p) {
        double x = p.x, y = p.y;
        return SnapPointToEntities(app, &x, &y, 0.5, 1) != kSnapNone ? 1 : 0;
    });
}

void BM_FindCurveAtPoint(benchmark::State& state) {
    TimeQueries(state, [](IZvApplication* app, const ge::Point2d& p) {
        return FindCurveAtPoint(app, 0.5, p.x, p.y) >= 0 ? 1 : 0;
    });
}

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
void DrawingSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 1;
    for (const int objects : {10'000, 40'000, 160'000}) benchmark->Arg(objects / divisor);
}
BENCHMARK(BM_SnapPoint)->Apply(DrawingSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindCurveAtPoint)->Apply(DrawingSizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The application reads and writes its settings: keep them out of the program's folder.
    const bench_support::BenchDataFolder folder("orvane-bench-snap");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
