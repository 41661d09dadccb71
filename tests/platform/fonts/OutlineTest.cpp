// Glyph outlines of one face at one size: their record form, blank and missing glyphs, made-up
// styles, the byte layout of the native format, and the limits of sizes and files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/fonts/FontError.h"
#include "platform/fonts/FontFace.h"
#include "platform/fonts/NativeOutlineBuffer.h"
#include "platform/fonts/ScaledFont.h"
#include "tests/platform/fonts/FontTestSupport.h"
#include "tests/support/TempFolder.h"

namespace fonts {
namespace {

// Checks single glyphs of DejaVu Sans against literal numbers, then the byte encoding of outlines,
// fixed-point conversion and the refusal of bad sizes and files. Most glyph tests use DesignSize,
// where coordinates come out as the whole numbers of the font's own grid and can be compared
// exactly once Point has made them fixed-point. The encoder is tested twice: ParseNativeBuffer
// reads its bytes back into contours for a round trip, and one triangle is spelled out byte by
// byte. The fixture opens the face anew for each test.
FixedPoint Point(double x, double y) { return {FixedFromDouble(x), FixedFromDouble(y)}; }

class DejaVuSans : public testing::Test {
protected:
    void SetUp() override {
        const auto file = fonts_test::DejaVuSansFile();
        ASSERT_FALSE(file.empty()) << "DejaVu Sans is not installed (fonts-dejavu-core)";
        face_ = FontFace::Open(file);
    }
    // At the em height of the font's design grid (2048) device units are design units.
    ScaledFont DesignSize() const { return ScaledFont(face_, -2048); }

    std::shared_ptr<const FontFace> face_;
};

TEST_F(DejaVuSans, StraightContourIsOneLineRecordClosedImplicitly) {
    const GlyphOutline outline = DesignSize().Outline(U'I');
    ASSERT_EQ(outline.status, GlyphStatus::Found);
    ASSERT_EQ(outline.contours.size(), 1u);
    const NativeContour& contour = outline.contours[0];
    // The contour starts at the top left and runs clockwise: right along the top, down, then left
    // along the baseline.
    EXPECT_EQ(contour.start, Point(201, 1493));
    ASSERT_EQ(contour.curves.size(), 1u);
    EXPECT_EQ(contour.curves[0].type, CurveType::Line);
    // The line back to the start is not written.
    EXPECT_EQ(contour.curves[0].points, (std::vector<FixedPoint>{Point(403, 1493), Point(403, 0), Point(201, 0)}));
    // Box width 403 - 201 = 202 and height 1493, then its top left corner (201, 1493), then the
    // advance 604.
    const GlyphMetrics expected{202, 1493, 201, 1493, 604, 0};
    EXPECT_EQ(outline.metrics, expected);
}

TEST_F(DejaVuSans, CurvedContourEndsOnItsStart) {
    const GlyphOutline outline = DesignSize().Outline(U'O');
    ASSERT_EQ(outline.contours.size(), 2u);
    for (const NativeContour& contour : outline.contours) {
        ASSERT_FALSE(contour.curves.empty());
        EXPECT_EQ(contour.curves.back().type, CurveType::QuadraticSpline);
        // Unlike a closing line, a closing curve has control points and must be written, so its
        // last point repeats the start. The two have to be equal to the last bit.
        EXPECT_EQ(contour.curves.back().points.back(), contour.start);
    }
}

TEST_F(DejaVuSans, SpaceHasAdvanceButNoInk) {
    const GlyphOutline outline = DesignSize().Outline(U' ');
    EXPECT_EQ(outline.status, GlyphStatus::Found);
    EXPECT_TRUE(outline.contours.empty());
    // A blank glyph counts as found, unlike a missing one, and still moves the pen by 651 units.
    EXPECT_EQ(outline.metrics, (GlyphMetrics{0, 0, 0, 0, 651, 0}));
}

// No box for a character the font lacks: a laser would mark the box.
TEST_F(DejaVuSans, CharacterTheFontLacksHasNoOutline) {
    // A Chinese character, one from the private use area, and the highest code point Unicode has.
    for (char32_t character : {U'\u4E2D', U'\uE000', char32_t{0x10FFFF}}) {
        const GlyphOutline outline = DesignSize().Outline(character);
        EXPECT_EQ(outline.status, GlyphStatus::MissingGlyph);
        // The result still names the character that was asked for, even though nothing was found.
        EXPECT_EQ(outline.character, character);
        EXPECT_TRUE(outline.contours.empty());
        EXPECT_EQ(outline.metrics, GlyphMetrics{});
    }
}

TEST_F(DejaVuSans, MadeUpItalicSlantsEveryPointByAFifthOfItsHeight) {
    const ScaledFont upright(face_, 1000);
    // The first flag asks for bold, the second for italic.
    const ScaledFont slanted(face_, 1000, Synthesis{false, true});
    EXPECT_TRUE(slanted.Metrics().italic);
    const auto a = fonts_test::Flatten(upright.Outline(U'H').contours);
    const auto b = fonts_test::Flatten(slanted.Outline(U'H').contours);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t c = 0; c < a.size(); ++c) {
        ASSERT_EQ(a[c].size(), b[c].size());
        for (std::size_t i = 0; i < a[c].size(); ++i) {
            // The slant pivots on the baseline: a point at y = 700 moves right by 140, one at y =
            // 0 stays. The tolerance is about six fixed-point steps of 1/65536.
            EXPECT_NEAR(b[c][i].x, a[c][i].x + 0.2 * a[c][i].y, 1e-4);
            EXPECT_NEAR(b[c][i].y, a[c][i].y, 1e-4);
        }
    }
}

TEST_F(DejaVuSans, MadeUpBoldThickensStrokesAndAdvance) {
    const ScaledFont regular = DesignSize();
    const ScaledFont bold(face_, -2048, Synthesis{true, false});
    EXPECT_EQ(bold.Metrics().weight, 700);
    const GlyphMetrics thin = regular.Outline(U'I').metrics;
    const GlyphMetrics thick = bold.Outline(U'I').metrics;
    // A 24th of the 2048-unit em, about 85 units, wider stems and advance.
    EXPECT_NEAR(static_cast<double>(thick.cellIncX - thin.cellIncX), 2048.0 / 24, 1.0);
    // The widths are unsigned, so one is made a double before subtracting; a thinner result would
    // otherwise wrap to a huge number. The tolerance is wider than for the advance because a box
    // has two rounded edges.
    EXPECT_NEAR(static_cast<double>(thick.blackBoxX) - thin.blackBoxX, 2048.0 / 24, 2.0);
}

TEST_F(DejaVuSans, HeightsBeyondTheFixedPointRangeAreRefused) {
    EXPECT_NO_THROW(ScaledFont(face_, kMaxFontHeight));
    EXPECT_NO_THROW(ScaledFont(face_, -kMaxFontHeight));
    EXPECT_THROW(ScaledFont(face_, kMaxFontHeight + 1), std::invalid_argument);
    // The smallest 32-bit integer has no positive counterpart, so a range check that negated the
    // height first would overflow.
    EXPECT_THROW(ScaledFont(face_, std::numeric_limits<std::int32_t>::min()), std::invalid_argument);
    EXPECT_THROW(ScaledFont(nullptr, 10), std::invalid_argument);
}

// The native byte layout, read back as code written for it reads it.
std::vector<NativeContour> ParseNativeBuffer(const std::vector<std::uint8_t>& bytes) {
    // Puts the value together from its lowest byte up: 00 80 FF FF gives 0xFFFF8000, which
    // readPoint turns into the signed -0x8000, or -0.5. Reading past the end throws, because at
    // checks the index.
    const auto read = [&bytes](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) value |= std::uint32_t(bytes.at(at + i)) << (8 * i);
        return value;
    };
    const auto readPoint = [&read](std::size_t at) {
        return FixedPoint{static_cast<Fixed>(read(at, 4)), static_cast<Fixed>(read(at + 4, 4))};
    };
    std::vector<NativeContour> contours;
    // Each polygon starts with 16 bytes: its size, its type and the start point. The size counts
    // the header and all curve records, so adding it leads to the next polygon.
    for (std::size_t polygon = 0; polygon < bytes.size();) {
        const std::uint32_t size = read(polygon, 4);
        EXPECT_EQ(read(polygon + 4, 4), kPolygonHeaderType);
        NativeContour contour{readPoint(polygon + 8), {}};
        for (std::size_t at = polygon + 16; at < polygon + size;) {
            NativeCurve curve{static_cast<CurveType>(read(at, 2)), {}};
            const std::uint32_t count = read(at + 2, 2);
            for (std::uint32_t i = 0; i < count; ++i) curve.points.push_back(readPoint(at + 4 + 8 * i));
            contour.curves.push_back(curve);
            // A record takes 4 bytes for type and count and 8 for each point, so a line record
            // with two points is 20 bytes long.
            at += 4 + 8 * count;
        }
        contours.push_back(contour);
        polygon += size;
    }
    return contours;
}

TEST_F(DejaVuSans, NativeBufferHoldsTheSameContours) {
    for (char32_t character : {U'O', U'I', U'&', U'g'}) {
        const GlyphOutline outline = ScaledFont(face_, 1000).Outline(character);
        const auto bytes = EncodeNativeOutline(outline.contours);
        EXPECT_EQ(ParseNativeBuffer(bytes), outline.contours);
    }
    // No contours means no bytes at all, not an empty header.
    EXPECT_TRUE(EncodeNativeOutline({}).empty());
}

TEST(NativeBuffer, LayoutOfOneTriangle) {
    // Coordinates are 16.16 fixed-point, so 0x10000 is 1 and -0x8000 is -0.5. The negative one
    // shows that the sign is kept in the bytes.
    const NativeContour triangle{{0x10000, -0x8000}, {{CurveType::Line, {{0x20000, 0}, {0, 0x30000}}}}};
    const std::vector<std::uint8_t> expected = {
        36,   0,    0,    0,    24,   0,    0,    0,     // polygon: 16 + 4 + 2 × 8 bytes, type 24
        0x00, 0x00, 0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF,  // start (1, -0.5)
        1,    0,    2,    0,                             // line record, two points
        0x00, 0x00, 0x02, 0x00, 0,    0,    0,    0,     // (2, 0)
        0,    0,    0,    0,    0x00, 0x00, 0x03, 0x00,  // (0, 3)
    };
    EXPECT_EQ(EncodeNativeOutline({triangle}), expected);
}

// The smallest step is 1/65536, and values reach just under 32768. 40000 and -40000 lie outside
// and stop at the limits instead of wrapping round, a quarter of a step becomes 0, and so does a
// value that is not a number.
TEST(FixedPoint, RoundsToNearestAndSaturates) {
    const struct {
        double value;
        Fixed fixed;
    } cases[] = {
        {1.0, 0x10000},
        {-0.5, -0x8000},
        {1.0 / 131072.0, 1},  // half a step rounds away from zero
        {-1.0 / 131072.0, -1},
        {1.0 / 262144.0, 0},
        {40000.0, std::numeric_limits<Fixed>::max()},
        {-40000.0, std::numeric_limits<Fixed>::min()},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedFromDouble(c.value), c.fixed) << c.value;
    EXPECT_DOUBLE_EQ(DoubleFromFixed(-0x18000), -1.5);
}

TEST(FontFaceFiles, FilesThatAreNotFontsAreRefused) {
    testing_support::TempFolder folder;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the file is opened as a font.
    std::ofstream(folder / "text.ttf") << "not a font at all";
    EXPECT_THROW(FontFace::Open(folder / "text.ttf"), FontError);
    EXPECT_THROW(FontFace::Open(folder / "missing.ttf"), FontError);
    const auto sans = fonts_test::DejaVuSansFile();
    ASSERT_FALSE(sans.empty());
    // The file holds a single face, so index 1 is already one past the end. A negative index is
    // refused too; FreeType itself takes one as a question about the file, not as a face to load.
    EXPECT_THROW(FontFace::Open(sans, 1), FontError);
    EXPECT_THROW(FontFace::Open(sans, -1), FontError);
}

}  // namespace
}  // namespace fonts
