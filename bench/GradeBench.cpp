// Grade engraving of two layers, its three phases timed apart: build (outlines drawn into the
// 1-bit mask and read back), ramp (distance levels, repair, the 24-bit picture written) and scan
// (the scan lines read from that picture in grey mode, step 0.1).
//   text:     a 100 x 100 layer of 400 ring glyphs at 32 pixels per unit (3200 x 3200), G 1.2
//   outlines: a 1000 x 600 layer (a 720-point star with holes) at 8 pixels per unit (8000 x 4800)
// Goal: each phase at most 3 times scipy's distance_transform_edt on the same mask; with
// ORVANE_GRADE_MASK_DIR set the masks are copied there, and bench/grade_edt_time.py MASK prints
// scipy's time. A smoke run (ORVANE_BENCH_SMOKE) uses a tenth of each side.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "app/technics/raster/GradeBitmap.h"
#include "app/technics/raster/ScanLineGenerator.h"
#include "bench/BenchDataFolder.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"

namespace {

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }
double Scale() { return Smoke() ? 0.1 : 1.0; }

const bench_support::BenchDataFolder& DataFolder() {
    static const bench_support::BenchDataFolder folder("orvane-grade-bench");
    return folder;
}

std::unique_ptr<kestrix::GeoEntity> Outline(kestrix::PointArray points) {
    return std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points)));
}

kestrix::PointArray Square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

// Rings of 4 x 4 units with a 2 x 2 hole, 5 units apart: letters of a 100 x 100 text block.
kestrix::GeoEntityList TextLayer(double side) {
    kestrix::GeoEntityList items;
    for (double y = 0; y + 4 <= side; y += 5) {
        for (double x = 0; x + 4 <= side; x += 5) {
            items.push_back(Outline(Square(x, y, 4)));
            items.push_back(Outline(Square(x + 1, y + 1, 2)));
        }
    }
    return items;
}

// A star of 720 points filling width x height, with a row of round holes.
kestrix::GeoEntityList OutlineLayer(double width, double height) {
    kestrix::GeoEntityList items;
    kestrix::PointArray star;
    for (int k = 0; k <= 720; ++k) {
        const double a = 2 * M_PI * k / 720, r = (k % 2 ? 0.8 : 1.0) * 0.5;
        star.emplace_back(width * (0.5 + r * std::cos(a)), height * (0.5 + r * std::sin(a)));
    }
    items.push_back(Outline(std::move(star)));
    for (int i = 1; i < 8; ++i) {
        kestrix::PointArray hole;
        for (int k = 0; k <= 72; ++k) {
            const double a = 2 * M_PI * k / 72;
            hole.emplace_back(width * i / 8 + height * 0.03 * std::cos(a), height * 0.5 + height * 0.03 * std::sin(a));
        }
        items.push_back(Outline(std::move(hole)));
    }
    return items;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void RunGrade(benchmark::State& state, const kestrix::GeoEntityList& items, std::int32_t resolution, const char* name) {
    ui::ModalScript::Instance().Start();
    std::vector<kestrix::GeoEntity*> pointers;
    for (const auto& item : items) pointers.push_back(item.get());
    const std::filesystem::path folder = DataFolder().Path();
    for (auto _ : state) {
        std::filesystem::remove(folder / "gradeCurve.bmp");
        std::filesystem::remove(folder / "grade24bit.bmp");
        auto start = std::chrono::steady_clock::now();
        technics::GradeBitmap grade;
        grade.gradeWidth = 1.2;
        grade.resolution = resolution;
        grade.maskFile = folder / "gradeCurve.bmp";
        if (grade.Build(pointers) != 1) state.SkipWithError("build failed");
        state.counters["build_s"] = Seconds(start);
        state.counters["pixels"] = static_cast<double>(grade.width) * grade.height;
        start = std::chrono::steady_clock::now();
        if (grade.MakeGrade(folder / "grade24bit.bmp") != 1) state.SkipWithError("ramp failed");
        state.counters["ramp_s"] = Seconds(start);
        start = std::chrono::steady_clock::now();
        kestrix::GeoImageEntity image((folder / "grade24bit.bmp").string());
        image.SetBounds(grade.xmin, grade.xmax, grade.ymin, grade.ymax);
        technics::ScanLineGenerator generator;
        generator.greyMode = 1;
        kestrix::GeoEntity* const imageItem = &image;
        generator.Load({&imageItem, 1});
        technics::ScanLineList lines;
        if (generator.Run(lines) != 1) state.SkipWithError("scan failed");
        state.counters["scan_s"] = Seconds(start);
        state.counters["lines"] = static_cast<double>(lines.size());
    }
    if (const char* keep = std::getenv("ORVANE_GRADE_MASK_DIR")) {
        std::filesystem::copy_file(folder / "gradeCurve.bmp",
                                   std::filesystem::path(keep) / (std::string(name) + ".bmp"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ui::ModalScript::Instance().Stop();
}

void BM_GradeText(benchmark::State& state) { RunGrade(state, TextLayer(100 * Scale()), 32, "text"); }
void BM_GradeOutlines(benchmark::State& state) {
    RunGrade(state, OutlineLayer(1000 * Scale(), 600 * Scale()), 8, "outlines");
}

BENCHMARK(BM_GradeText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GradeOutlines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
