// Outlines of every shape of SHX fonts of growing size: the cost per character must stay flat as
// the font grows, since big fonts hold tens of thousands of shapes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/draw/shx/ShxFontFile.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"

namespace {

// A private folder holding one Unicode font of `count` square shapes, removed afterwards.
class ShxFontFixture {
public:
    explicit ShxFontFixture(uint32_t count) {
        std::string pattern = (std::filesystem::temp_directory_path() / "shx-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        std::vector<shx_test::TestShape> shapes;
        shapes.reserve(count);
        for (uint32_t number = 1; number <= count; ++number)
            shapes.emplace_back(number, shx_test::Bytes{0x10, 0x14, 0x18, 0x1C});
        shx_test::WriteBytes(File(), shx_test::UnifontFileBytes(shapes, {}));
    }
    ~ShxFontFixture() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path File() const { return folder_ / "bench.shx"; }

private:
    std::filesystem::path folder_;
};

void OutlineEveryShape(benchmark::State& state) {
    const auto count = static_cast<uint32_t>(state.range(0));
    const ShxFontFixture fixture(count);
    kestrix::ShxFontFile font;
    if (!font.Load(fixture.File()) || font.Index().size() < count) {
        state.SkipWithError("the font could not be written or read");
        return;
    }
    std::vector<kestrix::ShxStroke> strokes;
    for (auto _ : state) {
        for (uint32_t number = 1; number <= count; ++number) {
            strokes.clear();
            benchmark::DoNotOptimize(font.CalcOutline(number, strokes));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(OutlineEveryShape)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
