// One full redraw of a busy drawing into a full-HD back buffer. Through the display alone: 50,000
// ten-vertex polylines and 5,000 circles, each bound, drawn and released through the display as a
// view draws its entities (circles as Bezier chains of twelve pieces), in copy mode (a repaint)
// and with the not-xor pen (the feedback of a large selection). Through the whole view: maps of
// 12,500, 50,000 and 200,000 ten-vertex polyline entities, so that the items per second show
// whether the time grows with the size alone; and a refresh of a small part of the window over
// maps of the same sizes, which should hardly grow with the size: the view finds what lies there
// through the drawing's index of boxes.
#include <benchmark/benchmark.h>

#include <QImage>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "bench/ImageDisplay.h"
#include "core/Ux.h"
#include "core/interfaces/DeviceHandles.h"
#include "platform/com/Runtime.h"
#include "platform/gdi/DeviceContext.h"

// Counts the allocations of the whole process (libUx.so's too: they come here through the
// global operator new), so that the redraw can show it allocates nothing per entity.
std::atomic<long long> gAllocations{0};

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The nothrow form too: the component runtime allocates with it, and every form must pair with
// the deletes below, or a checked build sees the sanitizer's new freed by our delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Map units are millimetres on a 1920 x 1080 mm table shown one millimetre per pixel, the figures
// scattered over it and a little beyond, as a drawing looks at a moderate zoom.
struct Scene {
    std::vector<com::ComPtr<IUxGePolyline2d>> polylines;
    std::vector<com::ComPtr<IUxGeCircArc2d>> circles;
};

const Scene& TheScene() {
    static const Scene scene = [] {
        Scene s;
        std::mt19937 random(20240611);
        std::uniform_real_distribution<double> x(-50, kWidth + 50), y(-50, kHeight + 50);
        std::uniform_real_distribution<double> step(-30, 30), radius(3, 60);
        for (int i = 0; i < 50000; ++i) {
            com::ComPtr<IUxGePolyline2d> line;
            if (FAILED(com::CreateInstance(CLSID_UxGePolyline2d, &line))) std::abort();
            double px = x(random), py = y(random);
            for (int k = 0; k < 10; ++k) {
                line->Add(px, py);
                px += step(random);
                py += step(random);
            }
            s.polylines.push_back(line);
        }
        for (int i = 0; i < 5000; ++i) {
            com::ComPtr<IUxGeCircArc2d> circle;
            com::ComPtr<IUxGePoint2d> centre;
            if (FAILED(com::CreateInstance(CLSID_UxGeCircArc2d, &circle)) ||
                FAILED(com::CreateInstance(CLSID_UxGePoint2d, &centre)))
                std::abort();
            centre->set(x(random), y(random));
            circle->setCR(centre.Get(), radius(random));
            s.circles.push_back(circle);
        }
        return s;
    }();
    return scene;
}

void DrawScene(benchmark::State& state, SymbolRasterOpCode rop) {
    const Scene& scene = TheScene();
    const bench_support::ImageDisplay screen(kWidth, kHeight, {0, kWidth, 0, kHeight});
    IDisplay* const display = screen.Display();
    IUxSymbol* const symbol = screen.Symbol();
    symbol->put_LineColor(gdi::RGB(0, 0, 255));
    symbol->put_RasterMode(rop);
    for (auto _ : state) {
        for (const auto& line : scene.polylines) display->DrawPolyline(line.Get(), symbol, nullptr, 0, 0);
        for (const auto& circle : scene.circles) display->DrawCircle(circle.Get(), symbol, nullptr, 0, 0);
        benchmark::DoNotOptimize(screen.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.polylines.size() + scene.circles.size()));
}

void BM_ViewRedrawCopyPen(benchmark::State& state) { DrawScene(state, SymR2_COPYPEN); }
void BM_ViewRedrawNotXorPen(benchmark::State& state) { DrawScene(state, SymR2_NOTXORPEN); }

BENCHMARK(BM_ViewRedrawCopyPen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRedrawNotXorPen)->Unit(benchmark::kMillisecond);

// A window that is only its back buffer, as the view draws on screen.
class BufferWindow final : public ux::DrawingWindow {
public:
    explicit BufferWindow(QImage& buffer) : buffer_(buffer) {}
    gdi::DeviceContext* GetDC() override {
        dc_.emplace(buffer_);
        return &*dc_;
    }
    void ReleaseDC(gdi::DeviceContext*) override { dc_.reset(); }
    void InvalidateRect(int32_t, int32_t, int32_t, int32_t) override {}

private:
    QImage& buffer_;
    std::optional<gdi::DeviceContext> dc_;
};

// Ten-vertex polylines on one visible feature layer, scattered as in the scene above.
void FillWithPolylines(IZvApplication* app, int count) {
    com::ComPtr<IUxMap> map;
    app->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    com::ComPtr<ILayerObjectTable> layers;
    map->get_ShapeTable(shapes.Put());
    map->get_LayerTable(layers.Put());
    auto layer = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
    if (!layer || !shapes || !layers) std::abort();
    layer->put_LayerType(UxFeatureLayer);
    layer->put_Visible(VARIANT_TRUE);
    layers->Add(layer.Get());
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> x(-50, kWidth + 50), y(-50, kHeight + 50), step(-30, 30);
    for (int i = 0; i < count; ++i) {
        auto line = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        if (!line || !entity) std::abort();
        double px = x(random), py = y(random);
        for (int k = 0; k < 10; ++k) {
            line->Add(px, py);
            px += step(random);
            py += step(random);
        }
        entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
        entity->put_Layer(layer.Get());
        LONG id = 0;
        shapes->Add(entity.Get(), &id);
    }
}

// An application whose active view shows a map of `entities` polylines on the whole back buffer.
class ViewOfPolylines {
public:
    explicit ViewOfPolylines(int entities)
        : app_(com::CreateInstance<IZvApplication>(CLSID_ZvApplication)),
          buffer_(kWidth, kHeight, QImage::Format_RGB32), window_(buffer_) {
        if (!app_) std::abort();
        FillWithPolylines(app_.Get(), entities);
        app_->GetActiveView(view_.Put());
        view_->get_Display(display_.Put());
        com::ComPtr<IDisplayTransformation> transform;
        display_->get_DisplayTransform(transform.Put());
        transform->SetFrame(0, kWidth, 0, kHeight);
        transform->SetVisibleBounds(0, kWidth, 0, kHeight);
        display_->put_hWnd(ux::ToHandle(static_cast<ux::DrawingWindow*>(&window_)));
    }
    ~ViewOfPolylines() {
        display_->put_hWnd(0);
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
    }
    ViewOfPolylines(const ViewOfPolylines&) = delete;
    ViewOfPolylines& operator=(const ViewOfPolylines&) = delete;

    QImage& Buffer() { return buffer_; }
    void Draw(gdi::DeviceContext& dc) { view_->Draw(ux::ToHandle(&dc)); }

private:
    com::ComPtr<IZvApplication> app_;
    QImage buffer_;
    BufferWindow window_;
    com::ComPtr<IUxView> view_;
    com::ComPtr<IDisplay> display_;
};

void BM_ViewRedrawEntities(benchmark::State& state) {
    ViewOfPolylines view(static_cast<int>(state.range(0)));
    QImage& buffer = view.Buffer();
    const long long allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        gdi::DeviceContext dc(buffer);
        view.Draw(dc);
        benchmark::DoNotOptimize(buffer.constBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["allocations_per_entity"] = static_cast<double>(gAllocations.load() - allocationsBefore) /
                                               static_cast<double>(state.iterations() * state.range(0));
}

// A tool's refresh of 100 x 100 pixels in the middle of the window: the view drawn again clipped
// to that square.
void BM_ViewPartialRefresh(benchmark::State& state) {
    ViewOfPolylines view(static_cast<int>(state.range(0)));
    QImage& buffer = view.Buffer();
    const int left = kWidth / 2 - 50, top = kHeight / 2 - 50;
    // A whole redraw first, and one clipped redraw that builds the drawing's index of boxes.
    for (const bool clipped : {false, true}) {
        gdi::DeviceContext dc(buffer);
        if (clipped) dc.IntersectClipRect(left, top, left + 100, top + 100);
        view.Draw(dc);
    }
    for (auto _ : state) {
        gdi::DeviceContext dc(buffer);
        dc.IntersectClipRect(left, top, left + 100, top + 100);
        view.Draw(dc);
        benchmark::DoNotOptimize(buffer.constBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmark still runs, on maps a hundredth
// of the size.
void MapSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 1;
    for (const int entities : {12500, 50000, 200000}) benchmark->Arg(entities / divisor);
}
BENCHMARK(BM_ViewRedrawEntities)->Apply(MapSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPartialRefresh)->Apply(MapSizes)->Unit(benchmark::kMillisecond);

}  // namespace
