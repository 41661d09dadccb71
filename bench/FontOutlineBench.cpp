// Glyph outlines for a 2,000-character text of mixed script (Latin with accents, digits,
// punctuation, Greek, Cyrillic, spaces), as a text layout asks for them character by character:
// cold (a fresh cache that opens the face and reads every glyph) and cached (every outline kept).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/fonts/AnsiCode.h"
#include "platform/fonts/FontCache.h"

namespace {

using namespace fonts;

constexpr std::size_t kCharacters = 2000;

const std::u32string& MixedText() {
    static const std::u32string text = [] {
        const std::u32string sample =
            U"Laser job 2024-06-11, lot #A17/3: 250 mm \u00D7 40 mm, \u00E9tape r\u00E9ussie; "
            U"\u0394\u03B9\u03AC\u03BC\u03B5\u03C4\u03C1\u03BF\u03C2 \u03C0\u03BB\u03AC\u03BA\u03B1\u03C2 "
            U"\u0441\u0435\u0440\u0438\u0439\u043D\u044B\u0439 \u043D\u043E\u043C\u0435\u0440 "
            U"(The quick brown fox jumps over the lazy dog) 0123456789 & 100% OK! ";
        std::u32string out;
        while (out.size() < kCharacters) out += sample;
        out.resize(kCharacters);
        return out;
    }();
    return text;
}

FontDescription TextFont() {
    FontDescription description;
    description.faceName = "DejaVu Sans";
    description.height = 1000;
    return description;
}

std::size_t RequestAll(FontCache& cache, const FontDescription& description) {
    std::size_t contours = 0;
    for (char32_t character : MixedText()) contours += cache.Outline(description, character)->contours.size();
    return contours;
}

void BM_OutlinesCold(benchmark::State& state) {
    const auto catalog = FontCatalog::System();
    const FontDescription description = TextFont();
    for (auto _ : state) {
        FontCache cache(catalog);
        benchmark::DoNotOptimize(RequestAll(cache, description));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCharacters));
}
BENCHMARK(BM_OutlinesCold)->Unit(benchmark::kMillisecond);

void BM_OutlinesCached(benchmark::State& state) {
    FontCache cache(FontCatalog::System());
    const FontDescription description = TextFont();
    RequestAll(cache, description);
    for (auto _ : state) benchmark::DoNotOptimize(RequestAll(cache, description));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCharacters));
}
BENCHMARK(BM_OutlinesCached)->Unit(benchmark::kMicrosecond);

// The way text items ask: by code-page character code (characters without a code are left out).
void BM_OutlinesCachedByAnsiCode(benchmark::State& state) {
    FontCache cache(FontCatalog::System());
    const FontDescription description = TextFont();
    std::vector<std::uint32_t> codes;
    for (char32_t character : MixedText())
        if (const auto code = AnsiCodeFromUnicode(character)) codes.push_back(*code);
    for (std::uint32_t code : codes) cache.OutlineOfAnsiCode(description, code);
    for (auto _ : state) {
        std::size_t contours = 0;
        for (std::uint32_t code : codes) contours += cache.OutlineOfAnsiCode(description, code)->contours.size();
        benchmark::DoNotOptimize(contours);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
}
BENCHMARK(BM_OutlinesCachedByAnsiCode)->Unit(benchmark::kMicrosecond);

}  // namespace
