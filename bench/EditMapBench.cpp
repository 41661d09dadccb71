// The attribute editor on 10,000 selected polylines of an application of libUx.so without a
// window: binding it to a bar, which fills the pages of a multiple selection (goal under 20 ms),
// and an xPosition edit, which moves them all as one undo step (goal under 0.2 s). Also both
// pages of a selected 10-character TrueType text once the installed families have been read
// (goal under 50 ms), and the SHX font lists over 200 font files (goal under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchDataFolder.h"
#include "bench/FeatureLayerDrawing.h"
#include "commands/attrib/EditMap.h"
#include "commands/draw/ShxExternObj.h"
#include "core/interfaces/TextEntityInterface.h"
#include "platform/com/Bstr.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"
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

// A selected text of ten characters in an installed TrueType family.
class SelectedTrueTypeText : public bench_support::FeatureLayerDrawing {
public:
    SelectedTrueTypeText() {
        auto style = com::CreateInstance<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
        style->put_FontName(com::Bstr(u"DejaVu Sans"));
        auto text = com::CreateInstance<IUxDbText>(CLSID_UxDbText);
        for (char c : std::string("Orvane 123")) {
            auto item = com::CreateInstance<IUxCharItem>(CLSID_UxCharItem);
            item->put_CharItem(c);
            item->put_TextStyle(style.As<IUxTextStyle>().Get());
            text->Add(item.Get());
        }
        const auto entity = text.As<IUxDbEntity>();
        auto anchor = com::CreateInstance<IUxGePoint2d>(CLSID_UxGePoint2d);
        entity->put_Geometry(anchor.As<IUxGeEntity2d>().Get());
        AddEntity(entity.Get(), true);
        editor->SetRefApplication(App());
    }
    ~SelectedTrueTypeText() { bar->DeleteAllPage(); }

    com::ComPtr<kestrix::EditMap> editor = com::MakeObject<kestrix::EditMap>();
    com::ComPtr<testing_support::RecordingAttribBar> bar = com::MakeObject<testing_support::RecordingAttribBar>();
};

void FillBothPagesOfATrueTypeText(benchmark::State& state) {
    SelectedTrueTypeText drawing;
    // The first fill reads the installed families; the editor keeps them for the process.
    drawing.bar->SetUxAttribObjectID(static_cast<IUxAttribEdit*>(drawing.editor.Get()));
    for (auto _ : state) drawing.bar->SetUxAttribObjectID(static_cast<IUxAttribEdit*>(drawing.editor.Get()));
    if (const auto* fonts = drawing.bar->Find("TextInfo", "FontName"))
        state.counters["families"] = static_cast<double>(fonts->items.size());
    else
        state.SkipWithError("the text page has no font row");
}
BENCHMARK(FillBothPagesOfATrueTypeText)->Unit(benchmark::kMillisecond);

// The SHX lists over a font folder of 200 fonts, half small and half big.
void ListShxFontsOfAFullFolder(benchmark::State& state) {
    const std::filesystem::path folder = win::DataFolder() / "shx";
    std::filesystem::create_directories(folder);
    const int count = Scaled(200);
    for (int k = 0; k < count; ++k) {
        const auto kind = k % 2 ? kestrix::ShxFontKind::BigFont : kestrix::ShxFontKind::Shapes;
        const std::vector<shx_test::TestShape> shapes = {{k % 2 ? 0xB0A1u : 0x41u, {0x14, 0x10}}};
        shx_test::WriteBytes(folder / ("font" + std::to_string(k) + ".shx"), shx_test::FontFileBytes(kind, shapes, {}));
    }
    bench_support::FeatureLayerDrawing drawing;
    com::ComPtr<ISystemEnvironment> environment;
    drawing.App()->GetSystemEnvironment(environment.Put());
    environment->put_ExternShxCalObj(com::MakeObject<kestrix::ShxExternObj>().As<IUxExternObj>().Get());
    const auto editor = com::MakeObject<kestrix::EditMap>();
    editor->SetRefApplication(drawing.App());
    for (auto _ : state) editor->ListShxFonts();
    if (static_cast<int>(editor->ShxSmallFonts().size() + editor->ShxBigFonts().size()) != count)
        state.SkipWithError("a font was not listed");
    std::filesystem::remove_all(folder);
}
BENCHMARK(ListShxFontsOfAFullFolder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_edit_map"); }
