// The TrueType engine as the mark-text layout and the barcodes' text line ask it: the outline of
// every character of a 2,000-character job text in DejaVu Sans, as a set of Bezier chains made by
// the core library (libUx.so, loaded at run time). Warm, every glyph comes from the shared font
// cache, so what is measured is the engine itself: the lookup, the conversion to the cell and the
// core curves. Cold, the cache is emptied in each iteration, so the face is opened and every glyph
// read again. A smoke run (ORVANE_BENCH_SMOKE) only checks that both still run, on 20 characters.
//
// The SHX engine through the font manager, as the layout asks it: the same text in a generated
// font of 200 shapes, each character reading the font file again; and the manager's constructor,
// which the layout runs for every regeneration and which reads the signature of every file of the
// SHX folder (here 24 fonts).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "extensions/text/FontManager.h"
#include "extensions/text/TrueTypeFontEngine.h"
#include "platform/com/ComPtr.h"
#include "platform/fonts/FontCache.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"

namespace {

// The sample of bench/TextLayoutBench.cpp, so that the figures compare with BM_StraightText2000.
std::string JobText() {
    const std::size_t count = std::getenv("ORVANE_BENCH_SMOKE") ? 20 : 2000;
    const std::string sample = "Laser job 2024-06-11, lot #A17/3: 250 mm x 40 mm (The quick brown fox) 0123456789 OK! ";
    std::string text;
    while (text.size() < count) text += sample;
    text.resize(count);
    return text;
}

// The contours of every character; false when a character failed.
bool OutlineAll(marrowby::CFontEngine& engine, const std::string& text, std::int64_t& contours) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        com::ComPtr<ISet> set;
        if (!engine.GetOutline(std::string_view(text).substr(i, 1), set.Put())) return false;
        LONG count = 0;
        if (set) set->get_Count(&count);
        contours += count;
    }
    return true;
}

void Run(benchmark::State& state, bool cold) {
    marrowby::CTrueTypeFontEngine engine;
    engine.SetFont("DejaVu Sans", "");
    const std::string text = JobText();
    std::int64_t contours = 0;
    if (!OutlineAll(engine, text, contours)) return state.SkipWithError(engine.LastError().c_str());
    for (auto _ : state) {
        if (cold) fonts::FontCache::Shared().Clear();
        OutlineAll(engine, text, contours);
        benchmark::DoNotOptimize(contours);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_EngineOutlinesWarm(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_EngineOutlinesWarm)->Unit(benchmark::kMillisecond);

void BM_EngineOutlinesCold(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_EngineOutlinesCold)->Unit(benchmark::kMillisecond);

// A private data folder whose "shx" folder holds "bench.shx" (the 95 printable ASCII shapes and
// 105 double-byte ones, each a small hook with an arc) and 23 copies under other names, removed
// afterwards. The manager's SHX engine finds it through ORVANE_DATA_DIR.
class ShxDataFolder : public bench_support::BenchDataFolder {
public:
    ShxDataFolder() : BenchDataFolder("font-engine-bench") {
        if (!Made()) return;
        const std::filesystem::path shx = Path() / "shx";
        std::filesystem::create_directories(shx);
        const shx_test::Bytes hook{0x14, 0x10, 0x0A, 0x01, 0x12, 0x1C};
        std::vector<shx_test::TestShape> shapes;
        for (uint32_t code = 0x20; code < 0x7F; ++code) shapes.emplace_back(code, hook);
        for (uint32_t i = 0; shapes.size() < 200; ++i) shapes.emplace_back(0xB0A1 + i, hook);
        const shx_test::Bytes font = shx_test::ShapesFileBytes(shapes, {});
        shx_test::WriteBytes(shx / "bench.shx", font);
        for (int i = 0; i < 23; ++i) shx_test::WriteBytes(shx / ("other" + std::to_string(i) + ".shx"), font);
    }
};

void BM_ShxManagerOutlines(benchmark::State& state) {
    const ShxDataFolder data;
    if (!data.Made()) return state.SkipWithError("the SHX folder could not be made");
    marrowby::CFontManager manager;
    manager.SetFont(marrowby::CFontEngine::kShxEngine, "bench", "");
    const std::string text = JobText();
    for (auto _ : state) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            com::ComPtr<ISet> set;
            if (!manager.GetCharOutline(std::string_view(text).substr(i, 1), set.Put()))
                return state.SkipWithError(manager.LastError().c_str());
            benchmark::DoNotOptimize(set.Get());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ShxManagerOutlines)->Unit(benchmark::kMillisecond);

void BM_FontManagerConstructor(benchmark::State& state) {
    const ShxDataFolder data;
    if (!data.Made()) return state.SkipWithError("the SHX folder could not be made");
    for (auto _ : state) {
        marrowby::CFontManager manager;
        benchmark::DoNotOptimize(manager.EngineCount());
    }
}
BENCHMARK(BM_FontManagerConstructor)->Unit(benchmark::kMicrosecond);

}  // namespace
