// The lead-line path builder on a sheet of parts: 5,000 closed contours of 200 points, each built
// with a kerf offset of 0.1 and arc leads, on an application of libUx.so. Beside it, as a
// yardstick, libpolyclipping's ClipperOffset on the same points (the offset alone).
//
// Goal (optimised build): all 5,000 paths within 1 s.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "commands/machining/LeadLineBuilder.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"

namespace {

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

constexpr int kPointsPerContour = 200;

// A wobbly ring of 200 points, counter-clockwise and closed, one per 30 mm cell of the sheet.
std::vector<ge::Point2d> Contour(int index) {
    const double cx = 30.0 * (index % 100), cy = 30.0 * (index / 100);
    std::vector<ge::Point2d> points;
    for (int i = 0; i < kPointsPerContour; ++i) {
        const double a = 2 * std::numbers::pi * i / kPointsPerContour;
        const double r = 10 + std::sin(5 * a + index);
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    points.push_back(points.front());
    return points;
}

com::ComPtr<kestrix::UxDbMachineEngrave> Part(const std::vector<ge::Point2d>& points) {
    auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const ge::Point2d& p : points) polyline->Add(p.x, p.y);
    auto entity = com::MakeObject<kestrix::UxDbMachineEngrave>();
    entity->put_Geometry(polyline.As<IUxGeEntity2d>().Get());
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    for (const auto& [key, value] : {std::pair<const char16_t*, const char16_t*>{u"Lead_Valid", u"1"},
                                     {u"Lead_fKnifeGapOffset", u"0.1"},
                                     {u"Lead_nOffsetType", u"0"},
                                     {u"Lead_nInType", u"0"},
                                     {u"Lead_fInArcRadius", u"1"},
                                     {u"Lead_nOutType", u"0"},
                                     {u"Lead_fOutArcRaius", u"1"}})
        attributes->SetAttrib(com::Bstr(key), com::Bstr(value));
    return entity;
}

void BM_LeadPathApply(benchmark::State& state) {
    std::vector<com::ComPtr<kestrix::UxDbMachineEngrave>> parts;
    for (int i = 0; i < Scaled(5000); ++i) parts.push_back(Part(Contour(i)));
    for (auto _ : state) {
        int built = 0;
        for (const auto& part : parts) {
            kestrix::LeadLineBuilder builder;
            builder.entity = com::ComPtr<IUxDbEntity>(static_cast<IUxDbEntity*>(part.Get()));
            built += builder.Apply();
        }
        if (built != static_cast<int>(parts.size())) state.SkipWithError("a path was not built");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(parts.size()));
}
BENCHMARK(BM_LeadPathApply)->Unit(benchmark::kMillisecond);

void BM_ClipperOffsetYardstick(benchmark::State& state) {
    if (std::getenv("ORVANE_BENCH_SMOKE")) {
        state.SkipWithError("yardstick skipped in a smoke run");
        return;
    }
    constexpr double kScale = 1e6;  // Clipper works in integers
    std::vector<ClipperLib::Path> paths;
    for (int i = 0; i < 5000; ++i) {
        ClipperLib::Path path;
        const auto points = Contour(i);
        for (size_t k = 0; k + 1 < points.size(); ++k)
            path.push_back({static_cast<ClipperLib::cInt>(points[k].x * kScale),
                            static_cast<ClipperLib::cInt>(points[k].y * kScale)});
        paths.push_back(std::move(path));
    }
    for (auto _ : state) {
        size_t results = 0;
        for (const auto& path : paths) {
            ClipperLib::ClipperOffset offset;
            offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            offset.Execute(solution, -0.1 * kScale);
            results += solution.size();
        }
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ClipperOffsetYardstick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_lead_path"); }
