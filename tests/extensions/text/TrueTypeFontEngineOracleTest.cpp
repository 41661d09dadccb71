// Every printable ASCII character of the three DejaVu faces against the same fonts read
// independently with fontTools: contours in fontTools' order, every segment end on a glyf
// on-curve point or an implied midpoint, mapped to the 1000-unit cell and lifted by the descent.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "extensions/text/TrueTypeFontEngine.h"
#include "platform/fonts/FontCache.h"
#include "tests/extensions/text/FontEngineTestSupport.h"
#include "tests/platform/fonts/FontTestSupport.h"

namespace marrowby {
namespace {

using fonts_test::TaggedContour;

// One font unit of rounding at the 1000-unit cell.
constexpr double kTolerance = 0.001;

// The start point and the end of every segment, the closing end (the start again) left off.
TaggedContour ChainSegmentEnds(const font_engine_test::Chain& chain) {
    TaggedContour ends;
    for (std::size_t i = 0; i < chain.size(); i += 3) ends.push_back({chain[i].x, chain[i].y, true});
    if (ends.size() > 1 && ends.back().x == ends.front().x && ends.back().y == ends.front().y) ends.pop_back();
    return ends;
}

class FaceAgainstFontTools : public testing::TestWithParam<const char*> {};

TEST_P(FaceAgainstFontTools, EveryPrintableCharacterMatches) {
    ASSERT_TRUE(fonts_test::HasFontTools()) << "python3-fonttools is not installed";
    const std::string face = GetParam();
    const auto installed = fonts::FontCatalog::System()->FindFontFile(face);
    ASSERT_TRUE(installed) << face << " is not installed (fonts-dejavu-core)";
    std::u32string characters;
    for (char32_t c = 0x21; c <= 0x7E; ++c) characters += c;
    const auto oracle = fonts_test::ReadWithFontTools(installed->file, characters);

    const double toCell = 1000.0 / (oracle.winAscent + oracle.winDescent);
    const double descent = std::round(oracle.winDescent * toCell);
    const auto metrics = fonts::FontCache::Shared().Metrics({face, 1000});
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->descent, descent);

    CTrueTypeFontEngine engine;
    engine.SetFont(face, "");
    for (char32_t character : characters) {
        SCOPED_TRACE(face + " '" + static_cast<char>(character) + "'");
        const auto& expected = oracle.glyphs.at(character);
        ASSERT_FALSE(expected.missing);
        const auto outline = font_engine_test::OutlineOf(engine, std::string(1, static_cast<char>(character)));
        ASSERT_EQ(outline.answer, TRUE);
        // A lone point ('u' carries one as an anchor) draws nothing and makes no contour.
        std::vector<TaggedContour> drawn;
        for (const TaggedContour& contour : expected.contours)
            if (contour.size() > 1) drawn.push_back(contour);
        ASSERT_EQ(outline.chains.size(), drawn.size());
        for (std::size_t c = 0; c < drawn.size(); ++c) {
            TaggedContour mapped = fonts_test::SegmentEnds(drawn[c]);
            for (auto& p : mapped) p = {p.x * toCell / 1000.0, (p.y * toCell + descent) / 1000.0, true};
            const auto& chain = outline.chains[c];
            EXPECT_EQ(chain.size() % 3, 1u) << "contour " << c;
            const auto difference = fonts_test::LoopDifference(mapped, ChainSegmentEnds(chain), kTolerance);
            EXPECT_FALSE(difference) << "contour " << c << ": " << *difference;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TrueTypeFontEngine, FaceAgainstFontTools,
                         testing::Values("DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"), [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
}  // namespace marrowby
