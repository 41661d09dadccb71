// The human-readable lines: the band under the bars, the spread and the centred forms, spaces,
// and the EAN/UPC digits with their guard bars. Positions and bands only: "Arial" is whatever
// face the font configuration offers for it.
#include <gtest/gtest.h>

#include "extensions/barcode/BarcodeRegistry.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/extensions/barcode/SymbologyProbe.h"

namespace marrowby {
namespace {

using barcode_test::BarsOf;
using barcode_test::GlyphBoundsOf;

// Checks where the text lines stand by drawing a symbol and measuring the bounds of its bars and
// glyphs. The symbologies outside EAN/UPC have their line below y = 0 with the bars standing on 0;
// EAN/UPC raises its bars and lets the guards reach down between the digits. The spread or centred
// form comes from bCenter in Default.ini, so a test that depends on it writes the key before it
// makes a registry. Expected positions are multiples of the module width or differences between
// two drawings, never sizes of a particular font.
constexpr double kW = 0.33;
// For positions that come out of several floating-point steps. Bars on the base line are compared
// with 0.0 exactly.
constexpr double kEps = 1e-6;

struct LineCase {
    const char* name;
    std::int32_t index;
    std::string text;
};

class TextLineBand : public testing::TestWithParam<LineCase> {};

TEST_P(TextLineBand, GlyphsLieUnderTheBarsInSpreadAndCentredForm) {
    for (const char* center : {"0", "1"}) {
        // Has to come before the registry is made, as a symbology reads bCenter at that moment. A
        // registry shared by both passes would keep the first form.
        barcode_test::WriteBarCodeSetting("bCenter", center);
        BarcodeRegistry registry;
        registry.Select(GetParam().index);
        registry.SetSizes(5.0, kW);
        const std::string text = registry.FilterText(GetParam().index, GetParam().text);
        const auto set = barcode_test::EncodeOrFail(*registry.Current(), text);
        const auto glyphs = GlyphBoundsOf(set.Get());
        ASSERT_TRUE(glyphs) << "no glyphs, bCenter " << center;
        // The band is eight modules high, so the glyphs have to lie between y = -2.64 and 0.
        EXPECT_GE(glyphs->y0, -8 * kW - kEps);
        EXPECT_LE(glyphs->y1, 0.0 + kEps);
        for (const BarRect& bar : BarsOf(set.Get())) EXPECT_EQ(bar.y0, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Symbologies, TextLineBand,
                         testing::Values(LineCase{"Matrix", 4, "1234"}, LineCase{"Industrial", 5, "1234"},
                                         LineCase{"Interleaved", 6, "1234"}, LineCase{"Code39", 7, "CODE39"},
                                         LineCase{"Code39Ext", 8, "Ab"}, LineCase{"Code93", 9, "TEST93"},
                                         LineCase{"Code93Ext", 10, "ab"}, LineCase{"Code128A", 11, "ABC"},
                                         LineCase{"Code128B", 12, "Abc"}, LineCase{"Code128C", 13, "1234"},
                                         LineCase{"PostNet", 14, "12345"}, LineCase{"Codabar", 15, "12345"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Glyph bounds of a Code 128-B symbol of the text, with its span.
struct Line {
    // The span is where the text line may spread, turned from module indices into the same unit as
    // the glyph bounds by multiplying with kW.
    BarRect glyphs;
    double spanStart;
    double spanEnd;
};

// Makes its own registry on each call, so bCenter has to be written before the call. The text is
// not filtered and must already consist of characters of code set B.
Line LineOf(const std::string& text) {
    BarcodeRegistry registry;
    registry.Select(12);
    registry.SetSizes(5.0, kW);
    const auto built = barcode_test::Build(*registry.Current(), text);
    const auto set = barcode_test::EncodeOrFail(*registry.Current(), text);
    const auto glyphs = GlyphBoundsOf(set.Get());
    EXPECT_TRUE(glyphs && built);
    // The expectation above records the failure but does not leave the function, so the empty
    // results must not be dereferenced. The caller gets a zeroed Line.
    if (!glyphs || !built) return {};
    return {*glyphs, built->dataStart * kW, built->dataEnd * kW};
}

// Spaces draw nothing, so the glyph bounds belong to the single "I", wherever it stands among the
// four characters. Comparing the same letter in two places cancels its side bearing, which depends
// on the font.
TEST(TextLine, SpreadFormGivesEachCharacterAnEqualShare) {
    barcode_test::WriteBarCodeSetting("bCenter", "0");
    const Line first = LineOf("I   ");
    const double pitch = (first.spanEnd - first.spanStart) / 4;
    EXPECT_NEAR(first.spanEnd - first.spanStart, 54 * kW, kEps);  // start to the end of the check symbol
    // The pitch is 54 * 0.33 / 4 = 4.455, so the "I" has to move by 4.455, 8.91 and 13.365 from
    // its first place.
    for (int k = 1; k < 4; ++k) {
        std::string text(4, ' ');
        text[static_cast<std::size_t>(k)] = 'I';
        EXPECT_NEAR(LineOf(text).glyphs.x0 - first.glyphs.x0, k * pitch, kEps) << k;
    }
    EXPECT_GE(first.glyphs.x0, first.spanStart);
    EXPECT_LT(first.glyphs.x0, first.spanStart + pitch / 2);
}

// This registry only measures; LineOf draws with another one. Both must use the same symbology and
// sizes, or the measured width would not belong to the drawn line.
TEST(TextLine, CentredFormCentresTheLineOnTheSpan) {
    barcode_test::WriteBarCodeSetting("bCenter", "1");
    BarcodeRegistry registry;
    registry.Select(12);
    registry.SetSizes(5.0, kW);
    EXPECT_EQ(barcode_test::CenterOf(*registry.Current()), 1);
    for (const std::string text : {"I", "AB12", "WideText"}) {
        // A centred line ends half its measured width to the right of the centre of the span.
        // Taking that half from its right end therefore has to give the centre, whatever the face.
        const Line line = LineOf(text);
        const double measured = registry.Current()->MeasureText(text);
        // The line runs from its start to the last glyph's right edge plus 0.5 mm.
        EXPECT_NEAR(line.glyphs.x1 + 0.5 - measured / 2, (line.spanStart + line.spanEnd) / 2, kEps) << text;
    }
}

// The three spaces are still encoded as bars; only the line stays without glyphs. As a space adds
// no width either, "A B" measures the same as "AB".
TEST(TextLine, ASpaceDrawsAndMeasuresNothing) {
    BarcodeRegistry registry;
    registry.Select(7);
    registry.SetSizes(5.0, kW);
    const auto set = barcode_test::EncodeOrFail(*registry.Current(), "   ");
    EXPECT_EQ(barcode_test::GlyphCurveCount(set.Get()), 0u);
    EXPECT_EQ(registry.Current()->MeasureText(" "), 0.0);
    EXPECT_NEAR(registry.Current()->MeasureText("A B"), registry.Current()->MeasureText("AB"), kEps);
}

// The filter brings "12" to a form each symbology accepts, such as 000000000012 for EAN-13, so one
// text serves them all.
TEST(TextLine, TextOffDrawsNoGlyphs) {
    BarcodeRegistry registry;
    for (std::int32_t index = 0; index < BarcodeRegistry::kCount; ++index) {
        registry.Select(index);
        registry.SetOptions(0, 0, 0);
        const auto set = barcode_test::EncodeOrFail(*registry.Current(), registry.FilterText(index, "12"));
        EXPECT_EQ(barcode_test::GlyphCurveCount(set.Get()), 0u) << index;
    }
}

// --- EAN/UPC digits ------------------------------------------------------------------------------

struct GuardCase {
    const char* name;
    std::int32_t index;
    std::string text;
    std::size_t guardBars;  // bars that reach down to y = 0 while the line is shown
};

class EanUpcDigits : public testing::TestWithParam<GuardCase> {};

// The drop is 4 * 0.33 = 1.32. Bars run from 1.32 to 6.32, and with the text on the guards run
// from 0 to 6.32. With the text off no bar reaches down, yet the tops stay at 6.32.
TEST_P(EanUpcDigits, GuardBarsReachThroughTheDigitBand) {
    const GuardCase& c = GetParam();
    const double drop = 4 * kW;
    for (std::int32_t showText : {1, 0}) {
        BarcodeRegistry registry;
        registry.Select(c.index);
        registry.SetSizes(5.0, kW);
        registry.SetOptions(showText, 0, 0);
        const auto set = barcode_test::EncodeOrFail(*registry.Current(), c.text);
        std::size_t guards = 0;
        for (const BarRect& bar : BarsOf(set.Get())) {
            EXPECT_NEAR(bar.y1, 5.0 + drop, kEps);
            if (bar.y0 == 0.0)
                ++guards;
            else
                EXPECT_NEAR(bar.y0, drop, kEps);
        }
        EXPECT_EQ(guards, showText ? c.guardBars : 0u);
        const auto glyphs = GlyphBoundsOf(set.Get());
        EXPECT_EQ(glyphs.has_value(), showText == 1);
        if (!glyphs) continue;
        // The digit band is eight modules high and ends at the foot of the ordinary bars, so it
        // runs from -1.32 to 1.32.
        EXPECT_GE(glyphs->y0, drop - 8 * kW - kEps);
        EXPECT_LE(glyphs->y1, drop + kEps);
        EXPECT_GE(glyphs->x0, 0.0);
    }
}

// EAN-13 and EAN-8 have three guards of two bars. UPC-A adds the two bars of its first and of its
// last digit, which makes 10, and UPC-E has two bars at the start and three at the end.
INSTANTIATE_TEST_SUITE_P(Symbologies, EanUpcDigits,
                         testing::Values(GuardCase{"Ean13", 0, "590123412345", 6}, GuardCase{"Ean8", 1, "9638507", 6},
                                         GuardCase{"UpcA", 2, "03600029145", 10}, GuardCase{"UpcE", 3, "425261", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first digit of EAN-13 has no bars of its own to stand under, so it gets a cell in front of
// the symbol.
TEST(EanUpcDigitsPlacement, Ean13FirstDigitStandsLeftOfTheStartGuard) {
    BarcodeRegistry registry;
    registry.Select(0);
    registry.SetSizes(5.0, kW);
    const auto set = barcode_test::EncodeOrFail(*registry.Current(), "590123412345");
    const auto glyphs = GlyphBoundsOf(set.Get());
    ASSERT_TRUE(glyphs);
    // Quiet zone 0: the first digit's cell starts at x = 0, the start guard at 1 module.
    EXPECT_LT(glyphs->x0, kW);
}

// Inversion makes the light quiet zones dark, so they become the outermost bars. front and back
// count on BarsOf listing the bars from left to right.
TEST(EanUpcDigitsPlacement, InvertedQuietZonesReachDownLikeGuards) {
    BarcodeRegistry registry;
    registry.Select(0);
    registry.SetSizes(5.0, kW);
    registry.SetOptions(1, 0, 1);
    registry.SetQuietZone(9);
    const auto set = barcode_test::EncodeOrFail(*registry.Current(), "590123412345");
    const auto bars = BarsOf(set.Get());
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.front().y0, 0.0);
    EXPECT_EQ(bars.back().y0, 0.0);
    // The cell of the first digit takes one module in front of the quiet zone, so the first bar
    // starts at 0.33 and not at 0.
    EXPECT_NEAR(bars.front().x0, kW, kEps);
}

}  // namespace
}  // namespace marrowby
