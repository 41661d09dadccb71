// The Illustrator reader over a generated document of about 20 MB: 100,000 four-segment paths and
// two 1000 x 1000 24-bit rasters in hexadecimal, through Import (the images written as BMP files
// beside it and removed between iterations). peak_MB is the process's peak resident size (shared
// libraries and start-up included); import_MB is what Import itself adds: the largest rise of the
// resident size during one Import above the size just before it (the kernel's peak is reset through
// /proc/self/clear_refs). Both are to be set against the file's size. A smoke run (ORVANE_BENCH_SMOKE) reads a
// hundredth of the paths and 100 x 100 rasters.
//
// Yardstick: Ghostscript's bounding-box device on the same file, a whole process (child CPU time,
// start-up included), when gs is installed.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/ChildProcess.h"
#include "commands/formats/postscript/AiImporter.h"

namespace {

using namespace kestrix;

bool AiBenchSmoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

std::filesystem::path AiBenchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-ai-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return std::filesystem::path();
        setenv("ORVANE_DATA_DIR", pattern.c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void AppendRaster(std::ofstream& out, int side, int shift) {
    out << "%AI5_BeginRaster\n[0.5 0 0 0.5 " << shift << " 800] 0 0 0 0 " << side << ' ' << side
        << " 8 3 0 0 0 XI\n%%BeginData: " << 6 * side * side + 2 * side << '\n';
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    for (int y = 0; y < side; ++y) {
        line.assign("%");
        for (int x = 0; x < 3 * side; ++x) {
            const int value = (x * 7 + y * 3 + shift) & 0xFF;
            line.push_back(digits[value >> 4]);
            line.push_back(digits[value & 15]);
        }
        out << line << '\n';
    }
    out << "%%EndData\n%AI5_EndRaster\n";
}

std::string AiBenchFile() {
    const int paths = AiBenchSmoke() ? 1000 : 100000;
    const int side = AiBenchSmoke() ? 100 : 1000;
    const auto path = AiBenchFolder() / ("drawing-" + std::to_string(paths) + ".ai");
    if (std::filesystem::exists(path)) return path.string();
    std::ofstream out(path, std::ios::binary);
    out << "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 7.0\n%%BoundingBox: 0 0 1000 1000\n%AI5_BeginLayer\n";
    for (int n = 0; n < paths; ++n) {
        const double x = (n * 37) % 900 + 0.25, y = (n * 101) % 900 + 0.5;
        out << "0 0 0 " << (n % 2) << " K\n"
            << x << ' ' << y << " m\n"
            << x + 20 << ' ' << y << " l\n"
            << x + 30 << ' ' << y + 5 << ' ' << x + 30 << ' ' << y + 15 << ' ' << x + 20 << ' ' << y + 20 << " c\n"
            << x << ' ' << y + 20 << " L\n"
            << x << ' ' << y << " l\nf\n";
    }
    AppendRaster(out, side, 10);
    AppendRaster(out, side, 600);
    out << "%AI5_EndLayer--\n";
    return path.string();
}

void RemoveAiBenchImages() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(AiBenchFolder(), error))
        if (entry.path().extension() == ".bmp") std::filesystem::remove(entry.path(), error);
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long AiBenchStatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Resets the peak resident size to the present one; false where the kernel does not offer it.
bool ResetAiBenchPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

void Import(benchmark::State& state) {
    const std::string path = AiBenchFile();
    AiImporter reader;
    reader.SetFileName(path);
    long importPeakKb = -1;
    for (auto _ : state) {
        state.PauseTiming();
        const bool peakReset = ResetAiBenchPeak();
        const long beforeKb = AiBenchStatusKb("VmRSS");
        state.ResumeTiming();
        ImportData summary;
        GeoEntityList items;
        if (!reader.Import(&summary, items)) state.SkipWithError("the document was not read");
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        const long peakKb = AiBenchStatusKb("VmHWM");
        if (peakReset && beforeKb >= 0 && peakKb >= beforeKb) importPeakKb = std::max(importPeakKb, peakKb - beforeKb);
        FreeGeoEntityList(items);
        RemoveAiBenchImages();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (importPeakKb >= 0) state.counters["import_MB"] = static_cast<double>(importPeakKb) / 1024.0;
}

// gs -q -dNOPAUSE -dBATCH -sDEVICE=bbox file, its CPU time as the iteration's time.
void GhostscriptBoundingBox(benchmark::State& state) {
    if (AiBenchSmoke() || std::system("command -v gs > /dev/null 2>&1") != 0) {
        state.SkipWithError("no comparison in a smoke run, or gs is not installed");
        return;
    }
    const std::string path = AiBenchFile();
    // The document's operators in PostScript, so that gs paints every path (the raster data are
    // comment lines to it).
    const std::string prolog = (AiBenchFolder() / "prolog.ps").string();
    std::ofstream(prolog) << "/m {moveto} def /l {lineto} def /L {lineto} def /c {curveto} def\n"
                             "/K {pop pop pop pop} def /f {fill} def /XI {12 {pop} repeat} def\n";
    bench_support::TimeChildren(state, {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dNOSAFER", "-sDEVICE=bbox", prolog, path},
                                true);
}

BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GhostscriptBoundingBox)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
