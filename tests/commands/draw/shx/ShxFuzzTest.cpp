// Damaged fonts: thousands of mutations of a sound font of each kind, from a fixed seed, read
// under the sanitizers. The reader must answer every outline request without reading out of
// range, without crashing and without handing back coordinates that are not numbers.
#include <gtest/gtest.h>

#include <random>

#include "commands/draw/shx/ShxFontFile.h"
#include "tests/commands/draw/shx/ShxFuzzSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using kestrix::ShxFontKind;

constexpr int kMutationsPerFont = 3000;

class MutatedFont : public testing::TestWithParam<ShxFontKind> {};

TEST_P(MutatedFont, ReaderStaysSound) {
    const shx_test::Bytes fixture = shx_test::FuzzFixture(GetParam());
    testing_support::TempFolder folder;
    const auto path = folder / "mutated.shx";
    // The untouched fixture draws every one of its shapes, so mutations start from a font that
    // reaches every code.
    kestrix::ShxFontFile font;
    ASSERT_TRUE(font.Load(shx_test::WriteBytes(path, fixture)));
    for (uint32_t number : shx_test::FuzzShapeNumbers()) {
        std::vector<kestrix::ShxStroke> outline;
        EXPECT_TRUE(font.CalcOutline(number, outline)) << number;
    }

    std::mt19937 random(20240611u + static_cast<unsigned>(GetParam()));
    int outlinesDrawn = 0;
    for (int i = 0; i < kMutationsPerFont; ++i) {
        shx_test::Bytes script((1 + random() % 4) * shx_test::kEditSize);
        for (auto& byte : script) byte = static_cast<uint8_t>(random());
        shx_test::WriteBytes(path, shx_test::ApplyEdits(fixture, script));
        const auto exercise = shx_test::ExerciseReader(path, shx_test::FuzzShapeNumbers());
        ASSERT_EQ(exercise.problems, "") << "mutation " << i;
        outlinesDrawn += exercise.outlinesDrawn;
    }
    // Most damaged fonts still draw something; otherwise the mutations would only ever test the
    // refusal of broken headers.
    EXPECT_GT(outlinesDrawn, kMutationsPerFont);
}

INSTANTIATE_TEST_SUITE_P(EachKind, MutatedFont,
                         testing::Values(ShxFontKind::Shapes, ShxFontKind::Unifont, ShxFontKind::BigFont),
                         [](const testing::TestParamInfo<ShxFontKind>& info) {
                             return shx_test::KindName(info.param);
                         });

}  // namespace
