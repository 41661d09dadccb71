// The automatic lead-line calculation on a sheet of parts: 50 x 40 plates of 20 x 20 mm with four
// round holes each (10,000 contours) on an application of libUx.so. SetContours with Run, and the
// rebuild of every path, are timed apart (counters "calc_s" and "rebuild_s"), with the lead check
// off and on and with no kerf and a kerf of 0.1. Beside it, as a yardstick, python3-shapely's
// STRtree finds the containment depth of the same contours; its roles must match ours.
//
// Goal (optimised build): 10 s end to end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "bench/FeatureLayerDrawing.h"
#include "commands/base/DrawingAccess.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "commands/machining/AutoLeadCalculator.h"
#include "commands/machining/CalLeadInOutLineCmd.h"
#include "commands/machining/LeadAttributes.h"
#include "commands/machining/LeadEditRecord.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/ui/ModalRunner.h"
#include "tests/support/Oracle.h"

namespace {

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a small sheet.
bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }
int Columns() { return Smoke() ? 3 : 50; }
int Rows() { return Smoke() ? 2 : 40; }

constexpr double kPitch = 25.0;  // plates 20 mm wide, 5 mm apart
constexpr double kHoleRadius = 2.0;
constexpr int kHoleSegments = 32;

using Contour = std::vector<ge::Point2d>;

// Every contour of the sheet, plate by plate: the plate, then its four holes, counter-clockwise.
std::vector<Contour> Sheet() {
    std::vector<Contour> contours;
    for (int row = 0; row < Rows(); ++row)
        for (int column = 0; column < Columns(); ++column) {
            const double x = column * kPitch, y = row * kPitch;
            contours.push_back({{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}, {x, y}});
            for (const auto& [hx, hy] : {std::pair{5.0, 5.0}, {15.0, 5.0}, {15.0, 15.0}, {5.0, 15.0}}) {
                Contour hole;
                for (int k = 0; k <= kHoleSegments; ++k) {
                    const double a = 2 * std::numbers::pi * (k % kHoleSegments) / kHoleSegments;
                    hole.emplace_back(x + hx + kHoleRadius * std::cos(a), y + hy + kHoleRadius * std::sin(a));
                }
                contours.push_back(std::move(hole));
            }
        }
    return contours;
}

com::ComPtr<IUxGeEntity2d> PolylineOf(const Contour& points) {
    auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const ge::Point2d& p : points) polyline->Add(p.x, p.y);
    return polyline.As<IUxGeEntity2d>();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Args: lead check (0/1), kerf in hundredths of a millimetre (0/10).
void BM_LeadCalculation(benchmark::State& state) {
    com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                              &com::CreateObject<kestrix::UxDbMachineEngrave>);
    ui::ModalScript::Instance().Start();  // the report of contours without leads answers itself
    const std::vector<Contour> sheet = Sheet();
    double calc = 0.0, rebuild = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<bench_support::FeatureLayerDrawing>();
        for (const Contour& c : sheet) drawing->Add(PolylineOf(c).Get(), false);
        auto command = com::MakeObject<kestrix::CalLeadInOutLineCmd>();
        command->OnCreate(drawing->App());
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        kestrix::GeoEntityList items;
        command->CollectLayerContours(-1, items);
        {
            kestrix::AutoLeadCalculator calculator;
            calculator.settings.autoCheckIntersect = static_cast<int32_t>(state.range(0));
            calculator.settings.knifeGapOffset = static_cast<double>(state.range(1)) / 100.0;
            calculator.application = com::ComPtr<IZvApplication>(drawing->App());
            kestrix::LeadEditRecord record(drawing->App());
            calculator.SetContours(items);
            calculator.Run(record);
            calc += Seconds(start);
            const auto rebuilding = std::chrono::steady_clock::now();
            if (command->RebuildTechnicsPaths() != static_cast<int32_t>(sheet.size()))
                state.SkipWithError("a path was not rebuilt");
            rebuild += Seconds(rebuilding);
            record.Record();
        }
        kestrix::FreeGeoEntityList(items);

        state.PauseTiming();
        command = nullptr;
        drawing.reset();
        state.ResumeTiming();
    }
    ui::ModalScript::Instance().Stop();
    com::RevokeClass(CLSID_UxDbMachineEngrave);
    state.counters["calc_s"] = benchmark::Counter(calc / static_cast<double>(state.iterations()));
    state.counters["rebuild_s"] = benchmark::Counter(rebuild / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sheet.size()));
}
BENCHMARK(BM_LeadCalculation)->ArgsProduct({{0, 1}, {0, 10}})->Unit(benchmark::kMillisecond)->Iterations(1);

// The containment depth of every contour by shapely's STRtree; the time is the script's own.
void BM_ShapelyNestingYardstick(benchmark::State& state) {
    if (Smoke()) {
        state.SkipWithError("yardstick skipped in a smoke run");
        return;
    }
    const std::vector<Contour> sheet = Sheet();
    std::string fields = std::to_string(sheet.size());
    for (const Contour& c : sheet) fields += " " + testing_support::Points(c);
    // Our roles of the same contours, by their place in the sheet.
    kestrix::GeoEntityList items;
    for (size_t k = 0; k < sheet.size(); ++k) {
        auto item = std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(sheet[k]));
        item->importPointX = sheet[k].front().x;
        item->importPointY = sheet[k].front().y;
        kestrix::SetTechOid(*item, static_cast<int32_t>(k));
        items.push_back(std::move(item));
    }
    kestrix::AutoLeadCalculator calculator;
    calculator.SetContours(items);
    calculator.FindNesting();
    std::map<int32_t, int16_t> roles;
    for (const auto& contour : calculator.contours) roles[contour->objectId] = contour->role;
    for (auto _ : state) {
        testing_support::Oracle oracle;
        oracle.Add("depths", "sheet", fields);
        const auto answers = oracle.Run();
        const auto found = answers.find("sheet");
        if (found == answers.end() || found->second.size() != sheet.size() + 1) {
            state.SkipWithError("shapely gave no answer");
            return;
        }
        for (size_t k = 0; k < sheet.size(); ++k) {
            const int depth = static_cast<int>(found->second[k]);
            const int16_t role = depth == 0 ? 0 : depth % 2 == 1 ? 2 : 1;
            if (roles[static_cast<int32_t>(k)] != role) state.SkipWithError("the roles differ from shapely's");
        }
        state.SetIterationTime(found->second.back());
    }
}
BENCHMARK(BM_ShapelyNestingYardstick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_lead_calc"); }
