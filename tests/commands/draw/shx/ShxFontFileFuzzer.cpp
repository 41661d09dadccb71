// libFuzzer entry: the first input byte picks the fixture font's kind, the rest is an edit
// script applied to it; the reader then loads the damaged font and outlines its shapes.
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "tests/commands/draw/shx/ShxFuzzSupport.h"
#include "tests/support/FuzzSupport.h"

namespace {

constexpr kestrix::ShxFontKind kKinds[] = {kestrix::ShxFontKind::Shapes, kestrix::ShxFontKind::Unifont,
                                           kestrix::ShxFontKind::BigFont};

// Each fixture font whole: its kind's byte and no edits.
std::vector<fuzz_support::Bytes> MakeSeeds() {
    std::vector<fuzz_support::Bytes> seeds;
    for (std::uint8_t kind = 0; kind < std::size(kKinds); ++kind) seeds.push_back({kind});
    return seeds;
}

const std::filesystem::path& FuzzFile() {
    static const std::filesystem::path file = fuzz_support::UniqueFile(".shx");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto kind = kKinds[data[0] % std::size(kKinds)];
    shx_test::WriteBytes(FuzzFile(), shx_test::ApplyEdits(shx_test::FuzzFixture(kind), std::span(data + 1, size - 1)));
    const std::string problems = shx_test::ExerciseReader(FuzzFile(), shx_test::FuzzShapeNumbers()).problems;
    if (!problems.empty()) fuzz_support::Fault(problems);
    return 0;
}
