// Engrave scan lines of an A4 page at 300 dpi (2480 x 3508 pixels) of seeded black shapes, one
// line per pixel row, from a 24-bit and a 1-bit .bmp whose bytes are in the page cache, reading
// included. The same run times a memcpy of the pixel bytes (best of 20) and reports the
// generation time over it (gen_over_memcpy; the goal for the 24-bit image is 3 or less) and the
// lines per second. Outline: one outline of 500,000 points crossed by 4,000 lines (goal 0.2 s).
// A smoke run (ORVANE_BENCH_SMOKE) uses a tenth of each side and of the outline.
//
// Yardstick: 3,508 lines of 210 mm at 1,000 mm/s engrave for about 12 minutes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "app/technics/raster/ScanLineGenerator.h"
#include "bench/BenchDataFolder.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"

namespace {

constexpr double kPageWidth = 210.0, kPageHeight = 297.0;

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }
int PageWidth() { return Smoke() ? 248 : 2480; }
int PageHeight() { return Smoke() ? 351 : 3508; }

const bench_support::BenchDataFolder& DataFolder() {
    static const bench_support::BenchDataFolder folder("orvane-scanlines-bench");
    return folder;
}

// Seeded black rectangles and discs on white, one byte per pixel (1 black), row 0 at the top.
std::vector<uint8_t> Page(int width, int height) {
    std::vector<uint8_t> dark(static_cast<size_t>(width) * height, 0);
    std::mt19937 random(2480);
    std::uniform_int_distribution<int> px(0, width - 1), py(0, height - 1), size(width / 40, width / 6);
    for (int shape = 0; shape < 300; ++shape) {
        const int cx = px(random), cy = py(random), r = size(random);
        const bool disc = shape % 2 == 0;
        for (int y = std::max(0, cy - r); y < std::min(height, cy + r); ++y) {
            for (int x = std::max(0, cx - r); x < std::min(width, cx + r); ++x) {
                if (!disc || (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
                    dark[static_cast<size_t>(y) * width + x] = 1;
            }
        }
    }
    return dark;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bottom-up .bmp of the page; `pixelBytes` gets the size of its pixel array.
std::string WriteBmp(const std::vector<uint8_t>& dark, int width, int height, int bits, size_t& pixelBytes) {
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t offset = bits == 1 ? 62 : 54;
    pixelBytes = stride * height;
    std::vector<uint8_t> b(offset + pixelBytes, 0);
    b[0] = 'B', b[1] = 'M';
    PutU32(b, 2, static_cast<uint32_t>(b.size()));
    PutU32(b, 10, static_cast<uint32_t>(offset));
    PutU32(b, 14, 40);
    PutU32(b, 18, static_cast<uint32_t>(width));
    PutU32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1, b[28] = static_cast<uint8_t>(bits);
    if (bits == 1) std::fill(b.begin() + 54, b.begin() + 58, 255);  // entry 0 white: bit 1 engraves
    for (int row = 0; row < height; ++row) {
        uint8_t* out = b.data() + offset + stride * row;
        const uint8_t* in = dark.data() + static_cast<size_t>(height - 1 - row) * width;
        for (int x = 0; x < width; ++x) {
            if (bits == 1) {
                if (in[x]) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                std::memset(out + 3 * x, in[x] ? 0 : 255, 3);
            }
        }
    }
    const std::string name = (DataFolder().Path() / ("page" + std::to_string(bits) + ".bmp")).string();
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return name;
}

double BestMemcpySeconds(size_t bytes) {
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

int RunGenerator(std::vector<kestrix::GeoEntity*> items, double step, technics::ScanLineList& lines) {
    technics::ScanLineGenerator generator;
    generator.step = step;
    generator.Load(items);
    lines.clear();
    return generator.Run(lines);
}

void Image(benchmark::State& state) {
    ui::ModalScript::Instance().Start();
    const int bits = static_cast<int>(state.range(0));
    const int width = PageWidth(), height = PageHeight();
    size_t pixelBytes = 0;
    kestrix::GeoImageEntity item(WriteBmp(Page(width, height), width, height, bits, pixelBytes));
    item.SetBounds(0.0, kPageWidth, 0.0, kPageHeight);
    const double step = kPageHeight / height;
    technics::ScanLineList lines;
    RunGenerator({&item}, step, lines);  // brings the file into the page cache
    const double memcpySeconds = BestMemcpySeconds(pixelBytes);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!RunGenerator({&item}, step, lines)) state.SkipWithError("the image was not read");
        benchmark::DoNotOptimize(lines.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRun = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["memcpy_ms"] = memcpySeconds * 1e3;
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["gen_over_memcpy"] = perRun / memcpySeconds;
    state.counters["lines_per_s"] = static_cast<double>(lines.size()) / perRun;
}

void Outline(benchmark::State& state) {
    ui::ModalScript::Instance().Start();
    const int points = Smoke() ? 50000 : 500000;
    const int lineCount = Smoke() ? 400 : 4000;
    kestrix::PointArray outline;
    outline.reserve(points + 1);
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        const double r = 100.0 + 5.0 * std::sin(200.0 * a);
        outline.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    outline.push_back(outline.front());
    kestrix::GeoCurveEntity item(std::make_unique<ge::Polyline2d>(std::move(outline)));
    const double step = 210.0 / lineCount;
    technics::ScanLineList lines;
    for (auto _ : state) {
        if (!RunGenerator({&item}, step, lines)) state.SkipWithError("the outline was not scanned");
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}

BENCHMARK(Image)->Arg(24)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Outline)->Unit(benchmark::kMillisecond);

}  // namespace
