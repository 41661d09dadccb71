// The route reader over a file of 5,000 contours cut under G41, each a rounded rectangle of eight
// segments (four straight cuts, four corner arcs), through Import: reading, closing, joining,
// offsetting by the tool radius and making the machine-engrave entities. Goal: at most 2 s. The
// counter "contours_per_s" is the rate; "shapely_s" is shapely buffering the same contours by the
// same radius in the same run (the offsets alone, without reading). A smoke run
// (ORVANE_BENCH_SMOKE) reads a hundredth of it and leaves shapely out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchDataFolder.h"
#include "commands/formats/drill/RouteImporter.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "platform/com/Runtime.h"
#include "tests/commands/formats/RoundedContours.h"
#include "tests/support/Oracle.h"

namespace {

using namespace kestrix;

bool RouteBenchSmoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }
int RouteBenchContours() { return RouteBenchSmoke() ? 50 : 5000; }
constexpr double kRouteBenchToolRadius = 0.5;

bench_support::BenchDataFolder& RouteBenchFolder() {
    static bench_support::BenchDataFolder folder("orvane-route-bench");
    return folder;
}

struct RouteBenchWork {
    std::string path;
    std::string polygons;  // the same contours for shapely: their count, then each one
};

const RouteBenchWork& RouteBenchFile() {
    static const RouteBenchWork work = [] {
        RouteBenchWork w;
        const int count = RouteBenchContours();
        w.path = (RouteBenchFolder().Path() / ("contours-" + std::to_string(count) + ".rou")).string();
        std::ofstream out(w.path, std::ios::binary);
        out << "M48\nMETRIC\nT1C1.0\n%\nG41\nT1\n";
        std::string list;
        for (int n = 0; n < count; ++n) {
            const double x = (n % 100) * 12.0, y = (n / 100) * 10.0;
            const double width = 6.0 + (n % 7) * 0.5, height = 4.0 + (n % 5) * 0.5;
            const PointArray rectangle{{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}, {x, y}};
            const auto contour = route_test::RoundCorners(rectangle, 1.0, 0.2);
            out << contour.path;
            list += "\n" + testing_support::Points(contour.outline);
        }
        out << "M30\n";
        w.polygons = std::to_string(count) + list;
        return w;
    }();
    return work;
}

// Shapely's seconds for the same offsets (inwards: G41 on counter-clockwise contours), or a
// negative value when it cannot run.
double RouteShapelySeconds() {
    if (RouteBenchSmoke()) return -1.0;
    testing_support::Oracle oracle;
    oracle.Add("time", "seconds",
               testing_support::Num(-kRouteBenchToolRadius) + " mitre 16\n" + RouteBenchFile().polygons);
    const auto answers = oracle.Run();
    const auto seconds = answers.find("seconds");
    return seconds == answers.end() || seconds->second.empty() ? -1.0 : seconds->second.front();
}

void ReadRouteContours(benchmark::State& state) {
    com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                              &com::CreateObject<UxDbMachineEngrave>);
    const RouteBenchWork& work = RouteBenchFile();
    const double shapely = RouteShapelySeconds();
    double seconds = 0.0;
    for (auto _ : state) {
        RouteImporter reader;
        reader.LoadSettings();
        reader.SetFileName(work.path);
        ImportData summary;
        GeoEntityList items;
        const auto start = std::chrono::steady_clock::now();
        if (!reader.Import(&summary, items)) state.SkipWithError("the file was not read");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        state.counters["items"] = static_cast<double>(items.size());
        FreeGeoEntityList(items);
        state.ResumeTiming();
    }
    state.counters["contours_per_s"] = RouteBenchContours() * static_cast<double>(state.iterations()) / seconds;
    if (shapely > 0.0)
        state.counters["shapely_s"] = shapely;
    else
        state.SetLabel("shapely not timed");
    com::RevokeClass(CLSID_UxDbMachineEngrave);
}

BENCHMARK(ReadRouteContours)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
