// The attribute bar: binding an edited object that fills 4 pages of 60 rows of every kind, then
// one paint of the page shown, on an offscreen frame. Goal: 16 ms for both together (one frame at
// 60 Hz). The pages the binding before left behind go between iterations, outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include "bench/ApplicationMain.h"
#include "extensions/attribbar/UxAttribEditManager.h"
#include "tests/support/RecordingAttribEdit.h"

namespace {

com::Bstr B(const std::string& text) { return com::Bstr::FromUtf8(text); }

// 60 rows a page, the kinds in turn; colour-choice rows without colours show as swatches.
void FillPages(IUxAttribEditManager& bar) {
    for (int page = 0; page < 4; ++page) {
        const com::Bstr code = B("PAGE" + std::to_string(page));
        bar.AddPage(code, B("Page " + std::to_string(page)));
        for (int row = 0; row < 60; ++row) {
            const com::Bstr attribute = B("ROW" + std::to_string(row));
            const com::Bstr title = B("Row " + std::to_string(row));
            switch (row % 6) {
            case 0:
                bar.AddTitle(code, title);
                break;
            case 1:
                bar.AddStringValue(code, attribute, title, B("12.50"));
                break;
            case 2:
                bar.AddCheck(code, attribute, title, row % 4 == 0 ? VARIANT_TRUE : VARIANT_FALSE);
                break;
            case 3:
                bar.AddList(code, attribute, title, nullptr, B("Left"));
                break;
            case 4:
                bar.AddColorList(code, attribute, title, nullptr, 0x00FF00);
                break;
            default:
                bar.AddButton(code, attribute, title, B("..."));
                break;
            }
        }
    }
}

void BM_BindAndPaint(benchmark::State& state) {
    QMainWindow frame;
    frame.resize(800, 700);
    auto manager = com::MakeObject<attribbar::UxAttribEditManager>();
    LONG made = 0;
    manager->Create(reinterpret_cast<OLE_HANDLE>(static_cast<QWidget*>(&frame)), 260, 600, 32790, 0, &made);
    frame.show();
    QApplication::processEvents();
    auto edited = com::MakeObject<testing_support::RecordingAttribEdit>();
    edited->fill = FillPages;
    for (auto _ : state) {
        manager->SetUxAttribObjectID(edited.Get());
        benchmark::DoNotOptimize(manager->PageList("PAGE0")->viewport()->grab());
        state.PauseTiming();
        edited->calls.clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (!made || manager->Bar()->PageCount() != 4) state.SkipWithError("the bar did not fill");
}
BENCHMARK(BM_BindAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInApplication(argc, argv); }
