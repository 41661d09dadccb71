// The drill-file syntax (lines, the filter, tokens, coordinates, the pre-pass, tools, the block
// parser) and the drill reader through the factory: holes, slots, layers and tables, damage.
#include "commands/formats/drill/DrillImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/model/AttribTable.h"
#include "platform/ge/CircArc2d.h"
#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using formats_test::ReaderFixture;
using formats_test::XY;
using kestrix::DrillSyntax;

std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> tokens;
    kestrix::SplitDrillTokens(line, tokens);
    return tokens;
}

std::vector<std::string> Lines(std::string_view text) {
    kestrix::DrillLineReader reader(text);
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line)) lines.push_back(line);
    return lines;
}

TEST(DrillSyntax, LinesFilterAndTokens) {
    // CR, LF, the asterisk and the percent sign each end a line on their own, so the pairs CR LF
    // and *% leave an empty line between them. Empty text gives no line at all rather than one
    // empty line.
    EXPECT_EQ(Lines("M48\r\nT1C0.8*%X1Y1"), (std::vector<std::string>{"M48", "", "T1C0.8", "", "X1Y1"}));
    EXPECT_EQ(Lines(""), std::vector<std::string>{});

    // A tool word followed by coordinates is filtered out, whereas one followed by a diameter is
    // read.
    for (const char* skipped : {"FSLAX24Y24", "N10X1.0Y1.0", "T1X1.0Y1.0", "%ADD10C,0.5X*"})
        EXPECT_FALSE(kestrix::IsReadableDrillLine(skipped)) << skipped;
    for (const char* read : {"X1.0Y2.0", "G01X1", "y5", "M48", "T01C0.0320", "INCH,LZ"})
        EXPECT_TRUE(kestrix::IsReadableDrillLine(read)) << read;

    const struct {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"X-1.5Y2", {"X", "-1.5", "Y", "2"}},
        {"T01C0.0320", {"T", "01", "C", "0.0320"}},
        {"G54D10", {"G", "54", "D", "10"}},
        {"INCH,LZ", {"INCH", "LZ"}},
        {"X+100", {"X+", "100"}},
        {"X10.Y-.5", {"X", "10.", "Y", "-.5"}},
        {",X1", {"X", "1"}},
        {"X-", {"X-"}},
    };
    // A line is cut where letters and numbers meet, and a comma only separates. The signs differ:
    // a minus belongs to the number after it, but a plus stays with the letter, giving X+ and 100.
    // A minus with no digits behind it stays with the letter too.
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

TEST(DrillSyntax, Coordinates) {
    const struct {
        int16_t format, integers, decimals, unit;
        bool decimalMode;
        const char* text;
        double value;
    } cases[] = {
        {0, 3, 4, 0, false, "12345", 1.2345},
        {0, 3, 4, 0, false, "-500", -0.05},
        {1, 3, 4, 0, false, "123", 123.0},
        {1, 3, 4, 0, false, "-12", -120.0},
        {1, 3, 4, 0, false, "1.5", 1.5},
        {0, 3, 4, 0, true, "15", 15.0},
        {0, 3, 4, 0, false, "123.456789", 123.45679f},
        {0, 3, 4, 1, false, "1.0", 25.4f},
        {0, 3, 4, 0, false, "", 0.0},
    };
    // Format 0 counts the decimals from the right, so 12345 with four decimals is 1.2345. Format 1
    // fills the number up on the right to 3 + 4 digits first: 123 becomes 1230000 and reads as
    // 123.0, and -12 as -120.0. A dot in the text, or decimal mode, takes the number as written.
    // Unit 1 multiplies by 25.4, and empty text is 0 without a fault.
    for (const auto& c : cases) {
        DrillSyntax syntax(DrillSyntax::Dialect::Drill);
        syntax.settings.coordinateFormat = c.format;
        syntax.settings.integerDigits = c.integers;
        syntax.settings.decimalDigits = c.decimals;
        syntax.settings.unitType = c.unit;
        syntax.decimalPointMode = c.decimalMode;
        EXPECT_NEAR(syntax.ParseCoordinate(c.text), c.value, 1e-5) << c.text;
        EXPECT_FALSE(syntax.LineFault()) << c.text;
    }
    DrillSyntax syntax(DrillSyntax::Dialect::Drill);
    // Compared exactly, because the number passes through single precision. The double value
    // differs by about 2e-6, which the tolerance of 1e-5 above would not notice.
    EXPECT_EQ(syntax.ParseCoordinate("123.456789"), 123.456789f);

    // The pre-pass: the majority of leading or trailing zeros when the last kind disagrees, and
    // decimal mode after more than 20 dotted numbers.
    const struct {
        int16_t setting;
        std::string text;
        int16_t detected;
        bool decimalMode;
    } passes[] = {
        {0, "X0120Y0050\nX0100Y0500\n", 0, false},  // the last number ends in 0: agrees with 0
        {0, "X0125Y0055\n", 1, false},
        {1, "X1250Y5500\nX0125\n", 1, false},  // agrees with 1
        {1, "X1250Y5500\nX1200Y0120\nX0125Y1000\n", 0, false},
        {0,
         std::string(21, '\n') +
             [] {
                 std::string dotted;
                 // Eleven lines of two numbers make 22 dotted numbers, just past the limit of 20;
                 // the last case has only two and stays out of decimal mode.
                 for (int k = 0; k < 11; ++k) dotted += "X1.5Y2.5\n";
                 return dotted;
             }(),
         0, true},
        {0, "X1.5Y2.5\n", 0, false},
    };
    for (const auto& p : passes) {
        DrillSyntax detect(DrillSyntax::Dialect::Drill);
        detect.settings.coordinateFormat = p.setting;
        detect.DetectCoordinateFormat(p.text);
        EXPECT_EQ(detect.settings.coordinateFormat, p.detected) << p.text;
        EXPECT_EQ(detect.decimalPointMode, p.decimalMode) << p.text;
    }
}

// Runs the lines through a drill-dialect parser and answers it.
DrillSyntax Parsed(const std::vector<std::string>& lines) {
    DrillSyntax syntax(DrillSyntax::Dialect::Drill);
    for (const auto& line : lines) {
        // The answer is not looked at, so lines after an end code would still be parsed here.
        syntax.ParseBlock(Tokens(line));
        if (syntax.LineMoves()) {
            syntax.ResolveTarget();
            // Position and mode are carried from line to line by the caller. The point moves only
            // with a line that moves, while previousMode is updated after every line.
            syntax.lastPoint = {syntax.x, syntax.y};
        }
        syntax.previousMode = syntax.mode;
    }
    return syntax;
}

TEST(DrillSyntax, ToolsModesAndTargets) {
    auto tools = Parsed({"T1C0.8", "T2C1.0"});
    ASSERT_EQ(tools.tools.size(), 2u);
    // Defining tools does not select one: the current tool is still 1, where a parser starts,
    // although T2 was defined last.
    EXPECT_EQ(tools.currentTool, 1);
    EXPECT_FLOAT_EQ(tools.tools[1].diameter, 1.0f);
    // T5 was never defined, yet selecting it adds it as the third entry. An unknown number such as
    // 9 answers index 0, the same as the first tool, so 0 alone does not prove that the tool
    // exists.
    tools = Parsed({"T1C0.8", "T2C1.0", "T2", "T5"});
    EXPECT_EQ(tools.currentTool, 5);
    EXPECT_EQ(tools.previousTool, 2);
    EXPECT_EQ(tools.FindToolIndex(5), 2);
    EXPECT_EQ(tools.FindToolIndex(9), 0);
    EXPECT_EQ(Parsed({"t1c0.8"}).tools.size(), 0u);  // definitions need upper-case T and C
    EXPECT_EQ(Parsed({"T01M06"}).currentTool, 1);    // a selection stands alone
    EXPECT_EQ(Parsed({"G54D12"}).currentTool, 12);
    // Selecting through G54 also adds the tool to the table when it has no definition.
    EXPECT_EQ(Parsed({"G54D12"}).tools.size(), 1u);
    EXPECT_EQ(Parsed({"X1G54"}).currentTool, 1);
    // The key is the index plus one, negated: 0 gives -1 and 49 gives -50. Index 60 falls back to
    // the first key; counting round after 50 would have given -11.
    EXPECT_EQ(DrillSyntax::LayerKey(0), -1);
    EXPECT_EQ(DrillSyntax::LayerKey(49), -50);
    EXPECT_EQ(DrillSyntax::LayerKey(60), -1);

    const struct {
        std::vector<std::string> lines;
        int32_t mode;
    } modes[] = {
        {{"M16", "G01X10Y10"}, kestrix::kDrillMove},     {{"M16", "X5", "G01X10"}, kestrix::kDrillCut},
        {{"G02X10Y0I5J0D01"}, kestrix::kDrillClockwise}, {{"X10Y0D01"}, kestrix::kDrillCut},
        {{"G01", "X1D03"}, kestrix::kDrillFlash},        {{"G01", "G000"}, kestrix::kDrillCut},
        {{"G01", "G00"}, kestrix::kDrillMove},           {{"X1G85X2"}, kestrix::kDrillSlot},
        {{"G33X5Y5A2"}, kestrix::kDrillCircle},
    };
    // A G01 directly after M16 is still a move, but with X5 in between it cuts again, because the
    // tokens read in the meantime use up the countdown. G000 is not taken for G00, so the mode of
    // the line before stays.
    for (const auto& m : modes) EXPECT_EQ(Parsed(m.lines).mode, m.mode) << m.lines.back();

    // The countdown stops at 0 however many tokens follow the M16.
    std::string many = "M16";
    for (int k = 0; k < 200000; ++k) many += "X1";
    auto countdown = Parsed({many, "G01X10Y10"});
    EXPECT_EQ(countdown.mode, kestrix::kDrillCut);
    EXPECT_EQ(countdown.retractCountdown, 0);

    // Targets: the first one is its own start point with a missing axis 0, in both modes.
    const struct {
        std::vector<std::string> lines;
        XY target;
    } targets[] = {
        {{"Y5.0"}, {0, 5}},
        {{"G91", "X2.0"}, {2, 0}},
        {{"G91", "X2.0", "Y3.0", "X1.0"}, {3, 3}},
        {{"X2.0Y3.0", "X7.0"}, {7, 3}},
    };
    // In incremental mode the steps add up: X2.0, Y3.0 and X1.0 go through (2, 0) and (2, 3) to
    // (3, 3). In absolute mode X7.0 replaces x and keeps the y of 3.
    for (const auto& t : targets) {
        const auto parsed = Parsed(t.lines);
        EXPECT_NEAR(parsed.lastPoint.x, t.target.first, 1e-9) << t.lines.back();
        EXPECT_NEAR(parsed.lastPoint.y, t.target.second, 1e-9) << t.lines.back();
    }

    DrillSyntax stops(DrillSyntax::Dialect::Drill);
    EXPECT_FALSE(stops.ParseBlock(Tokens("M30")));
    EXPECT_FALSE(stops.ParseBlock(Tokens("M02")));
    // M02 ends a program in the drill dialect only; the route dialect reads on.
    DrillSyntax route(DrillSyntax::Dialect::Route);
    EXPECT_TRUE(route.ParseBlock(Tokens("M02")));
}

class DrillReader : public ReaderFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, and the drill defaults are then in place before a test
        // reads a file or overrides one of them, such as PointSpace.
        ReaderFixture::SetUp();
        formats_test::WriteDrillDefaults();
    }

    // A hole is an item of exactly one point, so polylines and curves do not count as long as they
    // give another number of points.
    std::vector<XY> Holes() const {
        std::vector<XY> holes;
        for (const auto& item : items) {
            const auto points = PointsOf(*item);
            if (points.size() == 1) holes.push_back(points[0]);
        }
        return holes;
    }
    std::vector<int32_t> ItemKeys() const {
        std::vector<int32_t> keys;
        for (const auto& item : items) keys.push_back(item->colourKey);
        return keys;
    }
    // A missing table and a missing key both answer "(none)", so a wrong count shows as a failed
    // comparison and not as a read past the end.
    std::string Table(size_t index, const char* key) const {
        if (index >= summary.tables.size()) return "(none)";
        return summary.tables[index]->GetValue("LAYER", key, "(none)");
    }
};

TEST_F(DrillReader, HolesLayersAndTables) {
    // M30 ends the read, so the hole at x 30 after it is absent from the items, from the count and
    // from xmax.
    ASSERT_TRUE(Import(Write("two.drl", "M48\nT1C0.8\n%\nT1\nX10.0Y10.0\nX20.0Y10.0\nM30\nX30.0Y10.0\n")));
    EXPECT_EQ(Holes(), (std::vector<XY>{{10, 10}, {20, 10}}));
    for (const auto& item : items) EXPECT_EQ(item->colourKey, -1);
    ASSERT_EQ(summary.tables.size(), 1u);
    // The value is the number after C written with two decimals, not half of it.
    EXPECT_EQ(Table(0, "MACHINE_TOOL_RADIUS"), "0.80");
    EXPECT_EQ(Table(0, "MACHINE_TOOL_NUMBER"), "1");
    EXPECT_EQ(summary.itemCount, 2);
    EXPECT_NEAR(summary.xmax, 20.0, 1e-9);

    // Two tools in turn, and a Gerber file on its first key with 0.80 and 1.
    const std::string twoTools = "T1C0.8\nT2C1.0\nT1\nX1.0Y1.0\nT2\nX2.0Y2.0\nT3\nX3.0Y3.0\n";
    kestrix::FreeGeoEntityList(items);
    ASSERT_TRUE(Import(Write("tools.drl", twoTools)));
    // Each tool gets the key of its place in the table. T3 is selected without a definition, so it
    // still has a layer, with a size of 0.00.
    EXPECT_EQ(ItemKeys(), (std::vector<int32_t>{-1, -2, -3}));
    ASSERT_EQ(summary.tables.size(), 3u);
    EXPECT_EQ(Table(1, "MACHINE_TOOL_RADIUS"), "1.00");
    EXPECT_EQ(Table(2, "MACHINE_TOOL_RADIUS"), "0.00");
    EXPECT_EQ(Table(2, "MACHINE_TOOL_NUMBER"), "3");
    // NC files come to the drill reader when NCTYPE is 2; they share the Gerber layer rule.
    const std::string ncType = kestrix::LibrarySettings().ReadProfileString("IMPORTFILE", "NCTYPE", "0");
    kestrix::LibrarySettings().WriteProfileString("IMPORTFILE", "NCTYPE", "2");
    for (const char* name : {"tools.GBR", "tools.NC"}) {
        kestrix::FreeGeoEntityList(items);
        ASSERT_TRUE(Import(Write(name, twoTools))) << name;
        EXPECT_EQ(ItemKeys(), (std::vector<int32_t>{-1, -1, -1})) << name;
        ASSERT_EQ(summary.tables.size(), 3u) << name;
        // There is still one table for each tool used, but all of them carry the first tool's
        // values, in line with the single key of the items.
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(Table(k, "MACHINE_TOOL_RADIUS"), "0.80") << name;
            EXPECT_EQ(Table(k, "MACHINE_TOOL_NUMBER"), "1") << name;
        }
    }
    kestrix::LibrarySettings().WriteProfileString("IMPORTFILE", "NCTYPE", ncType);

    // The last line needs no terminator.
    kestrix::FreeGeoEntityList(items);
    ASSERT_TRUE(Import(Write("last.drl", "T1C1.0\nX5.0Y5.0\nX1Y1")));
    EXPECT_EQ(Holes().size(), 2u);
}

TEST_F(DrillReader, SlotsCirclesAndPaths) {
    ASSERT_TRUE(Import(Write("slot.drl", "T1C1.0\nX0.0Y0.0G85X10.0Y0.0\n")));
    auto holes = Holes();
    ASSERT_EQ(holes.size(), 31u);
    // A slot 10 long at 3.0 holes per unit gives 30 holes. They are spread from end to end, which
    // leaves 29 gaps of 10 / 29, and one more hole is then set on the end point, making 31.
    for (size_t k = 0; k < 30; ++k) {
        EXPECT_NEAR(holes[k].first, 10.0 * static_cast<double>(k) / 29.0, 1e-6) << k;
        EXPECT_NEAR(holes[k].second, 0.0, 1e-9);
    }
    EXPECT_EQ(holes[30], XY(10, 0));

    // PointSpace as a number: 0.5 gives a step of 2 and the minimum of 6 holes; 0 uses 3.0.
    const struct {
        const char* space;
        size_t holes;
    } spaces[] = {{"0.5", 7}, {"2.5", 26}, {"0", 31}, {"nan", 31}};
    // The counts follow from length times PointSpace plus the closing hole: 10 x 2.5 + 1 is 26,
    // and 10 x 0.5 is 5, raised to 6, plus 1 is 7. Text that is not a number is treated like 0.
    // Each import reads the setting anew.
    for (const auto& s : spaces) {
        kestrix::LibrarySettings().WriteProfileString(kestrix::kDrillSettingsSection, "PointSpace", s.space);
        kestrix::FreeGeoEntityList(items);
        ASSERT_TRUE(Import(Write("slot.drl", "T1C1.0\nX0.0Y0.0G85X10.0Y0.0\n")));
        EXPECT_EQ(Holes().size(), s.holes) << s.space;
    }

    // A polyline through the cuts, arcs and circles.
    kestrix::FreeGeoEntityList(items);
    ASSERT_TRUE(Import(Write("route.drl",
                             "G00X0.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nM16\n"
                             "G00X0.0Y0.0\nG02X10.0Y0.0I5.0J0.0\nG33X5.0Y5.0A2.0\nG33X7.0Y7.0\n")));
    // The G01 cuts form one polyline that M16 closes, and the G02 arc and the first G33 circle
    // follow. The last G33 has no A and adds nothing.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(PointsOf(*items[0]), (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}}));
    for (size_t k : {size_t{1}, size_t{2}}) {
        ASSERT_EQ(items[k]->itemKind, kestrix::kGeoCurveItem);
        const auto& curve = static_cast<const kestrix::GeoCurveEntity&>(*items[k]);
        ASSERT_EQ(curve.geoCurve->type(), ge::EntityId::kCircArc2d) << k;
    }
    EXPECT_NEAR(items[1]->yMax, 5.0, 1e-6);  // clockwise from (0,0) to (10,0) about (5,0): over the top
    // The number after A is the full width of the circle, not its radius.
    EXPECT_NEAR(items[2]->xMax - items[2]->xMin, 2.0, 1e-6);
}

// A path goes onto the tool current when it is flushed: begun with T1, ended after a T2 selection
// (by the end of the file, a retract or the next cut), it is on tool 2's layer with tool 2's table.
TEST_F(DrillReader, PathFlushedAfterToolChangeTakesTheNewTool) {
    const char* const endings[] = {"", "M16\n", "X20.0Y10.0\n"};
    for (const char* ending : endings) {
        kestrix::FreeGeoEntityList(items);
        const std::string text =
            std::string("T1C0.8\nT2C1.0\nT1\nG00X0.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nT2\n") + ending;
        ASSERT_TRUE(Import(Write("change.drl", text))) << ending;
        ASSERT_FALSE(items.empty()) << ending;
        EXPECT_EQ(PointsOf(*items[0]), (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}})) << ending;
        EXPECT_EQ(items[0]->colourKey, -2) << ending;
        // Tool 1 is defined and selected but no item lands on its layer, so it gets no table.
        ASSERT_EQ(summary.tables.size(), 1u) << ending;
        EXPECT_EQ(Table(0, "MACHINE_TOOL_RADIUS"), "1.00") << ending;
        EXPECT_EQ(Table(0, "MACHINE_TOOL_NUMBER"), "2") << ending;
    }
}

// Cancel in the processing window ends the read: Import answers 0 with no items.
TEST_F(DrillReader, CancelInTheProcessingWindowReadsNothing) {
    // Must exist before the import and live through it, since Import does not return until the
    // read has ended. The 20,000 lines keep the read going long enough for the cancel to reach it.
    const formats_test::ProcessingCanceller canceller;
    std::string text = "T1C1.0\n";
    for (int k = 0; k < 20000; ++k) text += "X" + std::to_string(k % 100) + ".0Y1.0\n";
    EXPECT_FALSE(Import(Write("cancel.drl", text)));
    EXPECT_TRUE(items.empty());
}

TEST_F(DrillReader, DamageIsCountedOnceAndSettingsStay) {
    std::string longLine(1 << 20, '1');
    std::string many = "M16";
    for (int k = 0; k < 200000; ++k) many += "X1";
    // Two numbers go beyond single precision, the one of 45 nines and the one of about a million
    // digits, and each of their lines is counted once. The bare X, T and G54D add no message. For
    // a 1.0 tool at 3.0 holes per unit, a slot 100000 long would need 300,000 holes, over the
    // limit of 100,000.
    const std::string text = "T1C1.0\nX\nT\nG54D\nX" + std::string(45, '9') + ".0Y1.0\nX" + longLine + "\n" + many +
                             "\nX0.0Y0.0G85X100000.0Y0.0\nT2C0.0\nT2\nX0.0Y0.0G85X100000.0Y0.0\nX2.0Y2.0\n";
    const auto settingsFile = kestrix::LibrarySettings().SettingsFilePath();
    // The whole settings file is compared, because the pre-pass may change the coordinate format
    // while reading and that change must not be saved.
    const auto before = testing_support::ReadBytes(settingsFile);
    ASSERT_TRUE(Import(Write("damaged.drl", text)));
    EXPECT_EQ(testing_support::ReadBytes(settingsFile), before);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Can't import drill lines with a number beyond the single-precision range, count: 2",
                              "Can't import slots or hole circles of more than 100,000 holes, count: 1"}));
    // The hole on the last line shows that the read went on past all the damage to the end of the
    // file.
    EXPECT_EQ(Holes().back(), XY(2, 2));
}

}  // namespace
