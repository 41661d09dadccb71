// Mark text: warm regenerations of a 100-character text in DejaVu Sans and in an SHX font, and
// the import of a DXF drawing of 5,000 TEXT entities of 10 characters each, every one laid out by
// the text-to-outline service of libMarrowby.so. The drawing follows ezdxf's R2000 layout (handles,
// owners and subclass markers between the groups the reader takes). A smoke run
// (ORVANE_BENCH_SMOKE) imports a hundredth of the texts. And the opening of a project of 1,000
// mark texts of 20 characters, which regenerates each and must leave Default.ini as it was; and a
// redraw of such 1,000 texts, which draws their cached outlines (a regeneration would replace
// them), beside a redraw of as many polylines with as many vertices as the outlines have Bezier
// control points: the texts should take at most 1.2 times as long. And the attribute bar's side:
// the fill of the page "TEXTCONTEXT" with the installed fonts listed (goal 50 ms), and a height
// typed for a 100-character text with its rebuild (goal 5 ms), into a bar in memory.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "bench/ImageDisplay.h"
#include "commands/formats/FileFormatFactory.h"
#include "core/Ux.h"
#include "core/interfaces/DeviceHandles.h"
#include "extensions/marktext/GlyphGeometry.h"
#include "extensions/marktext/MarkTextPages.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/MarrowbyClasses.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"
#include "tests/support/RecordingAttribBar.h"

namespace {

// 100 characters: letters, digits and spaces, as a line of a label.
std::string HundredCharacters() {
    const std::string line = "Serial 0042 Batch ABC-17 Laser Cut ";
    std::string text;
    while (text.size() < 100) text += line;
    text.resize(100);
    return text;
}

void WriteShxFont(const std::filesystem::path& folder) {
    const std::filesystem::path shx = folder / "shx";
    std::filesystem::create_directories(shx);
    const shx_test::Bytes square{0x10, 0x14, 0x18, 0x1C};
    std::vector<shx_test::TestShape> shapes;
    for (uint32_t code = 0x21; code < 0x7F; ++code) shapes.emplace_back(code, square);
    shx_test::WriteBytes(shx / "bench.shx", shx_test::ShapesFileBytes(shapes, {}));
}

// Regenerations of one mark text after a first one, which reads the fonts and writes the defaults.
void Regenerate(benchmark::State& state, std::int32_t fontType, const char* font) {
    bench_support::BenchDataFolder folder("marktext-bench");
    if (!folder.Made()) return state.SkipWithError("no temporary folder");
    WriteShxFont(folder.Path());
    auto mark = com::MakeObject<marrowby::UxDbMarkText>();
    mark->Settings().FontType = fontType;
    mark->Settings().DefaultName = font;
    mark->Settings().ExtendX = 1000.0;
    mark->Text().bVariant = 0;
    mark->Text().Text = HundredCharacters();
    mark->Regenerate();
    if (mark->NoOutlines()) return state.SkipWithError("the font drew nothing");
    for (auto _ : state) mark->Regenerate();
    state.SetItemsProcessed(state.iterations() * 100);
    state.counters["us_per_regenerate"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RegenerateDejaVuSans(benchmark::State& state) { Regenerate(state, 0, "DejaVu Sans"); }
void RegenerateShx(benchmark::State& state) { Regenerate(state, 1, "bench.shx"); }

BENCHMARK(RegenerateDejaVuSans)->Iterations(std::getenv("ORVANE_BENCH_SMOKE") ? 2 : 100)->Unit(benchmark::kMicrosecond);
BENCHMARK(RegenerateShx)->Iterations(std::getenv("ORVANE_BENCH_SMOKE") ? 2 : 100)->Unit(benchmark::kMicrosecond);

std::string TextsDrawing(int count) {
    std::string text =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$INSUNITS\n 70\n4\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nSTYLE\n  5\n3\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
        "  0\nSTYLE\n  5\n11\n330\n3\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n  2\nDJV\n"
        " 70\n0\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n2.5\n  3\nDejaVuSans.ttf\n  4\n\n"
        "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    char record[512];
    for (int k = 0; k < count; ++k) {
        // 50 columns of texts 2.5 high, 20 apart, rows 4 apart: the drawing stays within the size the
        // reader takes without asking (2000 mm).
        std::snprintf(record, sizeof record,
                      "  0\nTEXT\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n%d.0\n 20\n%d.0\n"
                      " 30\n0.0\n 40\n2.5\n  1\nLot %06d\n  7\nDJV\n100\nAcDbText\n",
                      0x30 + k, (k % 50) * 20, (k / 50) * 4, k);
        text += record;
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

void ImportTexts(benchmark::State& state) {
    bench_support::BenchDataFolder folder("marktext-import-bench");
    if (!folder.Made()) return state.SkipWithError("no temporary folder");
    const int count = static_cast<int>(state.range(0));
    const std::string path = (folder.Path() / "texts.dxf").string();
    std::ofstream(path, std::ios::binary) << TextsDrawing(count);
    for (auto _ : state) {
        kestrix::FileFormatFactory factory;
        kestrix::ImportData summary;
        kestrix::GeoEntityList items;
        if (!factory.CreateHandler(path) || !factory.Import(&summary, &items) ||
            items.size() < static_cast<size_t>(count))
            return state.SkipWithError("the texts were not read");
        state.PauseTiming();
        kestrix::FreeGeoEntityList(items);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["us_per_text"] = benchmark::Counter(static_cast<double>(state.iterations() * count) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(ImportTexts)
    ->Arg(std::getenv("ORVANE_BENCH_SMOKE") ? 50
          : std::getenv("MARKTEXT_TEXTS")   ? std::atoi(std::getenv("MARKTEXT_TEXTS"))
                                            : 5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

com::ComPtr<IZvApplication> NewApplication() { return com::CreateInstance<IZvApplication>(CLSID_ZvApplication); }

void ExitApplication(IZvApplication* app) {
    VARIANT_BOOL done = VARIANT_FALSE;
    app->ExitInstance(&done);
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Mark text k of 20 characters in DejaVu Sans, regenerated and moved to its place in rows of
// `perRow` at the pitches given.
com::ComPtr<marrowby::UxDbMarkText> NumberedMarkText(int k, int perRow, double xPitch, double yPitch) {
    auto mark = com::MakeObject<marrowby::UxDbMarkText>();
    mark->Settings().DefaultName = "DejaVu Sans";
    mark->Settings().ExtendX = 1000.0;
    mark->Text().bVariant = 0;
    char text[32];
    std::snprintf(text, sizeof text, "Part %06d Lot AB-17", k);
    mark->Text().Text = text;
    mark->Regenerate();
    mark->Move((k % perRow) * xPitch, (k / perRow) * yPitch);
    return mark;
}

// A project of mark texts of 20 characters, 50 to a row, each moved to its place.
bool WriteMarkTextProject(const com::Bstr& name, int count) {
    auto app = NewApplication();
    com::ComPtr<IUxMap> map;
    app->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    map->get_ShapeTable(shapes.Put());
    for (int k = 0; k < count; ++k) {
        const auto mark = NumberedMarkText(k, 50, 130.0, 12.0);
        LONG id = 0;
        shapes->Add(mark.As<IUxDbEntity>().Get(), &id);
    }
    VARIANT_BOOL written = VARIANT_FALSE;
    app->WriteFile(name, nullptr, 1000, &written);
    ExitApplication(app.Get());
    return written != VARIANT_FALSE;
}

void OpenMarkTextProject(benchmark::State& state) {
    bench_support::BenchDataFolder folder("marktext-project-bench");
    if (!folder.Made()) return state.SkipWithError("no temporary folder");
    // Project files name their objects by class identifier; this process makes mark texts itself.
    com::RegisterProcessClass(CLSID_UxDbMarkText, "Marrowby.UxDbMarkText.1", marrowby::CreateUxDbMarkText);
    const int count = static_cast<int>(state.range(0));
    const com::Bstr name((folder.Path() / "texts.uxp").u16string());
    if (!WriteMarkTextProject(name, count)) return state.SkipWithError("the project was not written");
    const auto defaults = win::DataFolder() / "Default.ini";
    const std::string before = FileText(defaults);
    com::ComPtr<IZvApplication> reader = NewApplication();
    for (auto _ : state) {
        state.PauseTiming();
        ExitApplication(reader.Get());
        reader = NewApplication();
        state.ResumeTiming();
        VARIANT_BOOL read = VARIANT_FALSE;
        reader->ReadFile(name, nullptr, 1000, &read);
        if (!read) return state.SkipWithError("the project was not read");
    }
    ExitApplication(reader.Get());
    if (FileText(defaults) != before) state.SkipWithError("opening the project wrote Default.ini");
    state.SetItemsProcessed(state.iterations() * count);
    com::RevokeClass(CLSID_UxDbMarkText);
}

BENCHMARK(OpenMarkTextProject)->Arg(std::getenv("ORVANE_BENCH_SMOKE") ? 10 : 1000)->Unit(benchmark::kMillisecond);

// 1,000 mark texts of 20 characters, 25 to a row, drawn on a full-HD back buffer that shows them
// all; and polylines through the control points of their outlines.
struct MarkTextScene {
    std::vector<com::ComPtr<marrowby::UxDbMarkText>> texts;
    std::vector<com::ComPtr<IUxGePolyline2d>> polylines;
};

const MarkTextScene& TheMarkTextScene() {
    static const MarkTextScene scene = [] {
        MarkTextScene s;
        const int count = std::getenv("ORVANE_BENCH_SMOKE") ? 10 : 1000;
        for (int k = 0; k < count; ++k) {
            auto mark = NumberedMarkText(k, 25, 140.0, 14.0);
            for (const auto& set : mark->CharOutlines()) {
                for (LONG i = 0; i < marrowby::CurveCount(set.Get()); ++i) {
                    const auto bezier = marrowby::CurveAt(set.Get(), i).As<IUxGeBezier>();
                    auto line = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
                    LONG points = 0;
                    if (!bezier || !line || FAILED(bezier->GetCount(&points))) std::abort();
                    for (LONG p = 0; p < points; ++p) {
                        com::ComPtr<IUxGePoint2d> point;
                        double x = 0.0, y = 0.0;
                        bezier->GetPoint(p, point.Put());
                        point->get_X(&x);
                        point->get_Y(&y);
                        line->Add(x, y);
                    }
                    s.polylines.push_back(line);
                }
            }
            s.texts.push_back(mark);
        }
        return s;
    }();
    return scene;
}

// Draws the scene's texts or its polylines once per iteration, as a view draws its entities.
template <class DrawAll>
void DrawMarkTextScene(benchmark::State& state, DrawAll&& drawAll) {
    const bench_support::ImageDisplay screen(1920, 1080, {-10, 3600, -20, 600});
    screen.Symbol()->put_LineColor(0xFF0000);
    for (auto _ : state) {
        drawAll(screen.Display(), screen.Symbol());
        benchmark::DoNotOptimize(screen.Pixels());
    }
}

void RedrawMarkTexts(benchmark::State& state) {
    const MarkTextScene& scene = TheMarkTextScene();
    std::vector<ISet*> before;
    for (const auto& mark : scene.texts) before.push_back(mark->CharOutlines().front().Get());
    DrawMarkTextScene(state, [&](IDisplay* display, IUxSymbol* symbol) {
        for (const auto& mark : scene.texts) mark->Draw(display, symbol, 0.0, 0.0);
    });
    for (size_t k = 0; k < scene.texts.size(); ++k)
        if (scene.texts[k]->CharOutlines().front().Get() != before[k])
            return state.SkipWithError("a redraw regenerated a text");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.texts.size()));
}

void RedrawOutlinePolylines(benchmark::State& state) {
    const MarkTextScene& scene = TheMarkTextScene();
    DrawMarkTextScene(state, [&](IDisplay* display, IUxSymbol* symbol) {
        for (const auto& line : scene.polylines) display->DrawPolyline(line.Get(), symbol, nullptr, 0, 0);
    });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.texts.size()));
}

BENCHMARK(RedrawMarkTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(RedrawOutlinePolylines)->Unit(benchmark::kMillisecond);

// ---- The attribute bar's side ----

// A text of the 100 characters bound to a bar in memory.
struct BoundMarkText {
    bench_support::BenchDataFolder folder{"marktext-pages-bench"};
    com::ComPtr<testing_support::RecordingAttribBar> bar = com::MakeObject<testing_support::RecordingAttribBar>();
    com::ComPtr<marrowby::UxDbMarkText> mark = com::MakeObject<marrowby::UxDbMarkText>();

    BoundMarkText() {
        mark->Settings().DefaultName = "DejaVu Sans";
        mark->Settings().ExtendX = 1000.0;
        mark->Text().bVariant = 0;
        mark->Text().Text = HundredCharacters();
        mark->Regenerate();
        mark->SetFoucs(bar.Get());
    }
};

void FillTextPage(benchmark::State& state) {
    BoundMarkText bound;
    if (!bound.folder.Made()) return state.SkipWithError("no temporary folder");
    for (auto _ : state) {
        bound.bar->rows.clear();
        marrowby::MarkTextPages(*bound.mark).FillPage("TEXTCONTEXT");
    }
    const auto* fonts = bound.bar->Find("TEXTCONTEXT", "FONT");
    if (!fonts || fonts->items.empty()) return state.SkipWithError("no installed font was listed");
    state.counters["fonts"] = static_cast<double>(fonts->items.size());
}

void TypeHeight(benchmark::State& state) {
    BoundMarkText bound;
    if (!bound.folder.Made()) return state.SkipWithError("no temporary folder");
    marrowby::MarkTextPages(*bound.mark).FillPages();
    const com::Bstr page(u"TEXTCONTEXT"), code(u"HEIGHT"), five(u"5"), six(u"6");
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        bound.mark->OnDataChange(0, page.Get(), code.Get(), odd ? five.Get() : six.Get());
    }
    if (bound.mark->NoOutlines()) return state.SkipWithError("the font drew nothing");
}

BENCHMARK(FillTextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(TypeHeight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
