// The trimmed offset of a closed, noisy polygon of 2,500, 5,000 and 10,000 vertices by ±2 mm
// with each corner type, against shapely (GEOS, with its default mitre limit, which is ours)
// buffering the same polygon in the same run. The counter "ratio" is our time over GEOS's (below
// 1: ours is faster); "shapely_ms" is GEOS's time per offset. Beside it libpolyclipping's
// ClipperOffset of the same points ("clipper_ratio", "clipper_ms"): round corners to within 1 µm,
// squared corners for bevels, the same mitre limit. And a contour noisy enough to double back on
// itself, grown by 2 mm with each corner type. And a dense zigzag whose offset's corner pieces
// each cross about a hundred others, with round and with extended corners. And a jagged ring of
// many short sides against Clipper; and contours far smaller than the distance, whose raw offset
// pieces nearly all cross one another, at growing numbers of sides ("peak_mb" is the process's
// peak resident size so far: run a row on its own with --benchmark_filter to read it; "row_mb" is
// how far the row's own offsets raised the resident size above what it was when the row began).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <polyclipping/clipper.hpp>

#include "bench/PeakMemory.h"
#include "platform/ge/Polyline2d.h"

namespace {

constexpr double kDistance = 2.0;

// A wavy ring of radius about 100 mm with seven lobes and a little noise on every vertex, so
// that both sides have thousands of small corners, convex and concave, to join and trim.
const ge::Polyline2d& NoisyPolygon(int vertices) {
    static std::map<int, ge::Polyline2d> made;
    if (const auto it = made.find(vertices); it != made.end()) return it->second;
    const ge::Polyline2d polygon = [vertices] {
        unsigned long long state = 7;
        std::vector<ge::Point2d> points;
        for (int i = 0; i < vertices; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const double noise = (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.1;
            const double a = 2 * std::numbers::pi * i / vertices;
            const double r = 100.0 + 8.0 * std::sin(7 * a) + noise;
            points.push_back({r * std::cos(a), r * std::sin(a)});
        }
        points.push_back(points.front());
        return ge::Polyline2d(points);
    }();
    return made.emplace(vertices, polygon).first->second;
}

// A contour traced from a noisy scan: 10,000 vertices round a circle of radius 100 mm, each
// moved up to 1.5 mm either way in x and in y, twenty times the spacing, so that the contour
// doubles back on itself all the time: most corners are sharp, many nearly reversals.
constexpr int kSpikes = 10000;
constexpr double kSpikeNoise = 3.0;  // the span of the moves

const ge::Polyline2d& SpikyPolygon() {
    static const ge::Polyline2d polygon = [] {
        unsigned long long state = 11;
        auto noise = [&state] {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * kSpikeNoise;
        };
        std::vector<ge::Point2d> points;
        for (int i = 0; i < kSpikes; ++i) {
            const double a = 2 * std::numbers::pi * i / kSpikes;
            points.push_back({100.0 * std::cos(a) + noise(), 100.0 * std::sin(a) + noise()});
        }
        points.push_back(points.front());
        return ge::Polyline2d(points);
    }();
    return polygon;
}

const char* const kJoins[] = {"round", "bevel", "mitre"};

// GEOS's best seconds for one buffer of the polygon (counter-clockwise: a positive distance of
// ours shrinks it, which is GEOS's negative buffer), or a negative value when shapely cannot run.
double ShapelySeconds(int corner, double distance, int vertices) {
    // A smoke run (ORVANE_BENCH_SMOKE) checks that the benchmark runs, not how it compares:
    // starting Python and shapely would take most of its time.
    if (std::getenv("ORVANE_BENCH_SMOKE")) return -1.0;
    static std::map<std::tuple<int, double, int>, double> cache;
    const auto key = std::make_tuple(corner, distance, vertices);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    // A file of our own under a fresh name: a fixed name in the shared folder could be another's.
    std::string pattern = (std::filesystem::temp_directory_path() / "ge_offset_bench_XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return cache[key] = -1.0;
    const std::filesystem::path points = pattern;
    if (FILE* out = fdopen(fd, "w")) {
        for (const ge::Point2d& p : NoisyPolygon(vertices).points()) std::fprintf(out, "%.17g %.17g\n", p.x, p.y);
        std::fclose(out);
    } else {
        close(fd);
    }
    const std::string script =
        "import sys, time, numpy\n"
        "from shapely.geometry import Polygon\n"
        "poly = Polygon(numpy.loadtxt(sys.argv[1]))\n"
        "join = {'round': 1, 'mitre': 2, 'bevel': 3}[sys.argv[3]]\n"
        "best = 1e9\n"
        "for _ in range(5):\n"
        "    t = time.perf_counter()\n"
        "    poly.buffer(-float(sys.argv[2]), resolution=16, join_style=join, mitre_limit=5)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "print(best)\n";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + points.string() + "' " +
                                std::to_string(distance) + " " + kJoins[corner] + " 2>/dev/null";
    double seconds = -1.0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1.0;
        pclose(pipe);
    }
    std::filesystem::remove(points);
    return cache[key] = seconds;
}

// ClipperOffset's best seconds over five offsets of the ring by our `distance`.
double ClipperSecondsOf(const ge::Polyline2d& polygon, int corner, double distance) {
    constexpr double kScale = 1e6;  // Clipper works in integers: nanometres
    ClipperLib::Path path;
    const std::vector<ge::Point2d>& ring = polygon.points();
    for (size_t k = 0; k + 1 < ring.size(); ++k) {
        path.push_back({static_cast<ClipperLib::cInt>(std::lround(ring[k].x * kScale)),
                        static_cast<ClipperLib::cInt>(std::lround(ring[k].y * kScale))});
    }
    const ClipperLib::JoinType joins[] = {ClipperLib::jtRound, ClipperLib::jtSquare, ClipperLib::jtMiter};
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        ClipperLib::ClipperOffset offset(5.0, 0.001 * kScale);
        offset.AddPath(path, joins[corner], ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        offset.Execute(solution, -distance * kScale);
        benchmark::DoNotOptimize(solution.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double ClipperSeconds(int corner, double distance, int vertices) {
    return ClipperSecondsOf(NoisyPolygon(vertices), corner, distance);
}

// Offsets the curve once per iteration of the state; the number of curves of the last offset. The
// seconds of the offsets alone are added to `seconds` when given (a ratio to another tool's time
// must not count the benchmark's own bookkeeping).
size_t TimeTrimmedOffsets(benchmark::State& state, const ge::Polyline2d& curve, double distance, int corner,
                          double* seconds = nullptr) {
    size_t curves = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<ge::CurvePtr> result;
        curve.getTrimmedOffset(distance, result, static_cast<ge::OffsetCrvExtType>(corner));
        if (seconds) *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        curves = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    return curves;
}

void BM_TrimmedOffset(benchmark::State& state) {
    const int corner = static_cast<int>(state.range(0));
    const double distance = state.range(1) > 0 ? kDistance : -kDistance;
    const int vertices = static_cast<int>(state.range(2));
    const ge::Polyline2d& polygon = NoisyPolygon(vertices);
    const double shapely = ShapelySeconds(corner, distance, vertices);
    double ours = 0.0;
    const size_t curves = TimeTrimmedOffsets(state, polygon, distance, corner, &ours);
    state.SetLabel(std::string(kJoins[corner]) + (distance > 0 ? " inwards" : " outwards"));
    state.counters["curves"] = static_cast<double>(curves);
    if (shapely > 0.0) {
        state.counters["shapely_ms"] = shapely * 1e3;
        state.counters["ratio"] = ours / state.iterations() / shapely;
    }
    const double clipper = ClipperSeconds(corner, distance, vertices);
    state.counters["clipper_ms"] = clipper * 1e3;
    state.counters["clipper_ratio"] = ours / state.iterations() / clipper;
}

BENCHMARK(BM_TrimmedOffset)->ArgsProduct({{0, 1, 2}, {1, -1}, {2500, 5000, 10000}})->Unit(benchmark::kMillisecond);

// The spiky contour grown by 2 mm with each corner type: the sharp corners' extended tips are cut
// off at the mitre limit, so that extended corners cost about what round ones do.
void BM_SpikyOffset(benchmark::State& state) {
    const int corner = static_cast<int>(state.range(0));
    const ge::Polyline2d& polygon = SpikyPolygon();
    const size_t curves = TimeTrimmedOffsets(state, polygon, -kDistance, corner);
    state.SetLabel(std::string(kJoins[corner]) + " outwards");
    state.counters["curves"] = static_cast<double>(curves);
}

BENCHMARK(BM_SpikyOffset)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The top of a block as a zigzag of `segments` sides, 0.01 mm apart and 10 mm high, grown by 1 mm.
// The corner pieces of the offset lie a hundred deep across one another: about 100 crossings per
// side with round corners, 300 with extended ones, whose squared-off tips (like the joins across
// the valleys) run along one another, so that most cuts leave the winding number to be counted
// afresh. The time should grow with the number of sides.
constexpr double kZigzagPitch = 0.01;
constexpr double kZigzagHeight = 10.0;
constexpr double kZigzagDistance = 1.0;

ge::Polyline2d Zigzag(int segments) {
    std::vector<ge::Point2d> points;
    for (int i = 0; i <= segments; ++i) points.push_back({i * kZigzagPitch, i % 2 == 1 ? kZigzagHeight : 0.0});
    points.push_back({segments * kZigzagPitch, -5.0});
    points.push_back({0.0, -5.0});
    points.push_back(points.front());
    return ge::Polyline2d(points);
}

void BM_ZigzagOffset(benchmark::State& state) {
    const int corner = static_cast<int>(state.range(0));
    const ge::Polyline2d zigzag = Zigzag(static_cast<int>(state.range(1)));
    const size_t curves = TimeTrimmedOffsets(state, zigzag, kZigzagDistance, corner);
    state.SetLabel(std::string(kJoins[corner]) + " outwards");
    state.counters["curves"] = static_cast<double>(curves);
    state.counters["segments_per_s"] =
        benchmark::Counter(static_cast<double>(state.range(1)), benchmark::Counter::kIsIterationInvariantRate);
}

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmark still runs.
void ZigzagSizes(benchmark::internal::Benchmark* benchmark) {
    const bool smoke = std::getenv("ORVANE_BENCH_SMOKE") != nullptr;
    for (int corner : {0, 2})
        for (int segments : smoke ? std::vector<int>{200} : std::vector<int>{2500, 5000, 10000})
            benchmark->Args({corner, segments});
}

BENCHMARK(BM_ZigzagOffset)->Apply(ZigzagSizes)->Unit(benchmark::kMillisecond);

// A jagged ring: 10,000 vertices at evenly spaced angles, each at 100 mm ± 3 mm (uniform, drawn
// per vertex), so that most sides are far shorter than the offset distance and steep to the
// ring. Offset by +2 mm (inwards) with round corners; "clipper_ratio" is our time over Clipper's
// in the same run (goal: at most 0.5).
constexpr int kJaggedVertices = 10000;
constexpr double kJaggedSpread = 6.0;

const ge::Polyline2d& JaggedRing() {
    static const ge::Polyline2d ring = [] {
        unsigned long long state = 5;
        std::vector<ge::Point2d> points;
        for (int i = 0; i < kJaggedVertices; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const double r = 100.0 + (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * kJaggedSpread;
            const double a = 2 * std::numbers::pi * i / kJaggedVertices;
            points.push_back({r * std::cos(a), r * std::sin(a)});
        }
        points.push_back(points.front());
        return ge::Polyline2d(points);
    }();
    return ring;
}

void BM_JaggedRingOffset(benchmark::State& state) {
    const ge::Polyline2d& ring = JaggedRing();
    double ours = 0.0;
    const size_t curves =
        TimeTrimmedOffsets(state, ring, kDistance, static_cast<int>(ge::OffsetCrvExtType::kFillet), &ours);
    const double clipper = ClipperSecondsOf(ring, 0, kDistance);
    state.SetLabel("round inwards");
    state.counters["curves"] = static_cast<double>(curves);
    state.counters["clipper_ms"] = clipper * 1e3;
    state.counters["clipper_ratio"] = ours / state.iterations() / clipper;
    state.counters["peak_mb"] = bench_support::PeakMemoryKb() / 1024.0;
}

BENCHMARK(BM_JaggedRingOffset)->Unit(benchmark::kMillisecond);

// A contour far smaller than the distance, as a route file with a 248 mm tool round a 10 mm
// contour gives it: a 10 mm line, then three quarters of a circle of radius 10 mm in `sides`
// short sides turning right, open, offset by the tool's radius (124 mm) with extended corners on
// the inside (where the offset vanishes and every raw piece crosses nearly every other one) and on
// the outside. And a closed ring of spikes, its corners alternately at radius 100 and 50 mm, grown
// by 3 mm. The time should grow with the number of sides times its logarithm, the memory with it.
ge::Polyline2d LineThenArc(int sides) {
    std::vector<ge::Point2d> points{{-10, 10}};
    for (int i = 0; i <= sides; ++i) {
        const double a = std::numbers::pi / 2 - 1.5 * std::numbers::pi * i / sides;
        points.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    return ge::Polyline2d(points);
}

ge::Polyline2d SpikeRing(int sides) {
    std::vector<ge::Point2d> points;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * std::numbers::pi * i / sides, r = i % 2 == 0 ? 100.0 : 50.0;
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    points.push_back(points.front());
    return ge::Polyline2d(points);
}

// Half a circle of radius 200 mm in `sides` short sides, then a 50 mm line, offset on its inside
// by the circle's radius, as a route file whose tool's radius is that of an arc it cuts gives it:
// every side's offset passes within a hair of the centre, where they all cross.
ge::Polyline2d ArcAtTheToolsRadius(int sides) {
    std::vector<ge::Point2d> points;
    for (int i = 0; i <= sides; ++i) {
        const double a = std::numbers::pi - std::numbers::pi * i / sides;
        points.push_back({200 + 200 * std::cos(a), 200 * std::sin(a)});
    }
    points.push_back({400, -50});
    return ge::Polyline2d(points);
}

void BM_SmallContourOffset(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const int sides = static_cast<int>(state.range(1));
    const int corner = static_cast<int>(state.range(2));
    // 0: inside of the arc, 1: its outside, 2: the spikes grown, 3: a half circle by its radius
    const ge::Polyline2d contour = shape == 2   ? SpikeRing(sides)
                                   : shape == 3 ? ArcAtTheToolsRadius(sides)
                                                : LineThenArc(sides);
    const double distance = shape == 0 ? -124.0 : shape == 1 ? 124.0 : shape == 2 ? -3.0 : -200.0;
    const bool rowPeak = bench_support::ResetPeakMemory();
    const double residentKb = bench_support::ResidentMemoryKb();
    const size_t curves = TimeTrimmedOffsets(state, contour, distance, corner);
    if (rowPeak) state.counters["row_mb"] = (bench_support::PeakMemoryKb() - residentKb) / 1024.0;
    const char* const shapes[] = {"arc inside 124", "arc outside 124", "spikes grown 3", "arc inside by its radius"};
    state.SetLabel(std::string(shapes[shape]) + " " + kJoins[corner]);
    state.counters["curves"] = static_cast<double>(curves);
    state.counters["sides_per_s"] = benchmark::Counter(sides, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_mb"] = bench_support::PeakMemoryKb() / 1024.0;
}

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmark still runs.
void SmallContourSizes(benchmark::internal::Benchmark* benchmark) {
    const bool smoke = std::getenv("ORVANE_BENCH_SMOKE") != nullptr;
    for (int shape : {0, 1, 2})
        for (int corner : {0, 2})
            for (int sides : smoke ? std::vector<int>{200} : std::vector<int>{2500, 10000, 40000})
                benchmark->Args({shape, sides, corner});
    // Its crossings grow with the square of the sides, whatever is done with them.
    for (int corner : {0, 2})
        for (int sides : smoke ? std::vector<int>{100} : std::vector<int>{800, 1600, 3200})
            benchmark->Args({3, sides, corner});
}

BENCHMARK(BM_SmallContourOffset)->Apply(SmallContourSizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
