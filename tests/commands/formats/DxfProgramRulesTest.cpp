// The DXF reader under the main program's rules: its LWPOLYLINE, MTEXT, IMAGEDEF and text outlines,
// and the problems of a read handed to the factory's report. Fixtures that ezdxf writes come from
// dxf_program_fixtures.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "commands/formats/dxf/DxfImporter.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "tests/commands/formats/DxfTestText.h"
#include "tests/commands/formats/MarkTextDouble.h"
#include "tests/commands/formats/ReaderTestSupport.h"
#include "tests/support/RunCommand.h"

namespace {

using namespace kestrix;
using formats_test::Calls;
using formats_test::Pairs;
using formats_test::RecordingMarkText;
using formats_test::Section;

// Writes the sections in the order TABLES, ENTITIES, OBJECTS, leaves out an empty TABLES or
// OBJECTS, and ends with EOF. An IMAGEDEF given in objects therefore stands after the IMAGE
// entities that point to it, so the reader meets a handle before its definition.
std::string RulesDrawing(const std::string& entities, const std::string& tables = {}, const std::string& objects = {}) {
    std::string text;
    if (!tables.empty()) text += Section("TABLES", tables);
    text += Section("ENTITIES", entities);
    if (!objects.empty()) text += Section("OBJECTS", objects);
    return text + Pairs({{0, "EOF"}});
}

// Fixture that sets the factory to the program's rules and watches two channels: Calls() records
// what the reader asks of the mark text, and reports collects what the factory hands to
// problemReport. Messages of the base fixture stay a third, separate channel, which the tests
// check for refusals.
class DxfProgramRules : public formats_test::ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        // The recorded calls are reached through a function and not held by the fixture, so they
        // are emptied here; CallStarting would otherwise find a call of an earlier test first.
        Calls().clear();
        RecordingMarkText::Register(true);
        factory.rules = ReaderRules::Program;
        factory.problemReport = [this](const ImportProblems& problems) { reports.push_back(problems); };
    }
    // Takes the mark text double out of the class registry again, so that the registration made in
    // SetUp does not outlast the test.
    void TearDown() override {
        com::RevokeClass(kMarkTextClass);
        ReaderFixture::TearDown();
    }
    // Frees the items of the previous read first, so a test can call this twice and count only
    // what the latest drawing gave. It does not clear Calls() or reports; a test that reads again
    // does that itself.
    bool Read(const std::string& text, const std::string& name = "p.dxf") {
        FreeGeoEntityList(items);
        return Import(Write(name, text));
    }
    // Both casts are unchecked: the item must be a curve item and its curve a composite. A wrong
    // index throws from at(), but a wrong kind is not noticed, so callers assert the number of
    // items beforehand.
    const ge::CompositeCurve2d& CompositeOf(size_t index) const {
        return static_cast<const ge::CompositeCurve2d&>(*static_cast<const GeoCurveEntity&>(*items.at(index)).geoCurve);
    }
    // The call of the mark text that starts so.
    std::string CallStarting(const std::string& start) const {
        // Gives the first recorded call with that prefix, arguments included. Without a match the
        // answer is "none", which then shows up in the failed comparison.
        for (const auto& call : Calls())
            if (call.starts_with(start)) return call;
        return "none";
    }

    // One entry for each call of problemReport, so the size tells how often the factory reported
    // and an empty list that it did not report at all.
    std::vector<ImportProblems> reports;
};

// ---- LWPOLYLINE ---------------------------------------------------------------------------------

TEST_F(DxfProgramRules, ClosedPolylineOfEzdxfEndsInItsHalfCircle) {
    // The script writes its fixtures into the test folder and prints the expected values. The
    // sscanf below matches from the start of the output, so the "closing" line with centre and
    // radius has to come first.
    const auto printed = testing_support::RunCommand(std::string("/usr/bin/python3 ") + FIXTURE_SCRIPT + " " +
                                                     testing_support::Quoted(folder.path()));
    ASSERT_TRUE(printed);
    double cx = 0, cy = 0, radius = 0;
    ASSERT_EQ(std::sscanf(printed->c_str(), "closing %lf %lf %lf", &cx, &cy, &radius), 3) << *printed;
    ASSERT_TRUE(Import((folder / "lwpolyline.dxf").string()));
    ASSERT_EQ(items.size(), 1u);
    const auto& composite = CompositeOf(0);
    ASSERT_EQ(composite.numCurves(), 3);
    // The closing span is the third one, from the last vertex at x = 10 back to the first at (0,
    // 0). The count asserted above makes index 2 valid.
    const auto& closing = static_cast<const ge::CircArc2d&>(*composite.curves()[2]);
    EXPECT_NEAR(closing.center().x, cx, 1e-9);
    EXPECT_NEAR(closing.center().y, cy, 1e-9);
    EXPECT_NEAR(closing.radius(), radius, 1e-9);
    EXPECT_NEAR(closing.startPoint().x, 10.0, 1e-9);
    EXPECT_NEAR(closing.endPoint().distanceTo(ge::Point2d(0, 0)), 0.0, 1e-9);
    EXPECT_TRUE(reports.empty());
}

// One polyline and what must come of it. The vertices are raw code and value pairs in file order:
// 10 and 20 are the coordinates, and 42 is the bulge of the span that starts at that vertex. flags
// is the text of code 70.
struct PolylineCase {
    const char* what;
    const char* flags;
    std::vector<std::pair<int, std::string>> vertices;
    int spans;
    double lastRadius;  // 0 for a segment
};

class DxfProgramPolylines : public DxfProgramRules, public testing::WithParamInterface<PolylineCase> {};

TEST_P(DxfProgramPolylines, MergeAndCloseAsTheProgramDoes) {
    const auto& c = GetParam();
    // No code 90 is written, so these polylines declare no vertex count that could disagree with
    // their vertices after a change to a case.
    std::string entity = Pairs({{0, "LWPOLYLINE"}, {8, "0"}, {70, c.flags}});
    for (const auto& [code, value] : c.vertices) entity += Pairs({{code, value}});
    ASSERT_TRUE(Read(RulesDrawing(entity)));
    ASSERT_EQ(items.size(), 1u);
    const auto& composite = CompositeOf(0);
    ASSERT_EQ(composite.numCurves(), c.spans);
    const ge::Curve2d& last = *composite.curves().back();
    // A radius of 0 stands for a straight last span and is checked by type. Otherwise the span is
    // cast to an arc without a check, so a case with a radius must really end in an arc.
    if (c.lastRadius == 0.0)
        EXPECT_EQ(last.type(), ge::EntityId::kLineSeg2d);
    else
        EXPECT_NEAR(static_cast<const ge::CircArc2d&>(last).radius(), c.lastRadius, 1e-9);
}

// The radius of a bulge arc over a chord of 10.
double Radius(double bulge) { return 10.0 * (1.0 + bulge * bulge) / (4.0 * bulge); }

// Points 0.00005 apart merge and points 0.0002 apart stay, so the tolerance lies between. In the
// closed case with three coincident points, the bulges 0.3 and 0.2 vanish and 0.7 closes over a
// chord of 10: 10 * 1.49 / 2.8, about 5.321. Flag 129 closes and 128 does not, yet 3 stays open
// although its lowest bit is set, so closing is no plain test of that bit. The what texts become
// test names and must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    DxfImporter, DxfProgramPolylines,
    testing::Values(
        PolylineCase{"CloserThanTheToleranceMerge",
                     "0",
                     {{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "0.00005"}},
                     1,
                     0.0},
        PolylineCase{
            "FartherStay", "0", {{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "0.0002"}}, 2, 0.0},
        // The spans between the three go, and the last bulge closes the polyline.
        PolylineCase{"LastThreeCoincideAndTheirBulgesGo",
                     "1",
                     {{10, "0"},
                      {20, "0"},
                      {42, "0.5"},
                      {10, "10"},
                      {20, "0"},
                      {42, "0.3"},
                      {10, "10"},
                      {20, "0.00003"},
                      {42, "0.2"},
                      {10, "10"},
                      {20, "0.00006"},
                      {42, "0.7"}},
                     2,
                     Radius(0.7)},
        // A half circle does not keep a vertex that follows it.
        PolylineCase{"AfterAHalfCircleToo",
                     "0",
                     {{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0.00005"}},
                     1,
                     0.0},
        PolylineCase{"PatternBitAloneIsOpen",
                     "128",
                     {{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}},
                     2,
                     0.0},
        PolylineCase{"ClosedWithThePatternBit",
                     "129",
                     {{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}},
                     3,
                     0.0},
        PolylineCase{
            "OtherBitsLeaveItOpen", "3", {{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}}, 2, 0.0},
        PolylineCase{"NoShortestLength", "0", {{10, "0"}, {20, "0"}, {10, "0.001"}, {20, "0"}}, 1, 0.0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DxfProgramRules, ADeclaredCountThatDisagreesRefusesTheDrawing) {
    // Code 90 declares five vertices, but four follow: (0, 0), (1, 0), (1, 1) and (0, 1).
    const std::string entity = Pairs({{0, "LWPOLYLINE"},
                                      {8, "0"},
                                      {90, "5"},
                                      {70, "0"},
                                      {10, "0"},
                                      {20, "0"},
                                      {10, "1"},
                                      {20, "0"},
                                      {10, "1"},
                                      {20, "1"},
                                      {10, "0"},
                                      {20, "1"}});
    // The mismatch fails the whole import and leaves no items, rather than dropping just this
    // entity. Only the start of the message is compared, because a line number follows it.
    EXPECT_FALSE(Read(RulesDrawing(entity)));
    EXPECT_TRUE(items.empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].starts_with("Invalid file type ! (line ")) << Messages()[0];
}

// ---- MTEXT --------------------------------------------------------------------------------------

TEST_F(DxfProgramRules, MtextOfEzdxfIsLaidOutAsOneTextInOrder) {
    const auto printed = testing_support::RunCommand(std::string("/usr/bin/python3 ") + FIXTURE_SCRIPT + " " +
                                                     testing_support::Quoted(folder.path()));
    ASSERT_TRUE(printed);
    // The output holds lines for other fixtures too, so this one is searched for instead of parsed
    // from the start. 600 is the length of the text, 250 + 250 + 100.
    ASSERT_NE(printed->find("mtext 600\n"), std::string::npos) << *printed;
    ASSERT_TRUE(Import((folder / "mtext.dxf").string()));
    // Each run has its own letter, so a piece that is lost, doubled or put in the wrong order
    // changes the recorded text.
    EXPECT_EQ(CallStarting("ConvertToContour"),
              "ConvertToContour(" + std::string(250, 'a') + std::string(250, 'b') + std::string(100, 'c') + ")");
    EXPECT_EQ(CallStarting("SetTextTransform"), "SetTextTransform(1, 2, 0.000000, 0.000000)");
    EXPECT_EQ(items.size(), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DxfProgramRules, MtextTakesItsDirectionStyleAndLayout) {
    // The MTEXT below names no style, and the values of Standard reach it all the same: the width
    // factor 0.8 and the oblique angle of 10 degrees.
    const std::string tables =
        Pairs({{0, "STYLE"}, {2, "Standard"}, {70, "0"}, {41, "0.8"}, {50, "10"}, {3, "romans.shx"}, {4, ""}});
    const std::string mtext = Pairs({{0, "MTEXT"},
                                     {8, "0"},
                                     {10, "3"},
                                     {20, "4"},
                                     {40, "2"},
                                     {71, "5"},
                                     {44, "1.5"},
                                     {11, "0"},
                                     {21, "1"},
                                     {31, "0"},
                                     {1, "M"}});
    ASSERT_TRUE(Read(RulesDrawing(mtext, tables)));
    // The whole list is compared, so the order of the calls counts as well. The width is 2 * 0.8 =
    // 1.6, the direction (0, 1) becomes a rotation of 1.570796, and 10 degrees become 0.174533,
    // both in radians. The attachment point 5 is passed on as the alignment.
    const std::vector<std::string> expected = {"SetFontStyle(ROMANS.SHX, , 1)",
                                               "SetFontSize(2, 1.6)",
                                               "SetAlignType(5, 0)",
                                               "SetRowSpace(1.5)",
                                               "SetTextTransform(3, 4, 1.570796, 0.174533)",
                                               "SetCharSpaceLength(0.7)",
                                               "ConvertToContour(M)"};
    EXPECT_EQ(Calls(), expected);
    ASSERT_EQ(items.size(), 1u);

    // A rotation of its own wins over the direction.
    Calls().clear();
    // Code 50 gives 30 degrees, or 0.523599, where the direction alone would give 1.570796.
    // Calls() was emptied just before because CallStarting returns the first match, which would be
    // that of the drawing above.
    ASSERT_TRUE(
        Read(RulesDrawing(Pairs({{0, "MTEXT"}, {8, "0"}, {50, "30"}, {11, "0"}, {21, "1"}, {1, "M"}}), tables)));
    EXPECT_EQ(CallStarting("SetTextTransform"), "SetTextTransform(0, 0, 0.523599, 0.174533)");
}

// ---- Problems of a read -------------------------------------------------------------------------

TEST_F(DxfProgramRules, TextsWithoutOutlineAreReportedOnceAndAddNothing) {
    // Replaces the registration from SetUp with a mark text that yields no outlines, which is what
    // puts texts into the report.
    RecordingMarkText::Register(false);
    std::string entities;
    for (int i = 0; i < 12; ++i) entities += Pairs({{0, "TEXT"}, {8, "0"}, {40, "2"}, {1, "T" + std::to_string(i)}});
    // This MTEXT comes in two pieces, codes 3 and 1, but counts as one text: with T0 to T11 that
    // makes 13.
    entities += Pairs({{0, "MTEXT"}, {8, "0"}, {3, "<b>x"}, {1, "</b>"}});
    // Texts without an outline do not fail the read and leave no message; the report is the one
    // place where they show.
    ASSERT_TRUE(Read(RulesDrawing(entities)));
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(reports.size(), 1u);
    const auto& texts = reports[0].textsWithoutOutline;
    EXPECT_EQ(texts.count, 13);
    // The names stop at kKeptNames while the count goes on to 13, so the two must not be taken for
    // the same number.
    ASSERT_EQ(texts.names.size(), ImportProblems::kKeptNames);
    EXPECT_EQ(texts.names[0], "T0");
    EXPECT_EQ(reports[0].missingImageFiles.count, 0);

    // The import command's rules report nothing of the kind.
    factory.rules = ReaderRules::Import;
    reports.clear();
    ASSERT_TRUE(Read(RulesDrawing(entities)));
    EXPECT_TRUE(reports.empty());
}

TEST_F(DxfProgramRules, MissingImageFilesAreReportedAndNotAdded) {
    // Two bytes are no picture that could be decoded, so the test rests on the file being there
    // and not on its content.
    Write("pic.bmp", "BM");
    const auto image = [](const char* handle) {
        return Pairs({{0, "IMAGE"},
                      {8, "0"},
                      {10, "0"},
                      {20, "0"},
                      {11, "1"},
                      {21, "0"},
                      {12, "0"},
                      {22, "1"},
                      {13, "4"},
                      {23, "2"},
                      {340, handle}});
    };
    // Four definitions, one for each outcome: A1 has its file, A2 does not, the third has no
    // handle, and A4 names a network path.
    const std::string objects =
        Pairs({{0, "IMAGEDEF"}, {5, "A1"}, {1, "pic.bmp"}}) + Pairs({{0, "IMAGEDEF"}, {5, "A2"}, {1, "gone.bmp"}}) +
        Pairs({{0, "IMAGEDEF"}, {1, "nohandle.bmp"}}) + Pairs({{0, "IMAGEDEF"}, {5, "A4"}, {1, "//host/share/x.bmp"}});
    ASSERT_TRUE(Read(RulesDrawing(image("A1") + image("A2"), {}, objects)));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(static_cast<const GeoImageEntity&>(*items[0]).imageFile, (folder / "pic.bmp").string());
    ASSERT_EQ(reports.size(), 1u);
    // The names stand as the drawing writes them, in the order of the definitions. A4 is reported
    // although no IMAGE uses it, while nohandle.bmp is passed over.
    EXPECT_EQ(reports[0].missingImageFiles.names, (std::vector<std::string>{"gone.bmp", "//host/share/x.bmp"}));
    EXPECT_EQ(reports[0].textsWithoutOutline.count, 0);
    EXPECT_TRUE(Messages().empty());

    // Every file there: no report at all.
    reports.clear();
    // The pic.bmp written above still lies in the folder. Without problems the callback is not
    // called, rather than being called with empty lists.
    ASSERT_TRUE(Read(RulesDrawing(image("A1"), {}, Pairs({{0, "IMAGEDEF"}, {5, "A1"}, {1, "pic.bmp"}}))));
    EXPECT_EQ(items.size(), 1u);
    EXPECT_TRUE(reports.empty());
}

// ---- The factory ---------------------------------------------------------------------------------

TEST_F(DxfProgramRules, TheFactoryReadsInfoThenItems) {
    ImportData summary;
    GeoEntityList read;
    // Before CreateHandler there is no file to read, and both calls answer 0 instead of failing.
    EXPECT_EQ(factory.ReadInfo(&summary), 0);
    EXPECT_EQ(factory.ReadItems(-1, &read), 0);
    const std::string path =
        Write("f.dxf", RulesDrawing(Pairs({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "3"}, {21, "4"}})));
    ASSERT_TRUE(factory.CreateHandler(path));
    EXPECT_EQ(factory.handler->rules, ReaderRules::Program);
    // A null target also gives 0 and does not spoil the handler: the calls after it succeed.
    EXPECT_EQ(factory.ReadInfo(nullptr), 0);
    EXPECT_EQ(factory.ReadItems(-1, nullptr), 0);
    ASSERT_EQ(factory.ReadInfo(&summary), 1);
    // The line runs from (0, 0) to (3, 4), so the largest x is 3.
    EXPECT_EQ(summary.xmax, 3.0);
    ASSERT_EQ(factory.ReadItems(-1, &read), 1);
    EXPECT_EQ(read.size(), 1u);
    // This list belongs to the test and not to the fixture, so it is freed here.
    FreeGeoEntityList(read);
}

// Both calls meet the same two problems, a text without an outline and a missing image file, yet
// one report must come of them.
TEST_F(DxfProgramRules, InfoThenItemsOfOneFileReportItsProblemsOnce) {
    RecordingMarkText::Register(false);
    const std::string path = Write("t.dxf", RulesDrawing(Pairs({{0, "TEXT"}, {8, "0"}, {40, "2"}, {1, "T"}}), {},
                                                         Pairs({{0, "IMAGEDEF"}, {5, "A2"}, {1, "gone.bmp"}})));
    ImportData summary;
    GeoEntityList read;
    ASSERT_TRUE(factory.CreateHandler(path));
    ASSERT_EQ(factory.ReadInfo(&summary), 1);
    ASSERT_EQ(factory.ReadItems(-1, &read), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].textsWithoutOutline.count, 1);
    EXPECT_EQ(reports[0].missingImageFiles.count, 1);
    // The next file is a read of its own.
    ASSERT_TRUE(factory.CreateHandler(path));
    // ReadItems alone, without ReadInfo before it, is enough for a report. The path is the same as
    // before, so it is the new handler that makes this a read of its own.
    ASSERT_EQ(factory.ReadItems(-1, &read), 1);
    EXPECT_EQ(reports.size(), 2u);
    FreeGeoEntityList(read);
}

}  // namespace
