// Block definitions, inserts and TEXT of the DXF reader. Text goes through the recording double of
// the mark-text object (MarkTextDouble.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "commands/formats/dxf/DxfColorTable.h"
#include "commands/formats/dxf/DxfImporter.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "tests/commands/formats/DxfTestText.h"
#include "tests/commands/formats/MarkTextDouble.h"
#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using namespace kestrix;
using formats_test::Calls;
using formats_test::Pairs;
using formats_test::ReaderFixture;
using formats_test::RecordingMarkText;
using formats_test::Section;

std::string Number(double value) {
    char text[32];
    // Ten significant digits keep whole numbers plain: 1e6 is written as 1000000, not in exponent
    // form.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The members must be complete group pairs, since they are pasted between BLOCK and ENDBLK as they
// are. The base point is the point of the block that lands on the insertion point. The layer is
// that of the block itself; the members carry their own.
std::string Block(const std::string& name, const std::string& members, double baseX = 0.0, double baseY = 0.0,
                  const std::string& layer = "0") {
    return Pairs(
               {{0, "BLOCK"}, {8, layer}, {2, name}, {70, "0"}, {10, Number(baseX)}, {20, Number(baseY)}, {30, "0"}}) +
           members + Pairs({{0, "ENDBLK"}, {8, layer}});
}

// The tests fill this by position, so the order of the fields matters: {"C", 1, 0, 1, 1, 90} is
// block C at (1, 0), unscaled and turned by 90 degrees. An extrusionZ of -1 shows the block from
// below.
struct Insert {
    std::string block;
    double x = 0.0, y = 0.0;
    double sx = 1.0, sy = 1.0;
    double rotation = 0.0;
    double extrusionZ = 1.0;
};

// Writes the default values too, and always layer 0 and a z scale of 1. A test that needs another
// layer, or an insert without the scale groups, writes its own pairs.
std::string InsertPairs(const Insert& i) {
    return Pairs({{0, "INSERT"},
                  {8, "0"},
                  {2, i.block},
                  {10, Number(i.x)},
                  {20, Number(i.y)},
                  {30, "0"},
                  {41, Number(i.sx)},
                  {42, Number(i.sy)},
                  {43, "1"},
                  {50, Number(i.rotation)},
                  {210, "0"},
                  {220, "0"},
                  {230, Number(i.extrusionZ)}});
}

std::string Segment(double x1, double y1, double x2, double y2) {
    return Pairs({{0, "LINE"}, {8, "0"}, {10, Number(x1)}, {20, Number(y1)}, {11, Number(x2)}, {21, Number(y2)}});
}

std::string BlockArc(double start, double end) {
    return Pairs({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, Number(start)}, {51, Number(end)}});
}

std::string BlocksDrawing(const std::string& blocks, const std::string& entities, const std::string& tables = {},
                          const std::string& header = {}) {
    // HEADER and TABLES are left out when empty, while BLOCKS is written even with no block in it.
    std::string text;
    if (!header.empty()) text += Section("HEADER", header);
    if (!tables.empty()) text += Section("TABLES", tables);
    return text + Section("BLOCKS", blocks) + Section("ENTITIES", entities) + Pairs({{0, "EOF"}});
}

// ---- Fixture ----------------------------------------------------------------------------------------

class DxfBlocks : public ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        // The call list is shared between tests, so calls recorded by an earlier one would
        // otherwise be compared as well.
        Calls().clear();
        RecordingMarkText::Register(true);
    }
    void TearDown() override {
        // The class is registered for the whole process. Revoking it here also removes the failing
        // factory that the last test puts in its place.
        com::RevokeClass(kMarkTextClass);
        ReaderFixture::TearDown();
    }
    bool Read(const std::string& text) {
        // Frees the items of an earlier read, so that one test can read several drawings and see
        // only the results of the last. The script is restarted for the same reason.
        FreeGeoEntityList(items);
        ui::ModalScript::Instance().Start();
        return Import(Write("b.dxf", text));
    }
    // The cast is unchecked, so the item must be a curve entity; an index past the end throws. The
    // reference must not be kept across another Read, which frees the items.
    const ge::Curve2d& CurveOf(size_t index) const {
        return *static_cast<const GeoCurveEntity&>(*items.at(index)).geoCurve;
    }
    std::pair<ge::Point2d, ge::Point2d> EndsOf(size_t index) const {
        // Also unchecked: call this only for an item known to be a straight segment.
        const auto& segment = static_cast<const ge::LineSeg2d&>(CurveOf(index));
        return {segment.startPoint(), segment.endPoint()};
    }
};

void ExpectNear(const ge::Point2d& p, double x, double y) {
    // The placement tables give their values to seven decimals, such as 12.7320508, so a tighter
    // tolerance than 1e-6 would start to test the rounding of the tables.
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
}

// ---- Placement --------------------------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    double baseX, baseY;
    Insert insert;
    double x1, y1, x2, y2;  // the block's segment
    double ex1, ey1, ex2, ey2;
};

class DxfPlacement : public DxfBlocks, public testing::WithParamInterface<PlacementCase> {};

TEST_P(DxfPlacement, SegmentLandsWhereEzdxfPutsIt) {
    const PlacementCase& c = GetParam();
    Insert insert = c.insert;
    // The tables leave the block name empty, because the one block of the drawing is always B.
    insert.block = "B";
    ASSERT_TRUE(
        Read(BlocksDrawing(Block("B", Segment(c.x1, c.y1, c.x2, c.y2), c.baseX, c.baseY), InsertPairs(insert))));
    ASSERT_EQ(items.size(), 1u);
    const auto [start, end] = EndsOf(0);
    ExpectNear(start, c.ex1, c.ey1);
    ExpectNear(end, c.ex2, c.ey2);
}

// The base point is subtracted first, then come scale, turn and shift. In the second case (0, 0)
// becomes (-1, -1), scaled (2, -2), turned by 30 degrees (2.7320508, -0.7320508), and shifted by
// 10 the expected (12.7320508, 9.2679492). Seen from below, x changes sign after the shift, so the
// insertion point is mirrored too: 1 + 10 = 11 ends at -11.
INSTANTIATE_TEST_SUITE_P(
    Inserts, DxfPlacement,
    testing::Values(PlacementCase{"ScaledAndTurned", 0, 0, {"", 10, 10, 2, 2, 90}, 0, 0, 1, 0, 10, 10, 10, 12},
                    PlacementCase{"BasePointMirroredScaledTurned",
                                  1,
                                  1,
                                  {"", 10, 10, -2, 2, 30},
                                  0,
                                  0,
                                  1,
                                  0,
                                  12.7320508,
                                  9.2679492,
                                  11.0,
                                  8.2679492},
                    PlacementCase{"MirroredX", 0, 0, {"", 0, 0, -1, 1}, 1, 2, 3, 2, -1, 2, -3, 2},
                    PlacementCase{"MirroredAtTwice", 0, 0, {"", 0, 0, -2, 2}, 1, 2, 3, 2, -2, 4, -6, 4},
                    PlacementCase{"HalfTurnForBothNegative", 0, 0, {"", 0, 0, -1, -1}, 1, 2, 3, 2, -1, -2, -3, -2},
                    PlacementCase{"SeenFromBelow", 0, 0, {"", 10, 0, 1, 1, 0, -1}, 0, 0, 1, 0, -10, 0, -11, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArcCase {
    const char* name;
    double start, end;
    Insert insert;
    double expectStart, expectEnd;  // degrees, counter-clockwise
};

class DxfArcPlacement : public DxfBlocks, public testing::WithParamInterface<ArcCase> {};

TEST_P(DxfArcPlacement, ArcsComeBackCounterClockwise) {
    const ArcCase& c = GetParam();
    Insert insert = c.insert;
    insert.block = "B";
    ASSERT_TRUE(Read(BlocksDrawing(Block("B", BlockArc(c.start, c.end)), InsertPairs(insert))));
    ASSERT_EQ(items.size(), 1u);
    const auto& arc = static_cast<const ge::CircArc2d&>(CurveOf(0));
    // A mirrored arc runs the other way round, so the reader has to swap its ends to keep it
    // counter-clockwise.
    EXPECT_FALSE(arc.isClockWise());
    const auto angle = [&](const ge::Point2d& p) {
        const double degrees = std::atan2(p.y - arc.center().y, p.x - arc.center().x) * 180.0 / std::numbers::pi;
        // atan2 gives -180 to 180 degrees, while the tables count from 0 to 360: an end at -100 is
        // compared as 260.
        return degrees < 0.0 ? degrees + 360.0 : degrees;
    };
    EXPECT_NEAR(angle(arc.startPoint()), c.expectStart, 1e-6);
    EXPECT_NEAR(angle(arc.endPoint()), c.expectEnd, 1e-6);
    EXPECT_NEAR(arc.radius(), 1.0, 1e-9);
}

// Mirroring on x turns an angle a into 180 - a, so 10 to 100 becomes 170 to 80 and, with the ends
// swapped, 80 to 170. Mirroring on y gives -a: 350 and 260, swapped to 260 and 350. The last arc
// crosses zero, and 350 + 90 must come out as 80, not 440.
INSTANTIATE_TEST_SUITE_P(Inserts, DxfArcPlacement,
                         testing::Values(ArcCase{"MirroredOnX", 10, 100, {"", 0, 0, -1, 1}, 80, 170},
                                         ArcCase{"MirroredOnY", 10, 100, {"", 0, 0, 1, -1}, 260, 350},
                                         ArcCase{"TurnedThroughZero", 350, 10, {"", 0, 0, 1, 1, 90}, 80, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DxfBlocks, NestedBlocksDefinedAfterTheirUsersComeLevelByLevel) {
    // A uses B before B is defined, so names can be resolved only once the blocks have been read.
    // A also lists its insert before its own segment, yet the segment comes out first: a block's
    // own curves precede those of the blocks nested in it.
    const std::string blocks = Block("A", InsertPairs({"B", 1, 0}) + Segment(0, 0, 0, 1)) +
                               Block("B", InsertPairs({"C", 1, 0, 1, 1, 90})) + Block("C", InsertPairs({"D", 1, 0})) +
                               Block("D", Segment(0, 0, 1, 0)) + Block("*Model_Space", Segment(0, 0, 5, 5));
    ASSERT_TRUE(Read(BlocksDrawing(blocks, InsertPairs({"A", 100, 0}) + InsertPairs({"*Model_Space"}))));
    // Two items, not three: the insert of *Model_Space adds nothing, although that block holds a
    // segment.
    ASSERT_EQ(items.size(), 2u);
    ExpectNear(EndsOf(0).first, 100, 0);
    ExpectNear(EndsOf(0).second, 100, 1);
    // D's segment: 1 along x in C, turned by 90 degrees at (1, 0) in B, then 1 along x in A.
    ExpectNear(EndsOf(1).first, 102, 1);
    ExpectNear(EndsOf(1).second, 102, 2);
}

TEST_F(DxfBlocks, ItemsTakeTheColourOfTheBlocksLayer) {
    const std::string tables = Pairs({{0, "LAYER"}, {2, "Red"}, {70, "0"}, {62, "1"}}) +
                               Pairs({{0, "LAYER"}, {2, "Blue"}, {70, "0"}, {62, "5"}});
    const std::string blocks =
        Block("R", Segment(0, 0, 1, 0), 0, 0, "Red") + Block("L", Segment(0, 0, 1, 0), 0, 0, "red");
    // Both inserts are on Blue and the segments on layer 0, so neither can be the source of the
    // colours expected below.
    const std::string inserts = Pairs({{0, "INSERT"}, {8, "Blue"}, {2, "R"}, {10, "0"}, {20, "0"}}) +
                                Pairs({{0, "INSERT"}, {8, "Blue"}, {2, "L"}, {10, "0"}, {20, "0"}});
    ASSERT_TRUE(Read(BlocksDrawing(blocks, inserts, tables)));
    ASSERT_EQ(items.size(), 2u);
    const DxfColorTable colours(true);
    // The block on Red takes colour 1 of that layer. The other is on "red", which does not match
    // because layer names are compared with their case, and it falls back to colour 0.
    EXPECT_EQ(items[0]->colourKey, colours.ColorOf(1));
    EXPECT_EQ(items[1]->colourKey, colours.ColorOf(0));
}

TEST_F(DxfBlocks, UnequalScalesAreReportedOnceAndScaleByX) {
    const std::string inserts =
        InsertPairs({"B", 0, 0, 1, 2}) + InsertPairs({"B", 0, 0, 1, 2}) + InsertPairs({"B", 0, 0, 1, 2});
    ASSERT_TRUE(Read(BlocksDrawing(Block("B", Segment(0, 0, 1, 1)), inserts)));
    ASSERT_EQ(items.size(), 3u);
    // With scales 1 and 2 the end (1, 1) stays at (1, 1): the x scale is used for both axes. By y
    // alone it would be at (2, 2), by both at (1, 2).
    ExpectNear(EndsOf(2).second, 1, 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Can't import  block that X-Y-Z 'scale is  not  equal  ! "}));
}

struct RefusedCase {
    const char* name;
    std::string blocks;
    std::string entities;
    std::string message;
};

class DxfRefusedBlocks : public DxfBlocks, public testing::WithParamInterface<RefusedCase> {};

TEST_P(DxfRefusedBlocks, AreRefusedByNameWithNoItem) {
    const RefusedCase& c = GetParam();
    // A sound segment goes in front of the refused insert, so an empty item list shows that the
    // whole drawing is refused and not just the block.
    EXPECT_FALSE(Read(BlocksDrawing(c.blocks, Segment(0, 0, 1, 1) + c.entities)));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
}

// Each level inserts the one below ten times, so level k stands for 10^k curves. Eight levels need
// only 80 inserts in the file but would make 100,000,000 curves.
std::string FanOut(int levels) {
    std::string blocks = Block("L0", Segment(0, 0, 1, 0));
    for (int level = 1; level <= levels; ++level) {
        std::string members;
        for (int k = 0; k < 10; ++k) members += InsertPairs({"L" + std::to_string(level - 1), double(k), 0});
        blocks += Block("L" + std::to_string(level), members);
    }
    return blocks;
}

// N0 to N(length - 1) each insert the next block, and the last one holds the segment, so the chain
// has an end and is no cycle.
std::string Chain(int length) {
    std::string blocks;
    for (int k = 0; k < length; ++k)
        blocks += Block("N" + std::to_string(k), InsertPairs({"N" + std::to_string(k + 1)}));
    return blocks + Block("N" + std::to_string(length), Segment(0, 0, 1, 0));
}

// With N0 as level 1, N63 is level 64 and N64 the first one too deep, which is why the message
// names it. Two scales of 1e6 multiply to 1e12, though each insert alone has only 1e6. In the
// scale and fan-out cases the message names the block inserted by the drawing, G or L8, not the
// innermost one.
INSTANTIATE_TEST_SUITE_P(
    Inserts, DxfRefusedBlocks,
    testing::Values(RefusedCase{"SelfInsert", Block("S", Segment(0, 0, 1, 0) + InsertPairs({"S", 1, 1})),
                                InsertPairs({"S"}), "Can't import a block that inserts itself: S"},
                    RefusedCase{"Cycle", Block("A", InsertPairs({"B"})) + Block("B", InsertPairs({"A"})),
                                InsertPairs({"A"}), "Can't import a block that inserts itself: A"},
                    RefusedCase{"TooDeep", Chain(70), InsertPairs({"N0"}),
                                "Can't import blocks nested more than 64 levels deep: N64"},
                    RefusedCase{"ScaledBeyondTheDrawing",
                                Block("F", Segment(0, 0, 1, 0)) + Block("G", InsertPairs({"F", 0, 0, 1e6, 1e6})),
                                InsertPairs({"G", 0, 0, 1e6, 1e6}), "Invalid file type ! (block G)"},
                    RefusedCase{"FanOutOverEightLevels", FanOut(8), InsertPairs({"L8"}),
                                "Can't import: the blocks would make more than 5,000,000 curves. Block: L8"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Text -------------------------------------------------------------------------------------------

std::string Style(const std::string& name, const std::string& font, double oblique = 0.0) {
    // The oblique angle is in degrees here; the mark text receives radians, so 20 arrives as
    // 0.349066.
    return Pairs({{0, "STYLE"},
                  {2, name},
                  {70, "0"},
                  {40, "0"},
                  {41, "1"},
                  {50, Number(oblique)},
                  {71, "0"},
                  {42, "2.5"},
                  {3, font},
                  {4, ""}});
}

// The groups are written in the order given. Position, style and alignment are absent unless a
// test passes them, which leaves the reader to its defaults.
std::string Text(std::initializer_list<std::pair<int, std::string>> extra) {
    std::string text = Pairs({{0, "TEXT"}, {8, "0"}});
    for (const auto& [code, value] : extra) text += Pairs({{code, value}});
    return text;
}

TEST_F(DxfBlocks, TextCallsTheMarkTextInOrder) {
    // The font names cover what the reader does to them: they are put in upper case, the folder of
    // the third is dropped, and "txt" without an extension becomes TXT.shx.
    const std::string tables = Style("Standard", "romans.shx") + Style("Arial", "arial.ttf") +
                               Style("Far", "../../x/romans.shx") + Style("Slant", "txt", 20);
    // The style " standard " must find Standard, so spaces around the name and its case do not
    // count here, unlike the case of layer names. The doubled backslashes put the \U+ escapes into
    // the file as text, for the reader to decode.
    const std::string entities =
        Text({{10, "3"}, {20, "4"}, {40, "5"}, {1, "A"}, {7, " standard "}}) +
        Text({{10, "3"},
              {20, "4"},
              {11, "7"},
              {21, "8"},
              {40, "2"},
              {1, "B"},
              {72, "1"},
              {73, "2"},
              {7, "Arial"},
              {50, "90"}}) +
        Text({{10, "1"},
              {20, "1"},
              {11, "9"},
              {21, "9"},
              {40, "2"},
              {41, "0.5"},
              {1, "C"},
              {72, "3"},
              {7, "Far"},
              {51, "15"}}) +
        Text(
            {{10, "1"}, {20, "1"}, {11, "9"}, {21, "9"}, {40, "2"}, {1, "\\U+4e2d\\U+6587"}, {72, "4"}, {7, "Slant"}}) +
        Text({{10, "1"}, {20, "1"}, {40, "2"}, {1, ""}});
    ASSERT_TRUE(Read(BlocksDrawing({}, entities, tables)));
    // Six calls for each text, in this order. The second size is height times width factor: 2 *
    // 0.5 = 1 for C. The spacing is 0.35 of the height for the SHX fonts (5 gives 1.75) and 0.5 at
    // height 2 for the TTF font. B and the Chinese text are placed at their second point; C, with
    // 72 = 3, at its first. The slant comes from the text's group 51 (15 degrees) or from the
    // style (20 degrees).
    const std::vector<std::string> expected = {"SetFontStyle(ROMANS.SHX, , 1)",
                                               "SetFontSize(5, 5)",
                                               "SetAlignType(7, 1)",
                                               "SetTextTransform(3, 4, 0.000000, 0.000000)",
                                               "SetCharSpaceLength(1.75)",
                                               "ConvertToContour(A)",
                                               "SetFontStyle(ARIAL.TTF, , 0)",
                                               "SetFontSize(2, 2)",
                                               "SetAlignType(5, 1)",
                                               "SetTextTransform(7, 8, 1.570796, 0.000000)",
                                               "SetCharSpaceLength(0.5)",
                                               "ConvertToContour(B)",
                                               "SetFontStyle(ROMANS.SHX, , 1)",
                                               "SetFontSize(2, 1)",
                                               "SetAlignType(7, 1)",
                                               "SetTextTransform(1, 1, 0.000000, 0.261799)",
                                               "SetCharSpaceLength(0.7)",
                                               "ConvertToContour(C)",
                                               "SetFontStyle(TXT.shx, , 1)",
                                               "SetFontSize(2, 2)",
                                               "SetAlignType(5, 1)",
                                               "SetTextTransform(9, 9, 0.000000, 0.349066)",
                                               "SetCharSpaceLength(0.7)",
                                               "ConvertToContour(中文)"};
    EXPECT_EQ(Calls(), expected);
    // Five texts give four items: the empty one makes neither a call nor an item.
    EXPECT_EQ(items.size(), 4u);
}

TEST_F(DxfBlocks, TextInABlockIsPlacedWithItsInsert) {
    const std::string block = Block("T", Text({{10, "1"}, {20, "0"}, {40, "2"}, {1, "X"}}));
    ASSERT_TRUE(Read(BlocksDrawing(block, InsertPairs({"T", 10, 10, 1, 1, 90}))));
    ASSERT_EQ(items.size(), 1u);
    // The text stands at (1, 0) in the block. Turned by 90 degrees that is (0, 1), and shifted by
    // (10, 10) it is (10, 11). The contour runs one unit along the text, which now points up, to
    // (10, 12).
    ExpectNear(EndsOf(0).first, 10, 11);
    ExpectNear(EndsOf(0).second, 10, 12);
}

TEST_F(DxfBlocks, MtextIsReportedOncePerRead) {
    const std::string mtext = Pairs({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {1, "M"}});
    // MTEXT is met three times, twice in the drawing and once through the block, and must be
    // reported once. The read still succeeds, with no items.
    ASSERT_TRUE(Read(BlocksDrawing(Block("M", mtext), mtext + mtext + InsertPairs({"M"}))));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Can't import MTEXT entity, please explode it in AutoCAD ! "}));
}

TEST_F(DxfBlocks, TextThatCannotBeReadRefusesTheDrawing) {
    // These two bytes are not valid UTF-8, and no code page is given. The sound segment beside the
    // text is refused with it.
    EXPECT_FALSE(Read(BlocksDrawing({}, Segment(0, 0, 1, 1) + Text({{40, "2"}, {1, "\xFF\xFE"}}))));
    EXPECT_TRUE(items.empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].starts_with("Can't read the text of the drawing"));

    // A Latin-1 drawing reads the same bytes as its letters.
    const std::string header = Pairs({{9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}});
    // The header names the code page, in which 0xE9 is é and 0x80 the euro sign; as UTF-8 the same
    // two bytes would be an incomplete character.
    EXPECT_TRUE(Read(BlocksDrawing({}, Text({{40, "2"}, {1, "\xE9\x80"}}), {}, header)));
    EXPECT_EQ(Calls().back(), "ConvertToContour(é€)");

    // A mark text that cannot be created (libMarrowby.so beside the tests makes a real one).
    com::RevokeClass(kMarkTextClass);
    // Takes the place of the recording double, so that creating the mark text fails and the reader
    // has to report it.
    com::RegisterProcessClass(kMarkTextClass, "Marrowby.UxDbMarkText.1", [](REFIID, void** object) {
        *object = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    });
    // Read has restarted the script, so the message of the first refusal is gone and only this one
    // is compared.
    EXPECT_FALSE(Read(BlocksDrawing({}, Text({{40, "2"}, {1, "A"}}))));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Can't turn DXF text into outlines: the text object is not available!"}));
}

}  // namespace
