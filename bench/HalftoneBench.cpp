// The halftone library's screen on an A4 page at 300 dpi (2,480 x 3,508 pixels laid at
// 210 x 297 mm, one dot per pixel, a written row for every dot row, dot size 3): the grey plane,
// the screening, net.bmp and the progress window, as HT_Init and HT_HalfTone run them. Aim: well
// under 0.2 s. Loading the page (HT_LoadImage) is timed apart, and so, with no aim, is the
// machine's own pitch: 1,000 x 1,000 pixels at 100 x 100 mm, 313 dots per mm, a scan gap of
// 0.03 mm (31,000 x 3,445 dots). A smoke run (ORVANE_BENCH_SMOKE) takes pictures a tenth as
// wide and high.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/ApplicationMain.h"
#include "halftone/halftone.h"
#include "platform/image/ImageFile.h"

namespace {

struct Page {
    const char* name;
    std::int32_t width, height;
    double widthMm, heightMm;
    float dotsPerMm, scanGapMm;
};

constexpr Page kA4 = {"a4.bmp", 2480, 3508, 210, 297, static_cast<float>(300 / 25.4), 0.1f};
constexpr Page kMachinePitch = {"pitch.bmp", 1000, 1000, 100, 100, 313, 0.03f};

int Divisor() { return std::getenv("ORVANE_BENCH_SMOKE") ? 10 : 1; }

std::filesystem::path DataFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-halftone-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return std::filesystem::path();
        setenv("ORVANE_DATA_DIR", pattern.c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A photograph-like page: soft gradients crossed by a fine pattern, so that every grey occurs.
std::filesystem::path WritePage(const Page& page) {
    const std::int32_t width = page.width / Divisor();
    const std::int32_t height = page.height / Divisor();
    image::Image picture = image::Image::Create(width, height, 24).value();
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
        }
    }
    const std::filesystem::path file = DataFolder() / page.name;
    if (!image::SaveImage(picture, file).ok()) return {};
    return file;
}

void Screen(benchmark::State& state, const Page& page) {
    const std::filesystem::path file = WritePage(page);
    if (file.empty()) return state.SkipWithError("the page could not be written");
    const double widthMm = page.widthMm / Divisor();
    const double heightMm = page.heightMm / Divisor();
    for (auto _ : state) {
        state.PauseTiming();
        if (HT_LoadImage(file.c_str(), widthMm, heightMm) != 0) return state.SkipWithError("HT_LoadImage failed");
        state.ResumeTiming();
        if (HT_Init(page.dotsPerMm, page.dotsPerMm, page.scanGapMm) != 0) return state.SkipWithError("HT_Init failed");
        if (HT_HalfTone(3) != 0) return state.SkipWithError("HT_HalfTone failed");
    }
    std::error_code error;
    state.counters["net_bmp_MB"] =
        static_cast<double>(std::filesystem::file_size(DataFolder() / "net.bmp", error)) / (1024.0 * 1024.0);
}

void BM_HalftoneA4At300Dpi(benchmark::State& state) { Screen(state, kA4); }
void BM_HalftoneMachinePitch(benchmark::State& state) { Screen(state, kMachinePitch); }

void BM_LoadA4At300Dpi(benchmark::State& state) {
    const std::filesystem::path file = WritePage(kA4);
    if (file.empty()) return state.SkipWithError("the page could not be written");
    for (auto _ : state)
        if (HT_LoadImage(file.c_str(), kA4.widthMm, kA4.heightMm) != 0)
            return state.SkipWithError("HT_LoadImage failed");
}

BENCHMARK(BM_HalftoneA4At300Dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadA4At300Dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalftoneMachinePitch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (DataFolder().empty()) return 1;
    const int result = bench_support::RunInApplication(argc, argv);  // the progress window is part of the run
    std::error_code ignored;
    std::filesystem::remove_all(DataFolder(), ignored);
    return result;
}
