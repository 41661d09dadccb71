// One full redraw of a busy drawing through the display into a full-HD back buffer: 50,000
// ten-vertex polylines and 5,000 circles, each bound, drawn and released through the display as a
// view draws its entities (circles as Bezier chains of twelve pieces). Copy mode (a repaint) and
// the not-xor pen (the feedback of a large selection).
#include <benchmark/benchmark.h>

#include <QImage>

#include <random>
#include <vector>

#include "core/Ux.h"
#include "core/interfaces/DeviceHandles.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/com/Runtime.h"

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
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::DeviceContext dc(image);
    com::ComPtr<IDisplay> display;
    com::ComPtr<IUxSymbol> symbol;
    if (FAILED(com::CreateInstance(CLSID_Display, &display)) || FAILED(com::CreateInstance(CLSID_UxSymbol, &symbol)))
        std::abort();
    com::ComPtr<IDisplayTransformation> transform;
    display->get_DisplayTransform(transform.Put());
    transform->SetFrame(0, kWidth, 0, kHeight);
    transform->SetVisibleBounds(0, kWidth, 0, kHeight);
    display->put_hdc(ux::ToHandle(&dc));
    symbol->put_LineColor(gdi::RGB(0, 0, 255));
    symbol->put_RasterMode(rop);
    for (auto _ : state) {
        for (const auto& line : scene.polylines) display->DrawPolyline(line.Get(), symbol.Get(), nullptr, 0, 0);
        for (const auto& circle : scene.circles) display->DrawCircle(circle.Get(), symbol.Get(), nullptr, 0, 0);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.polylines.size() + scene.circles.size()));
}

void BM_ViewRedrawCopyPen(benchmark::State& state) { DrawScene(state, SymR2_COPYPEN); }
void BM_ViewRedrawNotXorPen(benchmark::State& state) { DrawScene(state, SymR2_NOTXORPEN); }

BENCHMARK(BM_ViewRedrawCopyPen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRedrawNotXorPen)->Unit(benchmark::kMillisecond);

}  // namespace
