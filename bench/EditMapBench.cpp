// The attribute editor on 10,000 selected polylines of an application of libUx.so without a
// window: binding it to a bar, which fills the pages of a multiple selection (goal under 20 ms),
// and an xPosition edit, which moves them all as one undo step (goal under 0.2 s).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/BenchDataFolder.h"
#include "bench/FeatureLayerDrawing.h"
#include "commands/attrib/EditMap.h"
#include "platform/com/Bstr.h"
#include "tests/support/RecordingAttribBar.h"

namespace {

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

// The polylines, 8-vertex zigzags on a grid, all selected, with the editor bound to a bar in memory.
class SelectedPolylines : public bench_support::FeatureLayerDrawing {
public:
    explicit SelectedPolylines(int count) {
        for (int i = 0; i < count; ++i) {
            auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
            const double x = (i % 100) * 12.0, y = (i / 100) * 12.0;
            for (int k = 0; k < 8; ++k) polyline->Add(x + k, y + (k % 2) * 10.0);
            Add(polyline.As<IUxGeEntity2d>().Get(), true);
        }
        editor->SetRefApplication(App());
    }
    ~SelectedPolylines() { bar->DeleteAllPage(); }

    void Bind() { bar->SetUxAttribObjectID(static_cast<IUxAttribEdit*>(editor.Get())); }

    com::ComPtr<kestrix::EditMap> editor = com::MakeObject<kestrix::EditMap>();
    com::ComPtr<testing_support::RecordingAttribBar> bar = com::MakeObject<testing_support::RecordingAttribBar>();
};

void FillMultipleSelectionPages(benchmark::State& state) {
    SelectedPolylines drawing(Scaled(10'000));
    for (auto _ : state) drawing.Bind();
    state.counters["rows"] = static_cast<double>(drawing.bar->rows.size());
}
BENCHMARK(FillMultipleSelectionPages)->Unit(benchmark::kMillisecond);

void EditXPositionOfAllWithItsUndoStep(benchmark::State& state) {
    SelectedPolylines drawing(Scaled(10'000));
    drawing.Bind();
    const auto page = com::Bstr::FromUtf8("Common");
    const auto code = com::Bstr::FromUtf8("xPosition");
    double x = 1000;
    for (auto _ : state) {
        x += 1;
        const auto value = com::Bstr::FromUtf8(std::to_string(x));
        if (FAILED(drawing.editor->OnDataChange(0, page.Get(), code.Get(), value.Get())))
            state.SkipWithError("the edit failed");
    }
    state.counters["entities"] = Scaled(10'000);
}
BENCHMARK(EditXPositionOfAllWithItsUndoStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_edit_map"); }
