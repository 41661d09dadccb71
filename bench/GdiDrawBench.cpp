// Full redraws of a busy drawing into a full-HD back buffer: ten-vertex polylines and a tenth as
// many circles, in copy mode (a repaint) and with the not-xor pen (rubber bands of a large
// selection), which has to keep every pixel to one touch per figure. Three sizes, 12,500 to
// 200,000 polylines, show how the time grows with the drawing.
#include <benchmark/benchmark.h>

#include <QImage>

#include <map>
#include <random>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace {

using namespace gdi;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Scene {
    std::vector<std::vector<POINT>> polylines;
    std::vector<RECT> circles;
};

// Small figures scattered over the image and a little beyond its edges, as a drawing looks at a
// moderate zoom; made once per size.
const Scene& SceneOf(int polylineCount) {
    static std::map<int, Scene> scenes;
    Scene& s = scenes[polylineCount];
    if (!s.polylines.empty()) return s;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> x(-50, kWidth + 50);
    std::uniform_int_distribution<int> y(-50, kHeight + 50);
    std::uniform_int_distribution<int> step(-30, 30);
    std::uniform_int_distribution<int> radius(3, 60);
    for (int i = 0; i < polylineCount; ++i) {
        std::vector<POINT> points{{x(random), y(random)}};
        for (int k = 1; k < 10; ++k) {
            points.push_back(POINT{points.back().x + step(random), points.back().y + step(random)});
        }
        s.polylines.push_back(std::move(points));
    }
    for (int i = 0; i < polylineCount / 10; ++i) {
        const int cx = x(random), cy = y(random), r = radius(random);
        s.circles.push_back(RECT{cx - r, cy - r, cx + r + 1, cy + r + 1});
    }
    return s;
}

void DrawScene(benchmark::State& state, int rop2) {
    const Scene& scene = SceneOf(int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    DeviceContext dc(image);
    dc.SelectObject(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
    dc.SelectObject(GetStockBrush(NULL_BRUSH));
    dc.SetROP2(rop2);
    for (auto _ : state) {
        for (const auto& polyline : scene.polylines) dc.Polyline(polyline);
        for (const RECT& c : scene.circles) dc.Ellipse(c.left, c.top, c.right, c.bottom);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(scene.polylines.size() + scene.circles.size()));
}

void BM_FullRedrawCopyPen(benchmark::State& state) { DrawScene(state, R2_COPYPEN); }
void BM_FullRedrawNotXorPen(benchmark::State& state) { DrawScene(state, R2_NOTXORPEN); }

// The polylines alone, kept in a line batch as a view's redraw keeps them: the pixel work of a
// redraw without the work of the figures around it.
void BM_FullRedrawLineBatch(benchmark::State& state) {
    const Scene& scene = SceneOf(int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    DeviceContext dc(image);
    dc.SelectObject(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
    for (auto _ : state) {
        dc.BeginLineBatch();
        for (const auto& polyline : scene.polylines) dc.Polyline(polyline);
        dc.EndLineBatch();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(scene.polylines.size()));
}

BENCHMARK(BM_FullRedrawCopyPen)->Arg(12500)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawNotXorPen)->Arg(12500)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawLineBatch)->Arg(12500)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
