// The raster utility's engine on an A4 page at 300 dpi (2,480 x 3,508 pixels, a horizontal grey
// ramp): converted, generated and saved (about 15.4 million lines, 318 MB), set against the plain
// atomic write of a prepared buffer of the same bytes into the same folder in the same run. Aim:
// at most 1.5 times the plain write, and a peak memory under the picture plus 64 MB, since
// nothing holds the whole text. The window's largest case (650 x 550, all black) is timed too.
// A smoke run (ORVANE_BENCH_SMOKE) takes pictures a tenth as wide and high.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "bench/PeakMemory.h"
#include "brisko/Dither.h"
#include "brisko/Generation.h"
#include "brisko/TapFile.h"
#include "platform/win/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Divisor() { return std::getenv("ORVANE_BENCH_SMOKE") ? 10 : 1; }

const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "orvane-brisko-bench-XXXXXX").string();
        return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }();
    return folder;
}

image::Image GreyRamp(int width, int height) {
    image::Image picture = image::Image::Create(width, height, 24).value();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = picture.row(y);
        for (int x = 0; x < width; ++x, pixel += 3)
            pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(x * 255 / (width - 1));
    }
    return picture;
}

image::Image A4Page() { return GreyRamp(2480 / Divisor(), 3508 / Divisor()); }

// Conversion, generation and the saved file, as the window runs them.
void ConvertGenerateSave(image::Image picture, const fs::path& file) {
    brisko::DitherPicture(picture);
    const brisko::Generation generation = brisko::Generation::Run(picture, brisko::GenerationSettings{});
    if (!brisko::SaveTapFile(file, generation, "2000")) std::abort();
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Runs first, before any buffer of the whole text exists: the peak is measured from the page.
void BM_BriskoA4PeakMemory(benchmark::State& state) {
    const image::Image page = A4Page();
    const double pictureMb = static_cast<double>(page.bits().size()) / (1024.0 * 1024.0);
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to what is resident now
    const double before = bench_support::PeakMemoryKb();
    for (auto _ : state) ConvertGenerateSave(page, Folder() / "peak.tap");
    state.counters["picture_MB"] = pictureMb;
    state.counters["peak_over_resident_MB"] = (bench_support::PeakMemoryKb() - before) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(Folder() / "peak.tap")) / (1024.0 * 1024.0);
}

void BM_BriskoA4AgainstPlainWrite(benchmark::State& state) {
    const image::Image page = A4Page();
    const fs::path engineFile = Folder() / "engine.tap";
    const fs::path plainFile = Folder() / "plain.tap";
    ConvertGenerateSave(page, engineFile);
    std::string bytes;
    image::Image dithered = page;
    brisko::DitherPicture(dithered);
    brisko::WriteTapText(brisko::Generation::Run(dithered, brisko::GenerationSettings{}), "2000",
                         [&](const char* data, std::size_t size) {
                             bytes.append(data, size);
                             return 0;
                         });
    double engine = 0, plain = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ConvertGenerateSave(page, engineFile);
        const double engineSeconds = Seconds(start);
        const Clock::time_point plainStart = Clock::now();
        if (!win::ReplaceFileAtomically(plainFile, bytes)) std::abort();
        const double plainSeconds = Seconds(plainStart);
        state.SetIterationTime(engineSeconds);
        engine += engineSeconds;
        plain += plainSeconds;
    }
    state.counters["lines"] = static_cast<double>(std::count(bytes.begin(), bytes.end(), '\n'));
    state.counters["engine_s"] = engine / static_cast<double>(state.iterations());
    state.counters["plain_write_s"] = plain / static_cast<double>(state.iterations());
    state.counters["ratio"] = engine / plain;
}

void BM_BriskoLargestWindowPicture(benchmark::State& state) {
    const image::Image black = image::Image::Create(650 / Divisor(), 550 / Divisor(), 24).value();
    for (auto _ : state) ConvertGenerateSave(black, Folder() / "window.tap");
}

BENCHMARK(BM_BriskoA4PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BriskoA4AgainstPlainWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_BriskoLargestWindowPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (Folder().empty()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    return 0;
}
