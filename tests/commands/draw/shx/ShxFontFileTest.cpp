// Loading the three file kinds, the font information, the normalisation of outlines and the
// files whose structure the reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/draw/shx/ShxFontFile.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"
#include "tests/support/TempFolder.h"

namespace {

using kestrix::ShxFontFile;
using kestrix::ShxFontKind;
using kestrix::ShxIndexEntry;
using kestrix::ShxStroke;
using shx_test::Arc;
using shx_test::Bytes;
using shx_test::Poly;
using shx_test::TestFontInfo;
using shx_test::TestShape;

const std::vector<TestShape> kTwoShapes = {{65, {0x10}, "A"}, {0x8140, {0x14}, "B"}};

Bytes TextFile(std::string_view text) { return Bytes(text.begin(), text.end()); }

class ShxFontFileTest : public testing::Test {
protected:
    std::filesystem::path Write(const Bytes& bytes, const std::string& name = "font.shx") {
        return shx_test::WriteBytes(folder_ / name, bytes);
    }

    testing_support::TempFolder folder_;
};

TEST_F(ShxFontFileTest, FileKindComesFromTheSignatureLine) {
    const struct {
        const char* name;
        Bytes bytes;
        int kind;
    } cases[] = {
        {"shapes 1.0", shx_test::ShapesFileBytes(kTwoShapes, {}), 0},
        {"shapes 1.1", TextFile("AutoCAD-86 shapes 1.1\r\n\x1a"), 0},
        {"unifont", shx_test::UnifontFileBytes(kTwoShapes, {}), 0},
        {"big font", shx_test::BigFontFileBytes(kTwoShapes, {}), 1},
        {"any case", TextFile("autocad-86 BIGFONT 1.0\r\n\x1a"), 1},
        {"other text", TextFile("AutoCAD-86 shapes 2.0\r\n\x1a"), -1},
        {"trailing space", TextFile("AutoCAD-86 shapes 1.0 \r\n\x1a"), -1},
        {"no carriage return", TextFile("AutoCAD-86 shapes 1.0\n"), -1},
        {"line longer than the reader takes", TextFile(std::string(300, 'A') + "\r\n"), -1},
        {"empty file", {}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ShxFontFile::GetFileKind(Write(c.bytes)), c.kind) << c.name;
    EXPECT_EQ(ShxFontFile::GetFileKind(folder_ / "missing.shx"), -1);
}

TEST_F(ShxFontFileTest, LoadFailsOnlyWhenTheFileCannotBeOpened) {
    ShxFontFile font;
    EXPECT_FALSE(font.Load(folder_ / "missing.shx"));
    EXPECT_EQ(font.Kind(), ShxFontKind::None);

    EXPECT_TRUE(font.Load(Write(TextFile("not a font\r\n"))));
    EXPECT_EQ(font.Kind(), ShxFontKind::None);
    EXPECT_TRUE(font.Index().empty());
    std::vector<ShxStroke> outline;
    EXPECT_FALSE(font.CalcOutline(65, outline));
}

TEST_F(ShxFontFileTest, IndexAndFontInformationOfEachKind) {
    TestFontInfo info;
    info.above = 8;
    info.below = 2;
    info.modes = 1;
    info.encoding = 3;
    info.width = 9;
    struct KindCase {
        ShxFontKind kind;
        Bytes bytes;
        uint8_t encoding;
        uint8_t width;
    };
    const KindCase cases[] = {
        {ShxFontKind::Shapes, shx_test::ShapesFileBytes(kTwoShapes, info), 0, 0},
        {ShxFontKind::Unifont, shx_test::UnifontFileBytes(kTwoShapes, info), 3, 0},
        {ShxFontKind::BigFont, shx_test::BigFontFileBytes(kTwoShapes, info), 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shx_test::KindName(c.kind));
        ShxFontFile font;
        ASSERT_TRUE(font.Load(Write(c.bytes)));
        EXPECT_EQ(font.Kind(), c.kind);
        EXPECT_EQ(font.Info().above, 8);
        EXPECT_EQ(font.Info().below, 2);
        EXPECT_EQ(font.Info().modes, 1);
        EXPECT_EQ(font.Info().encoding, c.encoding);
        EXPECT_EQ(font.Info().width, c.width);
        ASSERT_EQ(font.Index().size(), 2u);  // the font information is no shape
        EXPECT_EQ(font.Index()[0].number, 65u);
        EXPECT_EQ(font.Index()[1].number, 0x8140u);
        EXPECT_EQ(font.FindEntry(0), nullptr);
    }
}

TEST_F(ShxFontFileTest, IndexOffsetsPointAtEachDefinition) {
    // Shapes: 24-byte signature, 6-byte header, three 4-byte entries, then the information
    // ("testfont", 0, above, below, modes, 0: 13 bytes) and "A\0" 0x10 0 (4 bytes).
    ShxFontFile shapes;
    ASSERT_TRUE(shapes.Load(Write(shx_test::ShapesFileBytes(kTwoShapes, {}))));
    EXPECT_EQ(shapes.Index()[0], (ShxIndexEntry{65, 4, 24 + 6 + 12 + 13}));
    EXPECT_EQ(shapes.Index()[1], (ShxIndexEntry{0x8140, 4, 24 + 6 + 12 + 13 + 4}));

    // Unifont: 25-byte signature, 6-byte header, "testfont\0", 4 information bytes, 2 skipped;
    // each record's offset passes over its 4-byte head and the empty name.
    ShxFontFile unifont;
    ASSERT_TRUE(unifont.Load(Write(shx_test::UnifontFileBytes(kTwoShapes, {}))));
    const uint32_t firstRecord = 25 + 6 + 9 + 4 + 2;
    EXPECT_EQ(unifont.Index()[0], (ShxIndexEntry{65, 3, firstRecord + 5}));
    EXPECT_EQ(unifont.Index()[1], (ShxIndexEntry{0x8140, 3, firstRecord + 7 + 5}));

    // Big font: offsets are stored; the writer puts the definitions after the information.
    ShxFontFile bigFont;
    ASSERT_TRUE(bigFont.Load(Write(shx_test::BigFontFileBytes(kTwoShapes, {}))));
    const uint32_t firstDefinition = 25 + 6 + 4 + 3 * 8 + 13;
    EXPECT_EQ(bigFont.Index()[0], (ShxIndexEntry{65, 4, firstDefinition}));
    EXPECT_EQ(bigFont.Index()[1], (ShxIndexEntry{0x8140, 4, firstDefinition + 4}));
}

TEST_F(ShxFontFileTest, PlainShapeFileKeepsEveryShapeAndTheDefaultHeight) {
    ShxFontFile font;
    ASSERT_TRUE(font.Load(Write(shx_test::ShapesFileBytes(kTwoShapes, {}, false))));
    EXPECT_EQ(font.Index().size(), 2u);
    EXPECT_EQ(font.Info().above, 1);
}

TEST_F(ShxFontFileTest, BigFontSkipsEntriesNumberedZero) {
    const std::vector<TestShape> shapes = {{65, {0x10}}, {0, {0x14}}, {66, {0x18}}};
    ShxFontFile font;
    ASSERT_TRUE(font.Load(Write(shx_test::BigFontFileBytes(shapes, {}))));
    ASSERT_EQ(font.Index().size(), 2u);
    EXPECT_EQ(font.Index()[1].number, 66u);
}

TEST_F(ShxFontFileTest, LoadAgainReplacesIndexAndInformation) {
    TestFontInfo extended;
    extended.width = 4;
    extended.above = 6;
    ShxFontFile font;
    ASSERT_TRUE(font.Load(Write(shx_test::BigFontFileBytes(kTwoShapes, extended), "big.shx")));
    ASSERT_TRUE(font.Load(Write(shx_test::ShapesFileBytes({{70, {0x10}}}, {}, false), "plain.shx")));
    EXPECT_EQ(font.Kind(), ShxFontKind::Shapes);
    EXPECT_EQ(font.Info().width, 0);
    EXPECT_EQ(font.Info().above, 1);
    ASSERT_EQ(font.Index().size(), 1u);
    EXPECT_EQ(font.Index()[0].number, 70u);
}

// The outline is divided by the height above the base line, or, for a font that gives none, by
// the integer just above its largest extent.
TEST_F(ShxFontFileTest, OutlineIsNormalisedByTheFontHeight) {
    const struct {
        const char* name;
        uint8_t above;
        Bytes code;
        std::vector<ShxStroke> expected;
    } cases[] = {
        {"above 4", 4, {0x40, 0x44}, {Poly({{0, 0}, {1, 0}, {1, 1}})}},
        {"above 4, arc", 4, {0x0A, 4, 0x00}, {Arc(-1, 0, 1, 0, 6.2831852)}},
        {"no above, height largest", 0, {0x30, 0x54}, {Poly({{0, 0}, {0.5, 0}, {0.5, 5.0 / 6}})}},
        // (2, 5.7): trunc(max(trunc 5.7, 2)) + 1 = 6.
        {"no above, fractional height", 0, {0x03, 10, 0x08, 20, 57}, {Poly({{0, 0}, {2.0 / 6, 5.7 / 6}})}},
        // (5.7, 2): trunc(max(2, 5.7)) + 1 = 6.
        {"no above, fractional width", 0, {0x03, 10, 0x08, 57, 20}, {Poly({{0, 0}, {5.7 / 6, 2.0 / 6}})}},
        // A full circle from (0, 0) round the centre (2.75, 0): its extent reaches x = 5.5
        // although it starts and ends at the origin, so the divisor is 6.
        {"no above, arc extent",
         0,
         {0x03, 4, 0x0A, 11, 0x40},
         {Arc(2.75 / 6, 0, 2.75 / 6, 4 * 0.78539815, 4 * 0.78539815 + 6.2831852)}},
    };
    for (const auto& c : cases) {
        TestFontInfo info;
        info.above = c.above;
        ShxFontFile font;
        ASSERT_TRUE(font.Load(Write(shx_test::ShapesFileBytes({{65, c.code}}, info))));
        std::vector<ShxStroke> outline;
        EXPECT_TRUE(font.CalcOutline(65, outline)) << c.name;
        EXPECT_EQ(shx_test::CompareStrokes(outline, c.expected, 1e-6), "") << c.name;
    }
}

// Curves already in the caller's list are neither scaled again nor counted as this shape's.
TEST_F(ShxFontFileTest, OutlineIsAppendedToTheCallersList) {
    TestFontInfo info;
    info.above = 2;
    ShxFontFile font;
    ASSERT_TRUE(font.Load(Write(shx_test::ShapesFileBytes(kTwoShapes, info))));
    std::vector<ShxStroke> outline;
    ASSERT_TRUE(font.CalcOutline(65, outline));
    ASSERT_TRUE(font.CalcOutline(0x8140, outline));
    EXPECT_EQ(shx_test::CompareStrokes(outline, {Poly({{0, 0}, {0.5, 0}}), Poly({{0, 0}, {0, 0.5}})}, 1e-12), "");
    EXPECT_FALSE(font.CalcOutline(66, outline));
    EXPECT_EQ(outline.size(), 2u);
}

// A position pushed by one character must not be popped by the next one asked of the same
// reader.
TEST_F(ShxFontFileTest, PositionStackStartsEmptyForEveryOutline) {
    const std::vector<TestShape> shapes = {{65, {0x05, 0x05, 0x10}}, {66, {0x10, 0x06, 0x14}}};
    ShxFontFile font;
    ASSERT_TRUE(font.Load(Write(shx_test::ShapesFileBytes(shapes, {}))));
    std::vector<ShxStroke> first, second;
    ASSERT_TRUE(font.CalcOutline(65, first));
    ASSERT_TRUE(font.CalcOutline(66, second));
    EXPECT_EQ(shx_test::CompareStrokes(second, {Poly({{0, 0}, {1, 0}, {1, 1}})}, 1e-12), "");
}

TEST_F(ShxFontFileTest, ShortDefinitionsAtTheEndOfTheFile) {
    // The last definition "A\0" 0x10 0x14 0 is cut by one, two or three bytes: up to two
    // missing bytes are tolerated (only the closing bytes are gone).
    const Bytes whole = shx_test::ShapesFileBytes({{65, {0x10, 0x14}, "A"}}, {});
    const struct {
        std::size_t cut;
        std::vector<ShxStroke> expected;
    } cases[] = {
        {0, {Poly({{0, 0}, {1, 0}, {1, 1}})}},
        {1, {Poly({{0, 0}, {1, 0}, {1, 1}})}},
        {2, {Poly({{0, 0}, {1, 0}})}},
        {3, {}},
    };
    for (const auto& c : cases) {
        ShxFontFile font;
        ASSERT_TRUE(font.Load(Write(Bytes(whole.begin(), whole.end() - c.cut))));
        std::vector<ShxStroke> outline;
        EXPECT_EQ(font.CalcOutline(65, outline), !c.expected.empty()) << "cut " << c.cut;
        EXPECT_EQ(shx_test::CompareStrokes(outline, c.expected, 1e-12), "") << "cut " << c.cut;
    }
}

Bytes WithByte(Bytes bytes, std::size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

Bytes Cut(const Bytes& bytes, std::size_t keep) { return Bytes(bytes.begin(), bytes.begin() + keep); }

// Counts, lengths and offsets that point beyond the file give an empty font or no outline.
TEST_F(ShxFontFileTest, StructureBeyondTheFileIsRefused) {
    const Bytes shapes = shx_test::ShapesFileBytes(kTwoShapes, {});
    const Bytes unifont = shx_test::UnifontFileBytes(kTwoShapes, {});
    TestFontInfo extended;
    extended.width = 2;
    const Bytes bigFont = shx_test::BigFontFileBytes(kTwoShapes, extended);
    const std::size_t bigIndex = 25 + 6 + 4;  // the information entry
    const struct {
        const char* name;
        Bytes bytes;
        std::size_t indexSize;
        bool outlineOf65;
    } cases[] = {
        {"shapes: count beyond the file", WithByte(shapes, 24 + 4, 200), 0, false},
        {"shapes: header cut", Cut(shapes, 24 + 3), 0, false},
        {"shapes: a long first definition pushes the others out",
         WithByte(WithByte(shapes, 24 + 6 + 2, 0xFF), 24 + 6 + 3, 0xFF), 2, false},
        {"unifont: name without end", Cut(unifont, 25 + 6 + 4), 0, false},
        {"unifont: last record head cut", Cut(unifont, unifont.size() - 5), 1, true},
        {"unifont: length beyond the file", WithByte(unifont, 25 + 6 + 9 + 6 + 3, 0x7F), 1, false},
        {"big font: escape ranges beyond the file", WithByte(bigFont, 25 + 4, 200), 0, false},
        {"big font: information block too long", WithByte(bigFont, bigIndex + 3, 0x03), 0, false},
        {"big font: information beyond the file", WithByte(bigFont, bigIndex + 7, 0x10), 0, false},
        {"big font: definition beyond the file", WithByte(bigFont, bigIndex + 8 + 7, 0x10), 2, false},
    };
    for (const auto& c : cases) {
        ShxFontFile font;
        ASSERT_TRUE(font.Load(Write(c.bytes))) << c.name;
        EXPECT_EQ(font.Index().size(), c.indexSize) << c.name;
        std::vector<ShxStroke> outline;
        EXPECT_EQ(font.CalcOutline(65, outline), c.outlineOf65) << c.name;
    }
}

// Subshapes that fan out (each calling the next forty times) would need 64000 definitions; the
// reader gives up with no outline instead of working for minutes.
TEST_F(ShxFontFileTest, SubshapesThatFanOutGiveNoOutline) {
    auto fanOut = [](uint8_t callee) {
        Bytes code;
        for (int i = 0; i < 40; ++i) code.insert(code.end(), {0x07, callee});
        return code;
    };
    const std::vector<TestShape> shapes = {{65, fanOut(66)}, {66, fanOut(67)}, {67, fanOut(68)}, {68, {0x10}}};
    ShxFontFile font;
    ASSERT_TRUE(font.Load(Write(shx_test::ShapesFileBytes(shapes, {}))));
    std::vector<ShxStroke> outline;
    EXPECT_TRUE(font.CalcOutline(67, outline));
    outline.clear();
    EXPECT_FALSE(font.CalcOutline(65, outline));
    EXPECT_TRUE(outline.empty());
}

// Under unequal box scales an arc is no longer a circle: it comes back as a polyline on the
// stretched curve.
TEST_F(ShxFontFileTest, ExtendedSubshapeUnderUnequalScalesFollowsTheEllipse) {
    TestFontInfo extended;
    extended.width = 2;
    const std::vector<TestShape> shapes = {{0x142, {0x0C, 2, 0, 127}}, {65, {0x07, 0, 0x01, 0x42, 0, 0, 6, 1}}};
    ShxFontFile font;
    ASSERT_TRUE(font.Load(Write(shx_test::BigFontFileBytes(shapes, extended))));
    std::vector<ShxStroke> outline;
    ASSERT_TRUE(font.CalcOutline(65, outline));
    ASSERT_EQ(outline.size(), 1u);
    const auto* polyline = std::get_if<kestrix::ShxPolylineStroke>(&outline[0]);
    ASSERT_NE(polyline, nullptr);
    ASSERT_GT(polyline->points.size(), 16u);
    // The half circle below (0, 0)-(2, 0), centre (1, 0), stretched by 3 in x: the half ellipse
    // with centre (3, 0), radii 3 and 1.
    EXPECT_NEAR(polyline->points.front().x, 0, 1e-9);
    EXPECT_NEAR(polyline->points.back().x, 6, 1e-9);
    double lowest = 0;
    for (const auto& p : polyline->points) {
        EXPECT_NEAR((p.x - 3) * (p.x - 3) / 9 + p.y * p.y, 1, 1e-9);
        EXPECT_LE(p.y, 1e-9);
        lowest = std::min(lowest, p.y);
    }
    EXPECT_NEAR(lowest, -1, 1e-9);
}

}  // namespace
