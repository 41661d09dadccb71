/*
 * Checks the DXF import from the colour table and the pair reader up to whole drawings, including
 * damaged ones. Small builders put together drawings as text, which the fixture writes to a file
 * and imports. What the tests then compare is the fixture's shared state: the items read, the
 * summary and the messages shown. Settings and reader rules must be in place before the import
 * they are meant for. Most whole-file tests go through a textual dump of the items, so one string
 * comparison covers kind, colour and bounds.
 */
#include "commands/formats/dxf/DxfImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/dxf/DxfColorTable.h"
#include "commands/formats/dxf/DxfPairs.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "tests/commands/formats/DxfTestText.h"
#include "tests/commands/formats/MarkTextDouble.h"
#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using namespace kestrix;
using formats_test::Pairs;
using formats_test::ReaderFixture;
using formats_test::Section;

// Leaves out a HEADER or TABLES section whose body is empty, so a test can also show what the
// reader does with no units, no extents or no layers.
std::string DxfDrawing(const std::string& entities, const std::string& header = {}, const std::string& tables = {}) {
    std::string text;
    if (!header.empty()) text += Section("HEADER", header);
    if (!tables.empty()) text += Section("TABLES", tables);
    return text + Section("ENTITIES", entities) + Pairs({{0, "EOF"}});
}

// The sign of the colour matters: the layer filter test passes -3 and expects the lines on that
// layer to be left out.
std::string Layer(const std::string& name, int colour) {
    return Pairs({{0, "LAYER"}, {2, name}, {70, "0"}, {62, std::to_string(colour)}, {6, "CONTINUOUS"}});
}

// std::to_string writes six decimals, so 1 becomes "1.000000". The tests that damage a drawing
// search for that exact spelling, so another number format here would break them.
std::string DxfLine(double x1, double y1, double x2, double y2, const std::string& layer = "0") {
    return Pairs({{0, "LINE"},
                  {8, layer},
                  {10, std::to_string(x1)},
                  {20, std::to_string(y1)},
                  {11, std::to_string(x2)},
                  {21, std::to_string(y2)}});
}

// The settings the tests change, put back after each.
class DxfReader : public ReaderFixture {
protected:
    // TEXT needs the mark-text object; here it draws nothing.
    void SetUp() override {
        ReaderFixture::SetUp();
        formats_test::RecordingMarkText::Register(false);
    }
    // Undoes SetUp in reverse: the class registered there is revoked and the settings are reset
    // before the base fixture is torn down.
    void TearDown() override {
        com::RevokeClass(kMarkTextClass);
        // The key ends in a space here and in the table-driven test. Both spellings must stay the
        // same, or the reset would name another key than the one the test wrote.
        SetImport("UnitType ", "0");
        SetImport("DXFNeedCalDataBound", "0");
        ReaderFixture::TearDown();
    }
    static void SetImport(const char* key, const char* value) {
        LibrarySettings().WriteProfileString("IMPORTFILE", key, value);
    }
    // The index is checked by at(), but the casts are not: the caller must know that the item is a
    // curve. The reference lasts only until the items are freed, which Dump does first.
    const ge::Curve2d& CurveOf(size_t index) const {
        return *static_cast<const GeoCurveEntity&>(*items.at(index)).geoCurve;
    }
    // Whether the file reads, with the dump of its items.
    std::string Dump(const std::string& name, const std::string& text) {
        // Drops the items of an earlier call, so a test can dump several files in a row and each
        // result describes its own file.
        FreeGeoEntityList(items);
        // A refusal gets its own word because an empty dump means something else: the file was
        // read and gave no items.
        if (!Import(Write(name, text))) return "refused";
        std::string dump;
        for (const auto& item : items) {
            char line[160];
            // The colour is printed in decimal, so the 7895160 in the expected strings is
            // 0x787878, the grey of layer 0 when no layer table is given. snprintf cuts a line
            // that would not fit the buffer.
            std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", item->itemKind, item->colourKey, item->xMin,
                          item->xMax, item->yMin, item->yMax);
            dump += line;
        }
        return dump;
    }
};

// Colours are written blue, green, red from the high byte down, so number 1, red, is 0x0000FF. The
// rows hold for the table made with true; number 7 is checked on both tables, as it is black in
// one and white in the other.
TEST(DxfColorTable, StandardNumbersAndTheWheel) {
    const DxfColorTable black(true), white(false);
    const std::pair<int, int32_t> rows[] = {
        {0, 0x787878},   {1, 0x0000FF},   {2, 0x00FFFF},   {5, 0xFF0000},   {6, 0xFF00FF},  {8, 0x808080},
        {9, 0xC0C0C0},   {10, 0x0000FF},  {11, 0x7F7FFF},  {12, 0x0000CC},  {13, 0x6666CC}, {19, 0x26264C},
        {20, 0x003FFF},  {21, 0x7F9FFF},  {23, 0x667FCC},  {50, 0x00FFFF},  {60, 0x00FFBF}, {130, 0xFFFF00},
        {170, 0xFF0000}, {249, 0x2F264C}, {250, 0x333333}, {254, 0xD6D6D6}, {255, 0xEAEAEA}};
    for (const auto& [number, colour] : rows) EXPECT_EQ(black.ColorOf(number), colour) << number;
    EXPECT_EQ(black.ColorOf(7), 0x000000);
    EXPECT_EQ(white.ColorOf(7), 0xFFFFFF);
    // A number past the end of the table gets the colour of 255.
    EXPECT_EQ(black.ColorOf(300), 0xEAEAEA);
    // Numbers 1 and 10 share this colour, and the lower one is returned. A colour that no number
    // has comes back unchanged, as the next check shows.
    EXPECT_EQ(black.NumberOf(0x0000FF), 1);
    EXPECT_EQ(black.NumberOf(0x123456), 0x123456);
}

// The input mixes CR LF, a lone CR and LF, and pads both codes and values.
TEST(DxfPairs, CodesWhateverTheirPaddingAndEveryLineEnd) {
    const auto pairs = ReadDxfPairs("0\r\nSECTION\r  2\nENTITIES\n  010 \n 1.5 \n0\nEOF\ntrailing");
    // The three are SECTION, ENTITIES and 1.5: the EOF pair ends the reading without being
    // returned, and the text after it is ignored.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].code, 2);
    EXPECT_EQ(pairs[1].value, "ENTITIES");
    // The code "010" is read as decimal; taken as octal it would be 8.
    EXPECT_EQ(pairs[2].code, 10);
    EXPECT_EQ(pairs[2].value, "1.5");
    EXPECT_EQ(pairs[2].line, 5);
}

// One row of the table: a drawing, the unit setting to read it under and everything the import
// should leave behind. In unitType "0" asks for millimetres and "1" for inches, while unitCode is
// the unit the file itself states, whatever was asked for.
struct ReaderCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* what;
    const char* unitType;
    std::string text;
    std::string items;  // "kind colour xmin xmax ymin ymax" per item
    std::vector<std::string> messages;
    uint32_t unitCode = 0;
};

class DxfCases : public DxfReader, public testing::WithParamInterface<ReaderCase> {};

// The messages are compared as a whole list, so a missing, extra or reordered one fails. The
// checks don't stop at the first failure, so a broken case shows its items, messages and unit
// together.
TEST_P(DxfCases, ReadAsTheReaderRulesSay) {
    const auto& c = GetParam();
    SetImport("UnitType ", c.unitType);
    EXPECT_EQ(Dump("c.dxf", c.text), c.items);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(summary.unitCode, c.unitCode);
}

// The extrusion of -1 in z mirrors x: the centre goes from 10 to -10, and the angles 0 to 90
// become 180 to 90. With radius 2 that gives x from -12 to -10 and y from 0 to 2. The arc names no
// layer, and its expected colour is 0, the black of number 7.
const std::string kMirroredArc = DxfDrawing(
    Pairs({{0, "ARC"}, {10, "10"}, {20, "0"}, {40, "2"}, {210, "0"}, {220, "0"}, {230, "-1"}, {50, "0"}, {51, "90"}}));
// The default line is one unit long, so the xmax in the dump is the scale factor itself: 25.4 for
// inches read as millimetres, 1000 for metres.
std::string InUnits(const char* code, const std::string& entities = DxfLine(0, 0, 1, 0)) {
    return DxfDrawing(entities, Pairs({{9, "$INSUNITS"}, {70, code}}));
}
// Two MLINEs must give a single message, and the LINE after the entities that can't be read must
// still come through.
const std::string kMlinesAndHatch =
    DxfDrawing(Pairs({{0, "MLINE"}, {8, "0"}, {0, "MLINE"}, {8, "0"}, {0, "HATCH"}, {8, "0"}}) + DxfLine(0, 0, 1, 1));
// An open LWPOLYLINE along x, of the length in drawing units.
std::string LwPolyline(const char* length) {
    return Pairs({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"}, {10, length}, {20, "0"}});
}
// A triangle as a polyface mesh: three corners, then one face record naming them.
std::string PolyfaceMesh() {
    // The flags tell the two kinds of VERTEX apart: 192, which is 128 + 64, marks a corner, and
    // 128 alone marks the face record, whose groups 71 to 73 name corners counted from 1.
    const auto vertex = [](const char* flags, const char* x, const char* y) {
        return Pairs({{0, "VERTEX"}, {8, "0"}, {10, x}, {20, y}, {30, "0"}, {70, flags}});
    };
    // Bit 64 in group 70 makes this POLYLINE a polyface mesh; the reader must count it and go on
    // after SEQEND.
    return Pairs({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "3"}, {72, "1"}}) + vertex("192", "0", "0") +
           vertex("192", "10", "0") + vertex("192", "0", "10") +
           Pairs({{0, "VERTEX"},
                  {8, "0"},
                  {10, "0"},
                  {20, "0"},
                  {70, "128"},
                  {71, "1"},
                  {72, "2"},
                  {73, "3"},
                  {0, "SEQEND"}});
}
// The count is part of the text, so each test that uses this must have exactly one polyline below
// the limit.
const char* const kShortPolylinesNote = "Can't import LWPOLYLINEs shorter than 0.01 mm, count: 1";

INSTANTIATE_TEST_SUITE_P(
    DxfImporter, DxfCases,
    testing::Values(
        // Centre (-10, 0), from 90 to 180 degrees.
        ReaderCase{"ArcSeenFromBelow", "0", kMirroredArc, "1 0 -12.000000 -10.000000 0.000000 2.000000\n", {}, 0},
        ReaderCase{"InchesToMillimetres", "0", InUnits("1"), "1 7895160 0.000000 25.400000 0.000000 0.000000\n", {}, 1},
        ReaderCase{"InchesKept", "1", InUnits("1"), "1 7895160 0.000000 1.000000 0.000000 0.000000\n", {}, 1},
        ReaderCase{"MillimetresToInches", "1", InUnits("4"), "1 7895160 0.000000 0.039370 0.000000 0.000000\n", {}, 4},
        ReaderCase{"Metres", "0", InUnits("6"), "1 7895160 0.000000 1000.000000 0.000000 0.000000\n", {}, 6},
        ReaderCase{"UnknownUnit", "0", InUnits("0"), "1 7895160 0.000000 1.000000 0.000000 0.000000\n", {}, 0},
        ReaderCase{"MlineAndHatchOnce",
                   "0",
                   kMlinesAndHatch,
                   "1 7895160 0.000000 1.000000 0.000000 1.000000\n",
                   {"Can't Import MLINE entity, please explode it in AutoCAD ! ",
                    "Can't import HATCH entity, please explode it in AutoCAD ! "}},
        // 5 mm and 8 mm in a metre drawing; only what is shorter than 0.01 mm is left out, and said.
        ReaderCase{"MetrePolylinesJudgedInMillimetres",
                   "0",
                   InUnits("6", LwPolyline("0.005") + LwPolyline("0.008") + LwPolyline("0.000005")),
                   "1 7895160 0.000000 5.000000 0.000000 0.000000\n1 7895160 0.000000 8.000000 0.000000 0.000000\n",
                   {kShortPolylinesNote},
                   6},
        ReaderCase{"InchesWantedStillJudgedInMillimetres",
                   "1",
                   InUnits("4", LwPolyline("0.0254") + LwPolyline("0.005")),
                   "1 7895160 0.000000 0.001000 0.000000 0.000000\n",
                   {kShortPolylinesNote},
                   4},
        ReaderCase{"PolyfaceMeshesAreCountedNotRead",
                   "0",
                   DxfDrawing(PolyfaceMesh() + PolyfaceMesh() + DxfLine(0, 0, 1, 1)),
                   "1 7895160 0.000000 1.000000 0.000000 1.000000\n",
                   {"Can't import polyface mesh (POLYLINE) entities, count: 2"},
                   0}),
    [](const auto& info) { return std::string(info.param.what); });

// Each line has its own length, so xMax tells which one an item came from. The name "red" must
// match the layer RED whatever the case, and a line's own colour number must win over its layer's.
TEST_F(DxfReader, LayerColoursAndTheFilter) {
    const std::string tables = Layer("RED", 1) + Layer("OFF", -3) + Layer("BLUE", 5);
    const std::string body = DxfLine(0, 0, 1, 0, "red") + DxfLine(0, 0, 2, 0, "OFF") + DxfLine(0, 0, 3, 0, "nowhere") +
                             DxfLine(0, 0, 4, 0, "BLUE") +
                             Pairs({{0, "LINE"}, {8, "BLUE"}, {62, "10"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}});
    const std::string path = Write("l.dxf", DxfDrawing(body, {}, tables));
    ASSERT_TRUE(Import(path));
    // Five lines go in and four come out, as the layer with the negative colour is skipped.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->colourKey, 0x0000FF);
    EXPECT_EQ(items[1]->colourKey, 0x000000);  // an unknown layer is 7
    EXPECT_EQ(items[2]->colourKey, 0xFF0000);
    EXPECT_EQ(items[3]->colourKey, 0x0000FF);  // number 10
    // Each colour is listed once: number 10 looks the same as number 1 and adds no entry.
    EXPECT_EQ(summary.colours, (std::vector<int32_t>{0x0000FF, 0x000000, 0xFF0000}));
    // The COLORREF 0x0000FF selects number 1, the first that has it, not 10.
    GeoEntityList red;
    ASSERT_EQ(factory.handler->ReadItems(0x0000FF, red), 1);
    ASSERT_EQ(red.size(), 1u);
    // An xMax of 1 shows it is the line on the red layer; the line with number 10 would give 5.
    EXPECT_EQ(red[0]->xMax, 1.0);
    FreeGeoEntityList(red);
}

// With no layer table only layer 0 gets the special grey; another name counts as an unknown layer
// and gets number 7.
TEST_F(DxfReader, WithoutLayersLayerZeroIsGrey) {
    ASSERT_TRUE(Import(Write("z.dxf", DxfDrawing(DxfLine(0, 0, 1, 0) + DxfLine(0, 0, 1, 0, "other")))));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->colourKey, 0x787878);
    EXPECT_EQ(items[1]->colourKey, 0x000000);
}

// The end point is written before the start point. The points must follow their codes, not their
// order in the file, or the line would run backwards.
TEST_F(DxfReader, GroupOrderDoesNotMatter) {
    const std::string body = Pairs({{0, "LINE"}, {11, "3"}, {21, "4"}, {10, "1"}, {20, "2"}});
    ASSERT_TRUE(Import(Write("o.dxf", DxfDrawing(body))));
    ASSERT_EQ(items.size(), 1u);
    const auto& line = static_cast<const ge::LineSeg2d&>(CurveOf(0));
    EXPECT_EQ(line.startPoint().x, 1.0);
    EXPECT_EQ(line.startPoint().y, 2.0);
    EXPECT_EQ(line.endPoint().x, 3.0);
    EXPECT_EQ(line.endPoint().y, 4.0);
}

TEST_F(DxfReader, LwPolylineRules) {
    // The count in group 90 is taken from the x groups, so it agrees with the vertices given and
    // bulges don't add to it.
    const auto lw = [](std::string flags, std::initializer_list<std::pair<int, std::string>> vertices) {
        std::string text = Pairs({{0, "LWPOLYLINE"},
                                  {8, "0"},
                                  {90, std::to_string(std::count_if(vertices.begin(), vertices.end(),
                                                                    [](auto& p) { return p.first == 10; }))},
                                  {70, flags}});
        return text + Pairs(vertices);
    };
    const std::string body =
        // Closed by bit 0 whatever the other bits: 3 spans.
        lw("3", {{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}}) +
        // Runs of equal vertices leave one; a bulge span stays an arc that runs from its start.
        lw("0",
           {{10, "0"}, {20, "0"}, {42, "-1"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "0"}}) +
        // Too short: left out and counted.
        lw("0", {{10, "0"}, {20, "0"}, {10, "0.001"}, {20, "0"}});
    ASSERT_TRUE(Import(Write("p.dxf", DxfDrawing(body))));
    ASSERT_EQ(items.size(), 2u);
    // Three vertices give three spans only if the closing one is added; flags 3 has bit 1 set
    // besides bit 0.
    EXPECT_EQ(static_cast<const ge::CompositeCurve2d&>(CurveOf(0)).numCurves(), 3);
    const auto& open = static_cast<const ge::CompositeCurve2d&>(CurveOf(1));
    // The three equal vertices at (10, 0) must count as one, which leaves a single span. The cast
    // to an arc below relies on that span being the one with the bulge.
    ASSERT_EQ(open.numCurves(), 1);
    const auto& arc = static_cast<const ge::CircArc2d&>(*open.curves()[0]);
    EXPECT_NEAR(arc.startPoint().x, 0.0, 1e-9);
    EXPECT_NEAR(arc.endPoint().x, 10.0, 1e-9);
    // A bulge is the tangent of a quarter of the arc's angle, so -1 is a half circle run
    // clockwise. From (0, 0) to (10, 0) its centre lies midway, at x = 5.
    EXPECT_NEAR(arc.center().x, 5.0, 1e-9);
    EXPECT_TRUE(arc.isClockWise());
    EXPECT_EQ(Messages(), std::vector<std::string>{kShortPolylinesNote});
}

TEST_F(DxfReader, ExtentsOrItemBoundsForTheSizeQuestion) {
    // Only the largest x varies; the smallest corner stays at the origin and y ends at 10, so the
    // length alone decides whether the question comes.
    const auto extents = [](const char* xmax) {
        return Pairs(
            {{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {30, "0"}, {9, "$EXTMAX"}, {10, xmax}, {20, "10"}, {30, "0"}});
    };
    EXPECT_NE(Dump("a.dxf", DxfDrawing(DxfLine(0, 0, 1, 1), extents("2000.0005"))), "refused");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(summary.xmax, 2000.0005);  // the header's extents without computed bounds

    // The answer must be waiting before the import, which asks its question while it runs. No
    // makes the import fail.
    ui::ModalScript::Instance().Answer(IDNO);
    // The limit has a small tolerance: 2000.0005 passed without a question and 2000.002 does not,
    // though the message shows the latter as 2000.00.
    EXPECT_EQ(Dump("b.dxf", DxfDrawing(DxfLine(0, 0, 1, 1), extents("2000.002"))), "refused");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Data length: 2000.00(mm)\r\nData width: 10.00(mm)\r\nThe Size is too big, Keep on reading?");

    // ezdxf's "unset" extents are unusable: the items' bounds decide, and nothing is asked.
    const std::string unset = Pairs({{9, "$EXTMIN"},
                                     {10, "1e+20"},
                                     {20, "1e+20"},
                                     {30, "1e+20"},
                                     {9, "$EXTMAX"},
                                     {10, "-1e+20"},
                                     {20, "-1e+20"},
                                     {30, "-1e+20"}});
    EXPECT_EQ(Dump("c.dxf", DxfDrawing(DxfLine(0, 0, 3, 4), unset)), "1 7895160 0.000000 3.000000 0.000000 4.000000\n");
    EXPECT_EQ(summary.xmax, 3.0);
    ui::ModalScript::Instance().Answer(IDNO);
    // The header is as unusable as before, so the question can only come from the line's own
    // length of 3000.
    EXPECT_EQ(Dump("d.dxf", DxfDrawing(DxfLine(0, 0, 3000, 4), unset)), "refused");
}

// The layer name and the text values are words that also serve as DXF keywords. They must be taken
// as plain values, since only their group code gives them meaning.
TEST_F(DxfReader, LineEndsPaddingAndKeywordsInValuesChangeNothing) {
    const std::string tables = Layer("LAYER", 3) + Layer("0", 2);
    const std::string body = DxfLine(0, 0, 5, 5, "LAYER") +
                             Pairs({{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "2"}, {1, "BLOCK"}}) +
                             Pairs({{0, "TEXT"}, {8, "0"}, {1, "SECTION"}, {0, "TEXT"}, {1, "ENDSEC"}}) +
                             Pairs({{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}});
    const std::string original = DxfDrawing(body, Pairs({{9, "$INSUNITS"}, {70, "4"}}), tables);
    const std::string expected = Dump("original.dxf", original);
    // Pinned to a literal, as otherwise a reader that refused every variant would still pass the
    // comparisons below. The TEXTs add no item; the second line is the circle, with centre (1, 2)
    // and radius 3.
    ASSERT_EQ(expected, "1 65280 0.000000 5.000000 0.000000 5.000000\n1 65535 -2.000000 4.000000 -1.000000 5.000000\n");
    // Replaces every match and goes on after the one found, never looking at inserted text.
    // Searching the result again would not end for "\n" to "\r\n", as the new text holds the old.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text;
        for (size_t at = 0; at < original.size();) {
            const size_t next = original.find(from, at);
            text += original.substr(at, next - at);
            if (next == std::string::npos) break;
            text += to;
            at = next + from.size();
        }
        return text;
    };
    EXPECT_EQ(Dump("crlf.dxf", replaced("\n", "\r\n")), expected);
    EXPECT_EQ(Dump("cr.dxf", replaced("\n", "\r")), expected);
    // Takes two blanks off the one-digit codes only. Two-digit codes keep their single blank and
    // the first line has no line end before it, so the file mixes padded and bare codes.
    EXPECT_EQ(Dump("unpadded.dxf", replaced("\n  ", "\n")), expected);
}

class DxfDamaged : public DxfReader, public testing::WithParamInterface<std::pair<const char*, std::string>> {};

TEST_P(DxfDamaged, IsRefusedWithTheLineAndNoItem) {
    ASSERT_EQ(Dump("x.dxf", GetParam().second), "refused");
    EXPECT_TRUE(items.empty());
    ASSERT_FALSE(Messages().empty());
    // rfind with position 0 tests whether the message starts with this text and leaves the rest of
    // it open.
    EXPECT_EQ(Messages().back().rfind("Invalid file type !", 0), 0u) << Messages().back();
}

// The data side reads a file's information, then its items: every read fails, and the operator
// hears of the damage once.
TEST_P(DxfDamaged, EveryReadFailsAndTheFileIsReportedOnce) {
    // The result is not checked here, only that there is a handler to read with. The damage has to
    // show in the reads that follow.
    factory.CreateHandler(Write("x.dxf", GetParam().second));
    ASSERT_TRUE(factory.handler);
    ImportData info;
    EXPECT_EQ(factory.ReadInfo(&info), 0);
    GeoEntityList read;
    EXPECT_EQ(factory.ReadItems(-1, &read), 0);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(factory.Import(&summary, &items), 0);
    // Three reads failed by now, yet there is one message, so the later ones must fail without
    // reporting again.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Invalid file type !", 0), 0u) << Messages()[0];
}

TEST_P(DxfDamaged, IsRefusedUnderTheProgramRulesToo) {
    // Must be set before Dump, which starts the import that these rules apply to.
    factory.rules = ReaderRules::Program;
    ASSERT_EQ(Dump("x.dxf", GetParam().second), "refused");
    EXPECT_TRUE(items.empty());
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().rfind("Invalid file type !", 0), 0u) << Messages().back();
}

const std::string kGood = DxfDrawing(DxfLine(0, 0, 1, 1) + DxfLine(1, 1, 2, 0) + DxfLine(2, 0, 3, 3));

// Changes the first match only. If the text is not found, replace throws std::out_of_range, so a
// case can't go on with an undamaged drawing.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// CutMidPair keeps the four characters of the code line " 21" and so ends on a code without its
// value. CodeWithALetter has the letter O for the zero. FewerKnots announces five knots and gives
// four. Binary passes its length of 22 because the text holds a zero byte, at which a plain string
// literal would end.
INSTANTIATE_TEST_SUITE_P(
    DxfImporter, DxfDamaged,
    testing::Values(
        std::pair{"CutInHalf", kGood.substr(0, kGood.size() / 2)},
        std::pair{"CutMidPair", kGood.substr(0, kGood.find(" 21\n") + 4)},
        std::pair{"CodeWithALetter", Replace(kGood, " 10\n", " 1O\n")},
        std::pair{"CodeOutOfRange", Replace(kGood, " 10\n", "1072\n")},
        std::pair{"TooFar", Replace(kGood, "1.000000", "1e300")},
        std::pair{
            "HugeCount",
            DxfDrawing(Pairs({{0, "LWPOLYLINE"}, {90, "2147483647"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}}))},
        std::pair{"FewerKnots", DxfDrawing(Pairs({{0, "SPLINE"},
                                                  {71, "1"},
                                                  {72, "5"},
                                                  {73, "2"},
                                                  {40, "0"},
                                                  {40, "0"},
                                                  {40, "1"},
                                                  {40, "1"},
                                                  {10, "0"},
                                                  {20, "0"},
                                                  {10, "1"},
                                                  {20, "1"}}))},
        std::pair{"Binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "SECTION\n"}),
    [](const auto& info) { return std::string(info.param.first); });

// A number written as one but beyond what a double holds, or not a number at all, is refused for
// that, with the value and its line, not as a damaged file; one too small for a double reads as 0.
TEST_F(DxfReader, ANumberThatIsNotFiniteIsRefusedSayingSo) {
    for (const char* value : {"nan", "1e999", "-inf"}) {
        SCOPED_TRACE(value);
        // Each round expects exactly one message, its own, so the script is started anew.
        ui::ModalScript::Instance().Start();
        ASSERT_EQ(Dump("x.dxf", Replace(kGood, "1.000000", value)), "refused");
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(Messages(), std::vector<std::string>{"Can't import the drawing: a number in it is not finite (too "
                                                       "large, infinite or not a number): \"" +
                                                       std::string(value) + "\" (line 14)"});
    }
    ui::ModalScript::Instance().Start();
    // Read as 0, the value still leaves a usable line, from (0, 0) to (0, 1).
    EXPECT_NE(Dump("x.dxf", Replace(kGood, "1.000000", "1e-999")), "refused");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DxfReader, BmpImagesOnlyAndRotatedOnesReportedOnce) {
    // Both files exist, so the PNG is left out for its type and not because it is missing. Two
    // bytes are enough for the BMP, so the import can't depend on its pixels.
    Write("pic.bmp", "BM");
    Write("pic.png", "PNG");
    const auto definition = [](const char* handle, const char* path) {
        return Pairs({{0, "IMAGEDEF"}, {5, handle}, {1, path}});
    };
    // Groups 11 and 21 give the step of one pixel along the width, 12 and 22 along the height, and
    // 13 and 23 the size in pixels. A uy other than 0 tilts the width and makes the image a
    // rotated one.
    const auto image = [](const char* handle, const char* uy) {
        return Pairs({{0, "IMAGE"},
                      {8, "0"},
                      {10, "5"},
                      {20, "6"},
                      {11, "0.5"},
                      {21, uy},
                      {12, "0"},
                      {22, "0.25"},
                      {13, "40"},
                      {23, "20"},
                      {340, handle}});
    };
    // The definitions follow the images that use them, so a handle can only be resolved once the
    // OBJECTS section has been read.
    const std::string text =
        Section("ENTITIES",
                image("A1", "0") + image("A2", "0") + image("A1", "0.1") + image("A1", "0.2") + image("A3", "0")) +
        Section("OBJECTS", definition("A1", "pic.bmp") + definition("A2", "pic.png") + definition("A3", "/dev/null")) +
        Pairs({{0, "EOF"}});
    ASSERT_TRUE(Import(Write("i.dxf", text)));
    ASSERT_EQ(items.size(), 1u);
    const auto& picture = static_cast<const GeoImageEntity&>(*items[0]);
    EXPECT_EQ(picture.imageFile, (folder / "pic.bmp").string());
    EXPECT_EQ(picture.xMin, 5.0);
    // 40 pixels of 0.5 from x = 5 end at 25, and 20 pixels of 0.25 from y = 6 end at 11.
    EXPECT_EQ(picture.xMax, 25.0);
    EXPECT_EQ(picture.yMax, 11.0);
    // Two images are rotated but one message appears. The PNG and the device path are dropped
    // without any.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Can't import  rotated bitmap !"}));
}

TEST_F(DxfReader, InfoThenItemsShowTheNotesOnce) {
    ASSERT_TRUE(factory.CreateHandler(Write("n.dxf", kMlinesAndHatch)));
    ImportData info;
    ASSERT_EQ(factory.ReadInfo(&info), 1);
    GeoEntityList read;
    ASSERT_EQ(factory.ReadItems(-1, &read), 1);
    EXPECT_EQ(read.size(), 1u);
    FreeGeoEntityList(read);
    // One note for MLINE and one for HATCH; showing them at both reads would make four.
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(DxfReader, CheckFileWantsASection) {
    EXPECT_FALSE(factory.CreateHandler(Write("n.dxf", "0\nLINE\n")));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Invalid file type !"}));
    // Neither the case of the keyword nor the .ddd extension keeps the file from being accepted.
    EXPECT_TRUE(factory.CreateHandler(Write("s.ddd", "0\nsection\n")));
}

// The check reads the file a block of 64 KiB at a time: a line that runs over two blocks is one
// line, however its end is split.
TEST_F(DxfReader, CheckFileFindsTheSectionLineAcrossBlocks) {
    // Must match the size of the blocks the check reads, or the cases below no longer put their
    // splits on a boundary.
    constexpr size_t kBlock = 64 * 1024;
    // Comment lines that fill the first block up to `before` bytes short of its end.
    const auto padded = [&](size_t before, const std::string& tail) {
        // The length comes to kBlock - before: for 7 that is 4 bytes of "999" line, 65524 of
        // filler and 1 line end, 65529 in all. The tail then has 7 bytes left in the first block.
        // `before` must stay small, as the unsigned subtraction would wrap.
        std::string text = "999\n";
        text += std::string(kBlock - before - text.size() - 1, 'c') + "\n";
        return text + tail;
    };
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // With 7 bytes left, "  0" and its line end take 4, so the block ends after "SEC". With 13,
    // the CR is the last byte of the block and the LF the first of the next. The refused long line
    // starts with the keyword too, so the check must look at the whole line before it accepts.
    const Case cases[] = {
        {"keyword split", padded(7, "  0\nSECTION\n"), true},
        {"keyword split, CR LF", padded(9, "  0\r\n Section \r\n"), true},
        {"CR LF split", padded(13, "  0\r\nSECTION\r\n"), true},
        {"last line without end", padded(3, "SECTION"), true},
        {"keyword within a longer line", padded(3, "SECTION" + std::string(300, ' ') + "x\n"), false},
        {"keyword only in the next block", padded(0, std::string(kBlock, ' ') + "\nSECTION\n"), true},
        {"no keyword", padded(3, "SECTIONS\n"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(factory.CreateHandler(Write("split.dxf", c.text)), c.accepted) << c.what;
    }
}

}  // namespace
