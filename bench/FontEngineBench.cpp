// The TrueType engine as the mark-text layout and the barcodes' text line ask it: the outline of
// every character of a 2,000-character job text in DejaVu Sans, as a set of Bezier chains made by
// the core library (libUx.so, loaded at run time). Warm, every glyph comes from the shared font
// cache, so what is measured is the engine itself: the lookup, the conversion to the cell and the
// core curves. Cold, the cache is emptied in each iteration, so the face is opened and every glyph
// read again. A smoke run (ORVANE_BENCH_SMOKE) only checks that both still run, on 20 characters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "extensions/text/TrueTypeFontEngine.h"
#include "platform/com/ComPtr.h"
#include "platform/fonts/FontCache.h"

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

}  // namespace
