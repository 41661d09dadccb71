// Outlines and metrics of DejaVu Sans against the same font read independently with fontTools,
// scaled the way a logical font of the given height scales it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/fonts/FontFace.h"
#include "platform/fonts/ScaledFont.h"
#include "tests/platform/fonts/FontTestSupport.h"

namespace fonts {
namespace {

using fonts_test::OracleFont;

// Holds ScaledFont's points, glyph metrics and text metrics against numbers fontTools reads from
// the same file. The oracle's values are in design units, so each test multiplies them by
// ExpectedScale for its height before comparing. Points are compared as real numbers within a
// tolerance, metrics exactly as integers, which is why the tests repeat the rounding rules. The
// face and the oracle's answer are read once for the suite and shared by its tests. Without
// fontTools the tests are skipped, without the font they fail.
constexpr double kPointTolerance = 0.01;
// The oracle is asked for these characters only, so a test that looks up another one gets an
// exception from at. The space has no contours, and the last character is one the font lacks.
const std::u32string kCharacters = U"OAg8&% \u4E2D";

// Device units per design unit for a logical font height: a positive height is the cell (Windows
// ascent + descent), a negative one the em.
double ExpectedScale(const OracleFont& oracle, std::int32_t height) {
    // Zero has to be replaced first, as it would otherwise fall into the em branch and give a
    // scale of 0. With an ascent of 1900 and a descent of 500, height 1200 gives 0.5; with an em
    // of 2048, height -2048 gives 1.
    if (height == 0) height = kDefaultCellHeight;
    return height > 0 ? height / (oracle.winAscent + oracle.winDescent) : -height / oracle.unitsPerEm;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t Round(double value) { return static_cast<std::int32_t>(std::lround(value)); }

class DejaVuAgainstFontTools : public testing::Test {
protected:
    // Runs once before the first test, because the oracle starts a Python process. On an early
    // return the statics stay null, and SetUp then skips or fails each test before it can use
    // them.
    static void SetUpTestSuite() {
        if (!fonts_test::HasFontTools()) return;
        const auto file = fonts_test::DejaVuSansFile();
        if (file.empty()) return;
        face_ = FontFace::Open(file);
        oracle_ = new OracleFont(fonts_test::ReadWithFontTools(file, kCharacters));
    }
    static void TearDownTestSuite() {
        // The oracle is held by a plain pointer and freed here. Deleting null is fine, so this
        // also works after an early return above.
        delete oracle_;
        oracle_ = nullptr;
        face_.reset();
    }
    void SetUp() override {
        // Has to come before the check of the face: without fontTools the face was never opened,
        // and the test would fail instead of being skipped.
        if (!fonts_test::HasFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
        ASSERT_TRUE(face_) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    }

    static inline std::shared_ptr<const FontFace> face_;
    static inline OracleFont* oracle_ = nullptr;
};

TEST_F(DejaVuAgainstFontTools, LetterOHasTwoContoursWhosePointsMatch) {
    // Both signs, so cell and em scaling are covered, at large and at very small sizes.
    const std::int32_t heights[] = {1000, -2048, 10, -13};
    for (std::int32_t height : heights) {
        SCOPED_TRACE("height " + std::to_string(height));
        const GlyphOutline outline = ScaledFont(face_, height).Outline(U'O');
        ASSERT_EQ(outline.status, GlyphStatus::Found);
        // Stops the test on another count, since the loop below indexes two contours.
        ASSERT_EQ(outline.contours.size(), 2u);
        const auto& expected = oracle_->glyphs.at(U'O').contours;
        const auto actual = fonts_test::Flatten(outline.contours);
        const double scale = ExpectedScale(*oracle_, height);
        for (std::size_t c = 0; c < 2; ++c) {
            // Contours are paired by position, so their order has to agree. The point each one
            // starts from may differ.
            const auto difference =
                fonts_test::LoopDifference(fonts_test::Scaled(expected[c], scale), actual[c], kPointTolerance);
            // The message is built only when the check fails, so the optional is read only when it
            // holds a text.
            EXPECT_FALSE(difference) << "contour " << c << ": " << *difference;
        }
    }
}

TEST_F(DejaVuAgainstFontTools, EveryPointOfEveryContourMatches) {
    for (char32_t character : kCharacters) {
        const auto& expected = oracle_->glyphs.at(character);
        // Missing characters have no contours to compare; GlyphMetricsMatch covers what they
        // return.
        if (expected.missing) continue;
        SCOPED_TRACE("character U+" + std::to_string(static_cast<std::uint32_t>(character)));
        const GlyphOutline outline = ScaledFont(face_, 1000).Outline(character);
        ASSERT_EQ(outline.contours.size(), expected.contours.size());
        const auto actual = fonts_test::Flatten(outline.contours);
        const double scale = ExpectedScale(*oracle_, 1000);
        for (std::size_t c = 0; c < actual.size(); ++c) {
            const auto difference =
                fonts_test::LoopDifference(fonts_test::Scaled(expected.contours[c], scale), actual[c], kPointTolerance);
            EXPECT_FALSE(difference) << "contour " << c << ": " << *difference;
        }
    }
}

// The cell convention of layout code: the font made 1000 high, lifted by its descent and divided
// by 1000, so that the cell runs from y = 0 to y = 1 before it is scaled to the text height.
TEST_F(DejaVuAgainstFontTools, CellMappedOutlineOfOMatchesAtTextHeightTen) {
    constexpr double kCellHeight = 1000.0;
    constexpr double kTextHeight = 10.0;
    const ScaledFont font(face_, static_cast<std::int32_t>(kCellHeight));
    const double scale = ExpectedScale(*oracle_, 1000);
    // Rounded to a whole unit because the font's own descent is an integer. The unrounded value
    // could shift the outline by half a unit in 1000, which is 0.005 at text height ten.
    const std::int32_t oracleDescent = Round(oracle_->winDescent * scale);
    ASSERT_EQ(font.Metrics().descent, oracleDescent);
    // Works on its own copy of the contour. With a descent of 200, y = -200 goes to 0 and y = 800
    // goes to 10.
    const auto toCell = [&](fonts_test::TaggedContour contour, double descent) {
        for (auto& point : contour) {
            point.x = point.x / kCellHeight * kTextHeight;
            point.y = (point.y + descent) / kCellHeight * kTextHeight;
        }
        return contour;
    };
    const auto actual = fonts_test::Flatten(font.Outline(U'O').contours);
    const auto& expected = oracle_->glyphs.at(U'O').contours;
    ASSERT_EQ(actual.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        // The tolerance applies after scaling down to height ten, so 0.01 here is one whole unit
        // of the 1000-unit cell.
        const auto difference =
            fonts_test::LoopDifference(toCell(fonts_test::Scaled(expected[c], scale), oracleDescent),
                                       toCell(actual[c], font.Metrics().descent), kPointTolerance);
        EXPECT_FALSE(difference) << "contour " << c << ": " << *difference;
    }
}

TEST_F(DejaVuAgainstFontTools, GlyphMetricsMatch) {
    for (std::int32_t height : {1000, -100, 12}) {
        const ScaledFont font(face_, height);
        const double scale = ExpectedScale(*oracle_, height);
        for (char32_t character : kCharacters) {
            SCOPED_TRACE("height " + std::to_string(height) + " character U+" +
                         std::to_string(static_cast<std::uint32_t>(character)));
            const auto& expected = oracle_->glyphs.at(character);
            const GlyphOutline outline = font.Outline(character);
            if (expected.missing) {
                EXPECT_EQ(outline.status, GlyphStatus::MissingGlyph);
                EXPECT_TRUE(outline.contours.empty());
                EXPECT_EQ(outline.metrics, GlyphMetrics{});
                continue;
            }
            ASSERT_EQ(outline.status, GlyphStatus::Found);
            GlyphMetrics metrics;
            metrics.cellIncX = Round(expected.advance * scale);
            // A blank glyph such as the space has no bounds. It keeps the zero box and gets only
            // its advance.
            if (expected.bounds) {
                const auto& b = *expected.bounds;
                // The box grows outward to whole units, and originY is its top edge. With x from
                // 3.2 to 9.1 the origin is 3 and the width 10 - 3 = 7; with y from -0.4 to 9.6 the
                // top is 10 and the height 10 - (-1) = 11.
                metrics.originX = static_cast<std::int32_t>(std::floor(b.xMin * scale));
                metrics.originY = static_cast<std::int32_t>(std::ceil(b.yMax * scale));
                metrics.blackBoxX = static_cast<std::uint32_t>(std::ceil(b.xMax * scale) - metrics.originX);
                metrics.blackBoxY = static_cast<std::uint32_t>(metrics.originY - std::floor(b.yMin * scale));
            }
            EXPECT_EQ(outline.metrics, metrics);
        }
    }
}

TEST_F(DejaVuAgainstFontTools, TextMetricsMatch) {
    for (std::int32_t height : {1000, -1000, 37, -12, 0}) {
        SCOPED_TRACE("height " + std::to_string(height));
        const double scale = ExpectedScale(*oracle_, height);
        const std::int32_t cellHeight = height == 0 ? kDefaultCellHeight : height;
        TextMetrics expected;
        // The descent is rounded first and the ascent takes the rest. For a cell of 37 with parts
        // 29.5 and 7.5, rounding both would give 30 + 8 = 38, one too many; the remainder gives 29
        // + 8.
        expected.descent = Round(oracle_->winDescent * scale);
        // A cell height asked for is the cell height given.
        expected.ascent = cellHeight > 0 ? cellHeight - expected.descent : Round(oracle_->winAscent * scale);
        expected.height = expected.ascent + expected.descent;
        expected.internalLeading = expected.height - Round(oracle_->unitsPerEm * scale);
        const double lineSpan = oracle_->lineAscent - oracle_->lineDescent;
        const double cellSpan = oracle_->winAscent + oracle_->winDescent;
        // Only the part of the line gap that the cell has not already used up is left. With a gap
        // of 100, a cell of 1200 and a line span of 1150, that is 100 - 50 = 50 design units. A
        // cell that uses up more than the gap would go negative and counts as 0.
        expected.externalLeading = std::max(0, Round((oracle_->lineGap - (cellSpan - lineSpan)) * scale));
        expected.aveCharWidth = Round(oracle_->averageWidth * scale);
        expected.maxCharWidth = Round(oracle_->maxAdvance * scale);
        expected.weight = 400;
        EXPECT_EQ(ScaledFont(face_, height).Metrics(), expected);
        if (height > 0) {
            EXPECT_EQ(expected.height, height);
        }
    }
}

}  // namespace
}  // namespace fonts
