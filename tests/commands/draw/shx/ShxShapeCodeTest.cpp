// Every shape code, run on each file kind, against outlines worked out by hand. The fonts have
// an above value of 1, so the outline is in the shape's own units unless a case says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "commands/draw/shx/ShxFontFile.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"
#include "tests/support/TempFolder.h"

namespace {

using kestrix::ShxFontFile;
using kestrix::ShxFontKind;
using kestrix::ShxStroke;
using shx_test::Arc;
using shx_test::Bytes;
using shx_test::Poly;
using shx_test::TestFontInfo;
using shx_test::TestShape;

// AllCases tests these bits as 1 shifted left by the ShxFontKind value. The masks therefore hold
// only while Shapes, Unifont and BigFont have the values 0, 1 and 2.
enum KindMask : unsigned { kShapes = 1, kUnifont = 2, kBigFont = 4, kSmallAndBig = kShapes | kBigFont, kAll = 7 };

// SubshapeCases writes this number as a literal 65 in the shapes that call themselves, so both
// have to change together.
constexpr uint32_t kMain = 65;
// Used for bulge arcs, while octant arcs use the format's shorter pi. Over a full circle the two
// differ by about 1e-7, which the comparison's tolerance of 1e-6 absorbs.
constexpr double kPi = std::numbers::pi;
constexpr double kRoot2 = 1.4142135623730951;
// The format's octant step (its pi is 3.1415926) and degrees in its radians.
constexpr double kOctant = 0.78539815;
constexpr double kDegree = 0.017453292222222222;

// One row of the tables below. The kind is kept as a mask because the same bytes can be read
// differently in another kind of file; such a row appears twice under one name, with masks that do
// not overlap.
struct ShapeCodeCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // within each file kind.
    std::string name;
    unsigned kinds;
    Bytes code;                       // of shape 65, the one outlined
    std::vector<TestShape> others;    // further shapes of the font
    // Also decides the result expected from CalcOutline: false when this is empty, true otherwise.
    std::vector<ShxStroke> expected;  // empty: no outline
    TestFontInfo info = {};
};

// A vector byte holds the length in its high half and the direction in its low half, so 0x21 is
// length 2 in direction 1 and ends at (2, 1). Lengths are not measured along the line: direction 2
// ends at (2, 2). With a high half of 2 the bytes also stay clear of the codes 0 to 15.
std::vector<ShapeCodeCase> DirectionCases() {
    // Length 2 in each of the sixteen directions.
    const double vectors[16][2] = {{1, 0},  {1, 0.5},   {1, 1},   {0.5, 1},   {0, 1},  {-0.5, 1}, {-1, 1}, {-1, 0.5},
                                   {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};
    std::vector<ShapeCodeCase> cases;
    for (uint8_t d = 0; d < 16; ++d)
        cases.push_back({"Direction" + std::to_string(d),
                         kAll,
                         {static_cast<uint8_t>(0x20 | d)},
                         {},
                         {Poly({{0, 0}, {2 * vectors[d][0], 2 * vectors[d][1]}})}});
    return cases;
}

// Covers the codes that change the pen, scale, position stack or position. In
// Code1And2SplitPolylines the pen is up while 0x10 moves to (1, 0), down while 0x14 draws to (1,
// 1), up again for the move to (2, 1) and down for the line to (3, 1), which leaves two polylines.
std::vector<ShapeCodeCase> PenCases() {
    // Displacement bytes are signed: 0xFE is -2 and 0xFF is -1. FifthPushIsIgnored pushes at (1,
    // 0), (2, 0), (3, 0) and (4, 0); the push at (5, 0) finds the stack full, so the pop after (6,
    // 0) returns to (4, 0).
    return {
        {"VectorsFromOriginFormOnePolyline", kAll, {0x10, 0x14, 0x18}, {}, {Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}},
        {"Code0DropsWhatWasDrawn", kAll, {0x10, 0x00, 0x14, 0x01, 0x10}, {}, {Poly({{1, 1}, {2, 1}})}},
        // A 0 just before the closing byte keeps the strokes in shape files and big fonts; a
        // Unicode font reads its definition one byte later, so there the same 0 drops them.
        {"Code0BeforeTheEndKeepsStrokes", kSmallAndBig, {0x10, 0x00}, {}, {Poly({{0, 0}, {1, 0}})}},
        {"Code0BeforeTheEndDropsStrokes", kUnifont, {0x10, 0x00}, {}, {}},
        {"Code1And2SplitPolylines",
         kAll,
         {0x02, 0x10, 0x01, 0x14, 0x02, 0x10, 0x01, 0x10},
         {},
         {Poly({{1, 0}, {1, 1}}), Poly({{2, 1}, {3, 1}})}},
        {"Code2AtTheEndEmitsOnce", kAll, {0x10, 0x02}, {}, {Poly({{0, 0}, {1, 0}})}},
        {"Code3DividesScale", kAll, {0x03, 0x02, 0x20}, {}, {Poly({{0, 0}, {1, 0}})}},
        {"Code4MultipliesScale", kAll, {0x04, 0x03, 0x10}, {}, {Poly({{0, 0}, {3, 0}})}},
        {"Code3ByZeroIsIgnored", kAll, {0x03, 0x00, 0x10}, {}, {Poly({{0, 0}, {1, 0}})}},
        {"Code5And6RestorePosition",
         kAll,
         {0x05, 0x10, 0x06, 0x14},
         {},
         {Poly({{0, 0}, {1, 0}}), Poly({{0, 0}, {0, 1}})}},
        {"FifthPushIsIgnored",
         kAll,
         {0x10, 5, 0x10, 5, 0x10, 5, 0x10, 5, 0x10, 5, 0x10, 6, 0x14},
         {},
         {Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}), Poly({{4, 0}, {4, 1}})}},
        {"PopOnEmptyStackIsIgnored", kAll, {0x10, 0x06, 0x10}, {}, {Poly({{0, 0}, {1, 0}, {2, 0}})}},
        {"Code8Displaces", kAll, {0x08, 0x03, 0xFE}, {}, {Poly({{0, 0}, {3, -2}})}},
        {"Code8WithPenUpOnlyMoves", kAll, {0x02, 0x08, 5, 5, 0x01, 0x10}, {}, {Poly({{5, 5}, {6, 5}})}},
        {"Code9DisplacesUntilZeroPair", kAll, {0x09, 1, 2, 0xFF, 0, 0, 0}, {}, {Poly({{0, 0}, {1, 2}, {0, 2}})}},
        {"Code15EndsTheShape", kAll, {0x10, 0x0F, 0x14}, {}, {Poly({{0, 0}, {1, 0}})}},
    };
}

// Code 14 has to skip the next command together with its arguments. Were only the command byte
// skipped, its arguments would run as codes themselves: the 3, 3 after the skipped 0x08 would
// divide the scale by 3. Codes 0 and 15 are the exceptions here and still take effect.
std::vector<ShapeCodeCase> VerticalOnlyCases() {
    // In Code14LeavesScaleAlone, running the two skipped commands would scale by 5/2 and end the
    // line at (2.5, 0) instead of (1, 0). The arc case skips two, five and three argument bytes,
    // and for 0x0D a whole list up to its closing 0, 0.
    return {
        {"Code14SkipsVector", kAll, {0x0E, 0x14, 0x10}, {}, {Poly({{0, 0}, {1, 0}})}},
        {"Code14LeavesScaleAlone", kAll, {0x0E, 0x04, 0x05, 0x0E, 0x03, 0x02, 0x10}, {}, {Poly({{0, 0}, {1, 0}})}},
        {"Code14ConsumesDisplacements",
         kAll,
         {0x0E, 0x08, 3, 3, 0x0E, 0x09, 1, 1, 2, 2, 0, 0, 0x10},
         {},
         {Poly({{0, 0}, {1, 0}})}},
        {"Code14ConsumesArcs",
         kAll,
         {0x0E, 0x0A, 1, 0, 0x0E, 0x0B, 0, 0, 0, 1, 0, 0x0E, 0x0C, 2, 0, 127, 0x0E, 0x0D, 2, 0, 127, 0, 0, 0x10},
         {},
         {Poly({{0, 0}, {1, 0}})}},
        {"Code14StillEndsAtCode15", kAll, {0x10, 0x0E, 0x0F, 0x14}, {}, {Poly({{0, 0}, {1, 0}})}},
        {"Code14StillLiftsPenAtCode0", kAll, {0x10, 0x0E, 0x00, 0x14, 0x01, 0x10}, {}, {Poly({{1, 1}, {2, 1}})}},
    };
}

// An arc starts at the current point, so its centre is that point minus the radius in the start
// direction. For radius 2 and byte 0x34 the start is octant 3 (135°) and the span 4 octants: the
// centre is (√2, -√2) and the end, at 315°, is (2√2, -2√2). The high bit, as in 0xB4, turns the
// arc clockwise. The line drawn afterwards shows where the pen was left.
std::vector<ShapeCodeCase> ArcCases() {
    // Fractional offsets count 1/256 of an octant: 0x80 is 128 * 45 / 256 = 22.5°. In the
    // clockwise case 0x40 is 11.25°, and going down from 45° it ends at 33.75°.
    const double a22 = 22.5 * kDegree, a33 = 33.75 * kDegree, a45 = 45 * kDegree;
    const double c22 = 0.9238795325112867, s22 = 0.3826834323650898;  // cos, sin 22.5°
    const double c33 = 0.8314696123025452, s33 = 0.5555702330196022;  // cos, sin 33.75°
    const double h = kRoot2 / 2;
    // A bulge of 127 makes a half circle over the displacement: 2, 0, 127 gives centre (1, 0) and
    // radius 1, passing below the chord. The byte 0x81 is -127 and passes above it. The radius of
    // the fractional arc has two bytes, high first, so 1, 2 is 258.
    return {
        {"OctantFullCircle", kAll, {0x0A, 1, 0x00}, {}, {Arc(-1, 0, 1, 0, 6.2831852)}},
        {"OctantHalfCounterClockwise",
         kAll,
         {0x0A, 2, 0x34, 0x10},
         {},
         {Arc(kRoot2, -kRoot2, 2, 3 * kOctant, 7 * kOctant),
          Poly({{2 * kRoot2, -2 * kRoot2}, {2 * kRoot2 + 1, -2 * kRoot2}})}},
        // Clockwise from 135° down to 315°: stored as the counter-clockwise arc from 315° on.
        {"OctantHalfClockwise",
         kAll,
         {0x0A, 2, 0xB4, 0x10},
         {},
         {Arc(kRoot2, -kRoot2, 2, 7 * kOctant, 7 * kOctant + 3.1415926),
          Poly({{2 * kRoot2, -2 * kRoot2}, {2 * kRoot2 + 1, -2 * kRoot2}})}},
        {"OctantWithPenUpOnlyMoves", kAll, {0x02, 0x0A, 1, 0x02, 0x01, 0x10}, {}, {Poly({{-1, 1}, {0, 1}})}},
        {"FractionalCounterClockwise",
         kAll,
         {0x0B, 0x80, 0x00, 0, 3, 0x01, 0x10},
         {},
         {Arc(-3 * c22, -3 * s22, 3, a22, a45),
          Poly({{-3 * c22 + 3 * h, -3 * s22 + 3 * h}, {-3 * c22 + 3 * h + 1, -3 * s22 + 3 * h}})}},
        {"FractionalClockwise",
         kAll,
         {0x0B, 0x00, 0x40, 0, 1, 0x91, 0x10},
         {},
         {Arc(-h, -h, 1, a33, a45), Poly({{-h + c33, -h + s33}, {-h + c33 + 1, -h + s33}})}},
        {"FractionalFullCircleWithHighRadiusByte",
         kAll,
         {0x0B, 0, 0, 1, 2, 0x00},
         {},
         {Arc(-258, 0, 258, 0, 6.2831852)}},
        {"BulgeHalfCircleCounterClockwise", kAll, {0x0C, 2, 0, 127}, {}, {Arc(1, 0, 1, kPi, 2 * kPi)}},
        {"BulgeHalfCircleClockwise", kAll, {0x0C, 2, 0, 0x81}, {}, {Arc(1, 0, 1, 0, kPi)}},
        {"BulgeZeroIsOwnSegment",
         kAll,
         {0x10, 0x0C, 1, 0, 0, 0x10},
         {},
         {Poly({{0, 0}, {1, 0}}), Poly({{1, 0}, {2, 0}}), Poly({{2, 0}, {3, 0}})}},
        {"ArcEndsTheOpenPolyline",
         kAll,
         {0x10, 0x0A, 1, 0x00, 0x10},
         {},
         {Poly({{0, 0}, {1, 0}}), Arc(0, 0, 1, 0, 6.2831852), Poly({{1, 0}, {2, 0}})}},
        {"Code13EndsTheOpenPolyline",
         kAll,
         {0x10, 0x0D, 2, 0, 127, 0, 0},
         {},
         {Poly({{0, 0}, {1, 0}}), Arc(2, 0, 1, kPi, 2 * kPi)}},
        {"Code13ListOfBulges",
         kAll,
         {0x0D, 2, 0, 127, 0, 2, 0, 0, 0},
         {},
         {Arc(1, 0, 1, kPi, 2 * kPi), Poly({{2, 0}, {2, 2}})}},
    };
}

// Code 7 takes a one-byte number in shape files and big fonts but two bytes, high first, in
// Unicode fonts, hence the paired rows. In a big font a 0 after code 7 opens the extended form: a
// two-byte number, x, y, width and height.
std::vector<ShapeCodeCase> SubshapeCases() {
    const TestShape up{66, {0x14}};
    // The number does not fit in one byte, so a big font can reach this shape only through the
    // extended form, as 0x01, 0x42.
    const TestShape square{0x142, {0x10, 0x14}};
    // Both scales are 4/2 = 2/1 = 2 in the case using this, so the arc stays circular: its centre
    // (1, 0) goes to (2 + 2, 3) and its radius becomes 2.
    const TestShape halfCircle{0x142, {0x0C, 2, 0, 127}};
    TestFontInfo extended;
    extended.width = 2;
    // Keeps the default width of 0, which leaves nothing to divide the box's width by.
    TestFontInfo extendedWithoutWidth;
    TestFontInfo extendedWithoutAbove;
    extendedWithoutAbove.width = 2;
    extendedWithoutAbove.above = 0;
    return {
        {"SubshapeDrawsBetweenPolylines",
         kSmallAndBig,
         {0x10, 0x07, 66, 0x10, 0x01, 0x10},
         {up},
         {Poly({{0, 0}, {1, 0}}), Poly({{1, 0}, {1, 1}}), Poly({{1, 1}, {2, 1}, {3, 1}})}},
        // A Unicode font's definition is read one byte later, so its closing 0 runs as code 0
        // and the pen comes back up from every subshape.
        {"SubshapeDrawsBetweenPolylines",
         kUnifont,
         {0x10, 0x07, 0, 66, 0x10, 0x01, 0x10},
         {up},
         {Poly({{0, 0}, {1, 0}}), Poly({{1, 0}, {1, 1}}), Poly({{2, 1}, {3, 1}})}},
        {"SubshapeUnderCode14IsDrawn", kSmallAndBig, {0x0E, 0x07, 66}, {up}, {Poly({{0, 0}, {0, 1}})}},
        {"SubshapeUnderCode14IsDrawn", kUnifont, {0x0E, 0x07, 0, 66}, {up}, {Poly({{0, 0}, {0, 1}})}},
        {"SubshapeStartsWithPenDown", kSmallAndBig, {0x02, 0x10, 0x07, 66}, {up}, {Poly({{1, 0}, {1, 1}})}},
        {"SubshapeKeepsItsScaleAndPosition",
         kSmallAndBig,
         {0x07, 66, 0x10},
         {{66, {0x04, 2, 0x14}}},
         {Poly({{0, 0}, {0, 2}}), Poly({{0, 2}, {2, 2}})}},
        {"MissingSubshapeDrawsNothing",
         kSmallAndBig,
         {0x10, 0x07, 99, 0x10},
         {},
         {Poly({{0, 0}, {1, 0}}), Poly({{1, 0}, {2, 0}})}},
        {"SelfReferenceGivesNoOutline", kSmallAndBig, {0x10, 0x07, 65}, {}, {}},
        {"SelfReferenceGivesNoOutline", kUnifont, {0x10, 0x07, 0, 65}, {}, {}},
        // Scales (4/2, 2/1), placed at (2, 3); the pen comes back to (1, 0) afterwards.
        {"ExtendedSubshapeIsPlacedInItsBox",
         kBigFont,
         {0x10, 0x07, 0, 0x01, 0x42, 2, 3, 4, 2, 0x10},
         {square},
         {Poly({{0, 0}, {1, 0}}), Poly({{2, 3}, {4, 3}, {4, 5}}), Poly({{1, 0}, {2, 0}})},
         extended},
        {"ExtendedSubshapeKeepsArcsUnderEqualScales",
         kBigFont,
         {0x07, 0, 0x01, 0x42, 2, 3, 4, 2},
         {halfCircle},
         {Arc(4, 3, 2, kPi, 2 * kPi)},
         extended},
        {"ExtendedSubshapeWithoutWidthEndsTheShape",
         kBigFont,
         {0x10, 0x07, 0, 0x01, 0x42, 0, 0, 1, 1, 0x14},
         {square},
         {Poly({{0, 0}, {1, 0}})},
         extendedWithoutWidth},
        // Without an above value the outline is divided by 2, the integer above its extent.
        {"ExtendedSubshapeWithoutAboveEndsTheShape",
         kBigFont,
         {0x10, 0x07, 0, 0x01, 0x42, 0, 0, 1, 1, 0x14},
         {square},
         {Poly({{0, 0}, {0.5, 0}})},
         extendedWithoutAbove},
    };
}

// Each case must give no outline at all, even where a valid line was drawn before the bad part.
// The closing 0 added by the writer is only one zero, so it cannot complete the 0, 0 pair that
// ends a list.
std::vector<ShapeCodeCase> MalformedCases() {
    Bytes overflowingScale;
    // 255 to the power 128 is about 1.09e308 and still fits a double, while one more factor
    // overflows. With 140 factors the scale is infinite before the final vector uses it.
    for (int i = 0; i < 140; ++i) overflowingScale.insert(overflowingScale.end(), {0x04, 0xFF});
    overflowingScale.push_back(0x10);
    return {
        {"ArgumentsPastTheEnd", kAll, {0x10, 0x0B, 1}, {}, {}},
        {"UnendedDisplacementList", kAll, {0x10, 0x09, 1, 1, 2, 2}, {}, {}},
        {"UnendedBulgeList", kAll, {0x10, 0x0D, 1, 1, 2}, {}, {}},
        {"ScaleBeyondDoubles", kAll, overflowingScale, {}, {}},
    };
}

struct KindedCase {
    ShapeCodeCase shapeCase;
    ShxFontKind kind;
};

// Expands each row into one test per kind in its mask, so a kAll row gives three.
std::vector<KindedCase> AllCases() {
    std::vector<KindedCase> all;
    for (const auto& group :
         {DirectionCases(), PenCases(), VerticalOnlyCases(), ArcCases(), SubshapeCases(), MalformedCases()})
        for (const auto& c : group)
            for (ShxFontKind kind : {ShxFontKind::Shapes, ShxFontKind::Unifont, ShxFontKind::BigFont})
                if (c.kinds & (1u << static_cast<int>(kind))) all.push_back({c, kind});
    return all;
}

// GoogleTest finds this through the parameter's namespace and uses it in failure messages in place
// of a dump of the object's bytes.
void PrintTo(const KindedCase& c, std::ostream* out) {
    *out << c.shapeCase.name << " in a " << shx_test::KindName(c.kind) << " file";
}

class ShapeCode : public testing::TestWithParam<KindedCase> {};

TEST_P(ShapeCode, DrawsTheOutlineWorkedOutByHand) {
    const auto& [c, kind] = GetParam();
    std::vector<TestShape> shapes = c.others;
    // The outlined shape goes last, so that a definition read past its end meets the file's end.
    shapes.push_back({kMain, c.code, "main"});
    testing_support::TempFolder folder;
    const auto path = shx_test::WriteBytes(folder / "font.shx", shx_test::FontFileBytes(kind, shapes, c.info));

    ShxFontFile font;
    ASSERT_TRUE(font.Load(path));
    ASSERT_EQ(font.Kind(), kind);
    std::vector<ShxStroke> outline;
    // A refused shape must also leave the outline empty, which the comparison below checks with
    // the same empty list.
    EXPECT_EQ(font.CalcOutline(kMain, outline), !c.expected.empty());
    EXPECT_EQ(shx_test::CompareStrokes(outline, c.expected, 1e-6), "");
}

INSTANTIATE_TEST_SUITE_P(EachKind, ShapeCode, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<KindedCase>& info) {
                             // The kind keeps the names apart, since a row runs once per kind and
                             // GoogleTest rejects duplicate names.
                             return info.param.shapeCase.name + "_" + shx_test::KindName(info.param.kind);
                         });

}  // namespace
