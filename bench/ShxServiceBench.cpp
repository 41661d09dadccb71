// Outlines of a long text through the SHX outline service, as the core's text layout asks for
// them: one call per character, each reading its font anew. Half the characters are in the small
// font, half only in a big font of 5,000 shapes, so that the fallback's second read is timed too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "commands/draw/ShxExternObj.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Runtime.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"

namespace {

constexpr uint32_t kBigShapes = 5000;
constexpr uint32_t kFirstBigCode = 0xB0A1;

// A private data folder with a small font of the 95 printable ASCII shapes and a big font of
// 5,000 double-byte shapes in its "shx" folder, removed afterwards. The service finds it through
// ORVANE_DATA_DIR.
class ShxDataFolder : public bench_support::BenchDataFolder {
public:
    ShxDataFolder() : BenchDataFolder("shx-service-bench") {
        if (!Made()) return;
        const std::filesystem::path shx = Path() / "shx";
        std::filesystem::create_directories(shx);
        const shx_test::Bytes square{0x10, 0x14, 0x18, 0x1C};
        std::vector<shx_test::TestShape> small, big;
        for (uint32_t code = 0x20; code < 0x7F; ++code) small.emplace_back(code, square);
        for (uint32_t i = 0; i < kBigShapes; ++i) big.emplace_back(kFirstBigCode + i, square);
        shx_test::WriteBytes(shx / "small.shx", shx_test::ShapesFileBytes(small, {}));
        shx_test::WriteBytes(shx / "big.shx", shx_test::BigFontFileBytes(big, {}));
    }
};

// A text of 1,000 characters (10 in a smoke run): ASCII letters and big-font codes taken in turn.
std::vector<LONG> TextCodes() {
    const int length = std::getenv("ORVANE_BENCH_SMOKE") ? 10 : 1000;
    std::vector<LONG> codes;
    for (int i = 0; i < length; ++i)
        codes.push_back(i % 2 ? static_cast<LONG>(kFirstBigCode + (i * 37) % kBigShapes) : 0x41 + i % 26);
    return codes;
}

void OutlinesOfALongText(benchmark::State& state) {
    const ShxDataFolder data;
    com::ComPtr<IUxShxTextStyle> style;
    if (!data.Made() || FAILED(com::CreateInstance(CLSID_UxShxTextStyle, &style)) ||
        FAILED(style->SetShxFontName(com::Bstr(u"small"), com::Bstr(u"big")))) {
        state.SkipWithError("the fonts or the style could not be made");
        return;
    }
    const auto service = com::MakeObject<kestrix::ShxExternObj>();
    const std::vector<LONG> codes = TextCodes();
    for (auto _ : state) {
        for (LONG code : codes) {
            com::ComPtr<ISet> set;
            if (service->CalShxOutline(code, style.Get(), set.Put()) != S_OK) {
                state.SkipWithError("a character had no outline");
                return;
            }
            benchmark::DoNotOptimize(set.Get());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * codes.size()));
}
BENCHMARK(OutlinesOfALongText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
