// A line with an array of 1,000 x 1,000 copies, the most a drawing makes: its draw into a full-HD
// back buffer, every copy (what a repaint of the view asks of it), and the read for output that
// Calculate and Export make of it, one item a copy. A smoke run (ORVANE_BENCH_SMOKE) takes 100 x 100.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/FeatureLayerDrawing.h"
#include "bench/ImageDisplay.h"
#include "commands/formats/FileFormatFactory.h"
#include "core/base/ArrayGrid.h"

namespace {

LONG Side() { return std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 1000; }

// The drawing: a 1 mm line and its array, 0.5 mm apart each way.
struct ArrayDrawing {
    ArrayDrawing() {
        auto line = com::CreateInstance<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        if (!line || !entity) std::abort();
        line->set(0, 0, 1, 0);
        entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
        entity->put_IsArray(VARIANT_TRUE);
        entity->put_Row(Side());
        entity->put_Column(Side());
        entity->put_RowOffset(0.5);
        entity->put_ColumnOffset(0.5);
        drawing.AddEntity(entity.Get(), false);
    }
    bench_support::FeatureLayerDrawing drawing;
    com::ComPtr<IUxDbEntity> entity;
};

ArrayDrawing& TheDrawing() {
    static ArrayDrawing drawing;
    return drawing;
}

void BM_ArrayCopiesDraw(benchmark::State& state) {
    IUxDbEntity* const entity = TheDrawing().entity.Get();
    const bench_support::ImageDisplay screen(1920, 1080, {0, 1920, 0, 1080});
    for (auto _ : state) {
        entity->Draw(screen.Display(), screen.Symbol(), 0, 0);
        benchmark::DoNotOptimize(screen.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{Side()} * Side());
}

void BM_ArrayCopiesOutput(benchmark::State& state) {
    IZvApplication* const app = TheDrawing().drawing.App();
    kestrix::FileFormatFactory factory;
    factory.SetTarget(com::ComPtr<IZvApplication>(app), 0);
    if (!factory.CreateHandler("ARRAY.MAP")) std::abort();
    for (auto _ : state) {
        kestrix::GeoEntityList items;
        if (factory.handler->ReadItems(-1, items) != 1 || items.size() != size_t(Side()) * Side()) std::abort();
        kestrix::FreeGeoEntityList(items);
    }
    factory.Release();
    state.SetItemsProcessed(state.iterations() * int64_t{Side()} * Side());
}

static_assert(ux::kMostDrawingCopies == 1000000, "the rows are the bound itself");
BENCHMARK(BM_ArrayCopiesDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayCopiesOutput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
