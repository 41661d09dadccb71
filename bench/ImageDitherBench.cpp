// A photograph of 6000 x 4000 pixels prepared for engraving at 500 DPI over 100 x 70 mm: resampled
// to the output's pixels and dithered to 1 bit by Floyd-Steinberg, the image kit's main road
// from a file to the laser.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/image/Dither.h"
#include "platform/image/Resample.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr int kDpi = 500;
constexpr double kWidthMm = 100;
constexpr double kHeightMm = 70;

image::Image Photograph() {
    image::Image picture = image::Image::Create(6000, 4000, 24).value();
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        std::uint8_t* p = picture.row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x, p += 3) {
            // This channel changes from pixel to pixel, while the next two are slow ramps that
            // wrap at 256: at x = 5999, y = 3999 the second is 21996 >> 4 = 1374, stored as 94.
            p[0] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
            p[1] = static_cast<std::uint8_t>((x * 3 + y) >> 4);
            p[2] = static_cast<std::uint8_t>((x + y * 7) >> 5);
        }
    }
    return picture;
}

void ResampleAndDither(benchmark::State& state, image::ResampleFilter filter) {
    // Made once outside the loop, so the timing covers only resampling and dithering.
    const image::Image photograph = Photograph();
    // The cast cuts off the fraction: 500 / 25.4 * 100 = 1968.5 gives 1968 pixels, and 70 mm gives
    // 1377.
    const auto width = static_cast<std::int32_t>(kDpi / kMillimetresPerInch * kWidthMm);
    const auto height = static_cast<std::int32_t>(kDpi / kMillimetresPerInch * kHeightMm);
    for (auto _ : state) {
        auto resampled = image::Resample(photograph, width, height, filter);
        image::Image engraved = image::Dither(resampled.value(), image::DitherMethod::FloydSteinberg);
        benchmark::DoNotOptimize(engraved.bits().data());
    }
    state.counters["output_pixels"] = static_cast<double>(width) * height;
    // Throughput counts source pixels, 24,000,000 a pass, not output pixels. The 64-bit iteration
    // count must stand first: it widens the whole product, which would overflow 32 bits from the
    // 90th pass.
    state.SetItemsProcessed(state.iterations() * photograph.width() * photograph.height());
}

// The three variants share the picture, output size and dithering method, so differences between
// their times come from the resampling filter.
void BM_ResampleNearestAndDither(benchmark::State& state) { ResampleAndDither(state, image::ResampleFilter::Nearest); }
void BM_ResampleBilinearAndDither(benchmark::State& state) {
    ResampleAndDither(state, image::ResampleFilter::Bilinear);
}
void BM_ResampleBicubicAndDither(benchmark::State& state) { ResampleAndDither(state, image::ResampleFilter::Bicubic); }

BENCHMARK(BM_ResampleNearestAndDither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBilinearAndDither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBicubicAndDither)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
