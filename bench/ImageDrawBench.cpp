// Drawing a large picture as the engraving preview shows it: a 6000 x 4000 photo, dithered at
// 500 DPI over a 100 x 70 mm rectangle, painted into the view's back buffer at screen resolution.
// Every draw builds the processed copy afresh (resampling to 1968 x 1377 pixels, dithering),
// as the image manager keeps no cache.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>

#include "core/Ux.h"
#include "core/interfaces/DeviceHandles.h"
#include "platform/com/Runtime.h"
#include "platform/com/Variant.h"
#include "platform/gdi/DeviceContext.h"

namespace {

constexpr LONG kPictureWidth = 6000;
constexpr LONG kPictureHeight = 4000;
constexpr double kWidthMm = 100;
constexpr double kHeightMm = 70;
// The rectangle's size on a 96 DPI screen.
constexpr LONG kDeviceWidth = 378;
constexpr LONG kDeviceHeight = 265;

// Smooth colour ramps with a fine pattern on top, so that dithering has work everywhere.
com::Variant PhotoRows() {
    const std::size_t stride = (kPictureWidth * 3 + 3) / 4 * 4;
    com::Variant rows;
    rows.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(stride * kPictureHeight));
    rows.vt = VT_ARRAY | VT_UI1;
    void* data = nullptr;
    SafeArrayAccessData(rows.parray, &data);
    auto* bytes = static_cast<std::uint8_t*>(data);
    for (LONG y = 0; y < kPictureHeight; ++y) {
        std::uint8_t* row = bytes + stride * static_cast<std::size_t>(y);
        for (LONG x = 0; x < kPictureWidth; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / kPictureWidth);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / kPictureHeight);
            row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) & 255);
        }
    }
    SafeArrayUnaccessData(rows.parray);
    return rows;
}

void DrawDitheredPhoto(benchmark::State& state) {
    com::ComPtr<IImageDibManage> manager;
    if (FAILED(com::CreateInstance(CLSID_ImageDibManage, &manager))) {
        state.SkipWithError("the image manager cannot be created");
        return;
    }
    if (FAILED(manager->ConstructDib(kPictureWidth, kPictureHeight, 24, PhotoRows()))) {
        state.SkipWithError("the picture cannot be made");
        return;
    }
    manager->put_ImageType(2);
    manager->put_DitherMode(static_cast<SHORT>(state.range(0)));
    manager->put_DPI(500);
    QImage image(kDeviceWidth, kDeviceHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::DeviceContext dc(image);
    for (auto _ : state) {
        const HRESULT hr = manager->Draw(ux::ToHandle(&dc), 0, kDeviceWidth, 0, kDeviceHeight, kWidthMm, kHeightMm);
        if (FAILED(hr)) state.SkipWithError("drawing failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Floyd-Steinberg (the default), ordered dithering and Stucki, the widest error filter.
BENCHMARK(DrawDitheredPhoto)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
