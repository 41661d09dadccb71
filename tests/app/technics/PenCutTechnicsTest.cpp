// Pen and knife: the settings (overlap zeroed, control mode and knife speed only read), the scaled
// pen speed, the first line of a layer against the file the independent writer made
// (tests/support/hitpen_fixtures.py, tests/data/hitpen), the tool records, approach, closing and
// circle start on hand-worked outlines, and the refusals with their messages.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "platform/win/Profile.h"
#include "shell/settings/IniFile.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/app/technics/CutTestSupport.h"
#include "tests/app/technics/HitPenFixtures.h"
#include "tests/app/technics/PlanningRecords.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using cut_test::Circle;
using cut_test::Contour;
using cut_test::Square;
using kestrix::PointArray;
using planning_test::Word;
using technics::PenCutTechnics;
using Sequence = std::vector<std::string>;

constexpr const char* kPenCutSection = "TECHNICS_PENCUT";

using hitpen_test::FixtureTool;
using hitpen_test::HitPenData;

// The points come out of trigonometry and length arithmetic, so they are compared to within 1e-9
// rather than exactly. The label names the case when one of a table of them fails.
void ExpectPoint(const ge::Point2d& p, double x, double y, const std::string& what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// Fixture for one pen layer. A test sets program or layer keys, fills items_, calls Generate and
// then reads lists_[0] through the helpers below, which pick out tool records, travels, outlines
// and header values. Generate must have made a list first, because lists_.at(0) throws on an empty
// one.
class PenTest : public cut_test::PlanningTest<PenCutTechnics> {
protected:
    void SetUp() override {
        PlanningTest::SetUp();
        // Input order unless a case asks for another.
        SetProgram("PenCutOptimizePathType", "0");
    }
    // The knife speed lives in a section of its own, apart from the pen's keys. The default
    // "<missing>" tells an absent key from one that holds an empty value.
    std::string KnifeSetting() const {
        return win::GetPrivateProfileString("TECHNICS_KNIFECUT", "KnifeCutDownSpeed", "<missing>", SettingsFile());
    }
    // Makes the program's circle table exactly one row long. The values are passed as text and
    // stored as given, so a case controls the very characters that are read back.
    void SetCircleRow(const char* minR, const char* maxR, const char* speed) const {
        SetProgram("PenCutCircleSpeedNum", "1");
        SetProgram("PenCutCircleSpeed0_MinR", minR);
        SetProgram("PenCutCircleSpeed0_MaxR", maxR);
        SetProgram("PenCutCircleSpeed0_Speed", speed);
    }
    // The records after the three setting records.
    Sequence Records() const { return PlanningTest::Records(3); }
    // The points of the travel records, and of the n-th traced outline.
    PointArray Travels() const { return PathPoints(true, 0); }
    // Counts only the traced polylines, from 0 and in record order. An index past the last one
    // gives an empty array, so front() or back() may be called only where an outline is known to
    // exist.
    PointArray Outline(std::size_t n = 0) const { return PathPoints(false, n); }
    // Returns the first header value under the key, whatever section it stands in. "<missing>"
    // makes an absent key show up in the failure text.
    std::string HeaderParam(const char* key) const {
        for (const auto& triple : lists_.at(0)->header.Triples())
            if (triple.key == key) return triple.value;
        return "<missing>";
    }

private:
    // Travel and traced polylines are the same record type and differ only by their value, -10000
    // marking a travel. For travels all points are joined into one array and n is ignored; for
    // outlines only the n-th one is returned.
    PointArray PathPoints(bool travel, std::size_t n) const {
        PointArray points;
        for (const auto& record : lists_.at(0)->records) {
            const auto* path = dynamic_cast<const technics::OutputPolylineRecord*>(record.get());
            // Records of other types give a null path, which has to be tested before its value is
            // read. The comparison then keeps just the kind that was asked for.
            if (!path || (path->value == -10000.0) != travel) continue;
            // The short circuit leaves n alone for travels. For outlines it counts down: with n =
            // 1 the first compares 1 and is passed over, the second compares 0 and is taken. After
            // that n wraps to the largest size_t, so no later outline matches even if the taken
            // one had no points.
            if (travel || n-- == 0)
                points.insert(points.end(), path->polyline->points().begin(), path->polyline->points().end());
            if (!travel && points.size() > 0) break;
        }
        return points;
    }
};

// Pins keys, order and default texts together. The texts are compared as written, so "1.0" and "1"
// count as different, and a key added to the settings has to be added here at its place.
TEST_F(PenTest, ANewProgramSettingsFileReceivesEveryKeyInTableOrder) {
    // PenCutOptimizePathType holds the fixture's input order.
    const std::vector<std::pair<const char*, const char*>> expected = {{"CreateTechnicsCodeName", "无名"},
                                                                       {"TechnicsCfgType", "0"},
                                                                       {"PenCutCoordSysOID", "0"},
                                                                       {"PenCutOptimizePathType", "0"},
                                                                       {"PenCutInnerToOuter", "1"},
                                                                       {"PenCutDownToUpper", "0"},
                                                                       {"PenCutBlockHeight", "150"},
                                                                       {"PenCutAutoSetPathDir", "1"},
                                                                       {"PenCutCicleMinSegNumber", "36"},
                                                                       {"PenCutDisperseLength", "0.05"},
                                                                       {"PenCutCloseGapLength", "0"},
                                                                       {"PenCutOverlapLength", "2.5"},
                                                                       {"PenCutAdjustForClose", "0"},
                                                                       {"PenCutQXEnterLength", "1.0"},
                                                                       {"PenCutDelayDownTime", "0"},
                                                                       {"PenCutDelayUpTime", "0"},
                                                                       {"PenCutOneAxisBackLashLength", "0"},
                                                                       {"PenCutTwoAxisBackLashLength", "0"},
                                                                       {"PenCutSpeed", "75"},
                                                                       {"PenCutGWAcc", "200"},
                                                                       {"PenCutGWTime", "0.01"},
                                                                       {"PenCutTrackSize", "100"},
                                                                       {"PenCutOffsetX", "0"},
                                                                       {"PenCutOffsetY", "0"},
                                                                       {"PenCutCtrolMode", "0"},
                                                                       {"PenCutCircleSpeedNum", "0"}};
    // The section is read as a list of pairs in place of key by key, since only that shows the
    // order and any surplus key.
    const win::ProfileKeyValues section = win::GetPrivateProfileSection(kPenCutSection, SettingsFile());
    ASSERT_EQ(section.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(section[i].first, expected[i].first) << i;
        EXPECT_EQ(section[i].second, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(KnifeSetting(), "20");
    EXPECT_EQ(technics_.caption, "PenCut");
    EXPECT_EQ(technics_.typeFlag, 8192);
    // The program's overlap is in the file, but not in the technics.
    EXPECT_EQ(technics_.overlapLength, 0.0);
}

// Both values are changed in memory first, so that a write would be visible: the files must still
// hold 0 and 20 and not 1 and 55.
TEST_F(PenTest, ControlModeAndKnifeSpeedAreNeverWritten) {
    technics_.controlMode = 1;
    technics_.knifeDownSpeed = 55.0;
    technics_.circleSpeeds = {{4, 6, 30}};
    technics_.WriteGlobalSettings();
    EXPECT_EQ(Program("PenCutCtrolMode"), "0");
    EXPECT_EQ(KnifeSetting(), "20");
    // The circle row is the counter-check: it did reach the file, so the unchanged keys above were
    // left out on purpose and not because nothing was written.
    EXPECT_EQ(Program("PenCutCircleSpeed0_Speed"), "30.000000");
    technics_.WriteLayerSettings();
    std::vector<std::string> keys;
    for (const auto& [key, value] : win::GetPrivateProfileSection(technics::LayerSectionOf(kLayer), Twin()))
        keys.push_back(key);
    // The mode, 21 keys, the row count and one row.
    ASSERT_EQ(keys.size(), 1U + 21U + 1U + 3U);
    // The mode is key 0 and the 21 settings are keys 1 to 21, so keys[21] is the last setting
    // before the circle table.
    EXPECT_EQ(keys.front(), "TechnicsMode");
    EXPECT_EQ(keys[21], "PenCutOffsetY");
    EXPECT_EQ(Layer("PenCutCtrolMode"), "<missing>");
}

// Types 0 and 1 take the close gap and the speed from the layer; other types every key the layer
// keeps, the overlap among them.
TEST_F(PenTest, TheConfigurationTypeDecidesWhichLayerKeysCount) {
    SetLayer("PenCutOverlapLength", "1.5");
    SetLayer("PenCutSpeed", "40");
    SetLayer("PenCutCloseGapLength", "-1");
    SetLayer("PenCutCircleSpeedNum", "1");
    // The block height is not among the layer keys set above. Type 2 therefore shows 200, which is
    // neither in the layer nor the program's 150: a key missing from the layer does not fall back
    // to the program's value.
    struct Case {
        std::int32_t cfgType;
        double overlap, blockHeight;
        std::size_t rows;
    };
    // For types 0 and 1 the layer's overlap and row count are ignored, while speed 40 and gap -1
    // hold for all three types. For type 2 a row count of 1 gives one row although no row values
    // were set.
    for (const Case c : {Case{0, 0.0, 150.0, 0}, Case{1, 0.0, 150.0, 0}, Case{2, 1.5, 200.0, 1}}) {
        technics_.cfgType = c.cfgType;
        technics_.ReadLayerSettings();
        EXPECT_EQ(technics_.overlapLength, c.overlap) << c.cfgType;
        EXPECT_EQ(technics_.blockHeight, c.blockHeight) << c.cfgType;
        EXPECT_EQ(technics_.circleSpeeds.size(), c.rows) << c.cfgType;
        EXPECT_EQ(technics_.speed, 40.0) << c.cfgType;
        EXPECT_EQ(technics_.closeGapLength, -1.0) << c.cfgType;
    }
}

// One factor has to reach the displayed value, the header, the work speed and the layer alike.
// With factor 2 the speed 75 becomes 150 and the work speed 150 x 256 = 38400, against 75 x 256 =
// 19200 unscaled.
TEST_F(PenTest, ThePenSpeedIsScaledOnceAndStored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double factor;
        const char* shown;
        const char* fspeed;
        const char* workSpeed;
        const char* stored;
    };
    const Case cases[] = {
        {1.0, "75.00", "75.00", "19200", "<missing>"},  // the layer stays untouched
        {2.0, "150.00", "150.00", "38400", "150.00000"},
        {0.0, "75.00", "75.00", "19200", "<missing>"},  // a factor that is no number counts as 1
        {-1.0, "75.00", "75.00", "19200", "<missing>"},
        {nan, "75.00", "75.00", "19200", "<missing>"},
    };
    for (const Case& c : cases) {
        // The case with factor 2 stores 150 in the layer file. Left there, it would be the
        // starting speed of the next case, which expects 75 and no stored key. Removing a file
        // that does not exist is no error.
        fs::remove(Twin());
        hooks_.factor = c.factor;
        std::vector<std::string> values;
        // Formatting comes before generating on the same technics. If it left the scaled speed
        // behind, generating would scale again and give 300 in place of 150.
        technics_.FormatValues(values);
        EXPECT_EQ(values[2], c.shown) << c.factor;
        items_.clear();
        items_.push_back(Contour({{0, 0}, {10, 0}}));
        ASSERT_EQ(Generate(), 1) << c.factor;
        EXPECT_EQ(HeaderParam("TECHPATH_REF_FSPEED"), c.fspeed) << c.factor;
        // The last of the three setting records carries the work speed as its last value.
        EXPECT_EQ(lists_[0]->records[2]->params.Triples().back().value, c.workSpeed) << c.factor;
        EXPECT_EQ(Layer("PenCutSpeed"), c.stored) << c.factor;
    }
}

// The dialog works in scaled speeds and the layer keeps unscaled ones. With factor 2 the stored 75
// is shown as 150, and the 100 entered is written back as 100 / 2 = 50.
TEST_F(PenTest, TheLayerDialogEditsTheOperatorsOwnSpeed) {
    hooks_.factor = 2.0;
    double shown = 0.0;
    PenCutTechnics::SetOptionsDialog([&](PenCutTechnics& technics) {
        shown = technics.speed;
        technics.speed = 100.0;
        return std::int16_t{2};
    });
    // The 2 returned by the dialog function is handed through to the caller of EditModal.
    EXPECT_EQ(technics_.EditModal(), 2);
    EXPECT_EQ(shown, 150.0);
    EXPECT_EQ(Layer("PenCutSpeed"), "50.00000");
    // The dialog function is shared by all PenCutTechnics objects and refers to the local variable
    // `shown`. It has to be taken out before the test returns, or a later EditModal would write
    // through a dead reference.
    PenCutTechnics::SetOptionsDialog(nullptr);
}

// Has the script compare the stored expected files with what it makes itself, so that files and
// script cannot drift apart unnoticed. It needs python3 at this fixed path.
TEST_F(PenTest, TheExpectedFilesAreWhatTheIndependentWriterMakes) {
    EXPECT_TRUE(testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(FixtureTool()) + " check " +
                                            testing_support::Quoted(HitPenData())));
}

TEST_F(PenTest, TheFirstLineOfALayerGivesTheListedBlock) {
    items_.push_back(Contour({{0, 0}, {10, 0}}));
    ASSERT_EQ(Generate(), 1);
    planning_test::ExpectFixture(lists_, HitPenData(), FixtureTool(), "pen_line");
    // The tool is left at the end of the line, (10, 0).
    EXPECT_EQ(technics_.lastToolPosition.x, 10.0);
}

// Mode 0 switches the tool with a C8 record, 1 for down and 0 for up; mode 1 uses an L record for
// each instead. A down delay stands between tool-down and the outline, an up delay after tool-up,
// and a delay of 0 leaves no record at all.
TEST_F(PenTest, TheToolIsSwitchedAsTheControlModeAsks) {
    struct Case {
        const char* mode;
        const char* delayDown;
        const char* delayUp;
        Sequence records;
    };
    const Case cases[] = {
        {"0", "0", "0", {"T", "T", "C8,1", "P75", "C8,0"}},
        {"0", "0.3", "0", {"T", "T", "C8,1", "D0.30", "P75", "C8,0"}},
        {"1", "0", "0.2", {"T", "T", "L-9999999.0@20", "P75", "L0.0@20", "D0.20"}},
    };
    items_.push_back(Contour({{0, 0}, {10, 0}}));
    for (const Case& c : cases) {
        SetProgram("PenCutCtrolMode", c.mode);
        SetProgram("PenCutDelayDownTime", c.delayDown);
        SetProgram("PenCutDelayUpTime", c.delayUp);
        ASSERT_EQ(Generate(), 1);
        EXPECT_EQ(Records(), c.records) << c.mode;
    }
    // These are the records of the last case, the one with mode 1. After three setting records and
    // two travels, index 5 is tool-down, 6 the outline and 7 tool-up.
    const auto& records = lists_[0]->records;
    for (const std::size_t i : {5U, 7U}) {
        const auto& triples = records[i]->params.Triples();
        ASSERT_EQ(triples.size(), 1U);
        EXPECT_EQ(triples[0].section + "/" + triples[0].key + "=" + triples[0].value,
                  std::string("TECHCODE/PEN_CONTROL_TYPE=") + (i == 5 ? "1" : "0"));
    }
}

// A closed square restarted at its item's start (0, 0); the tool before it at (-100, 0).
TEST_F(PenTest, ClosedOutlinesAreApproachedAlongTheirLineAndClosedByTheGap) {
    // Types 0 and 1 would ignore the layer's overlap, so the cases need type 2. That type also
    // takes the path order from the layer, which is why the fixture's input order is set again
    // there.
    technics_.cfgType = 2;
    SetLayer("PenCutOptimizePathType", "0");
    struct Case {
        const char* overlap;
        const char* gap;
        PointArray travel;
        ge::Point2d end;
    };
    // The last side runs from (0, 10) down to (0, 0). An overlap of 2.5 starts the travel that far
    // back on it, at (0, 2.5); 12.5 uses up its 10 and takes 2.5 more from the top side, at (2.5,
    // 10). A gap of 2 runs on past the start to (2, 0), and -2 stops short at (0, 2).
    const Case cases[] = {
        {"0", "0", {{-1, 0}, {0, 0}}, {0, 0}},  // the entry point on the first side's line
        {"2.5", "0", {{0, 2.5}, {0, 0}}, {0, 0}}, {"12.5", "0", {{2.5, 10}, {0, 10}, {0, 0}}, {0, 0}},
        {"0", "2", {{-1, 0}, {0, 0}}, {2, 0}},    {"0", "-2", {{-1, 0}, {0, 0}}, {0, 2}},
    };
    for (const Case& c : cases) {
        SetLayer("PenCutOverlapLength", c.overlap);
        SetLayer("PenCutCloseGapLength", c.gap);
        items_.clear();
        items_.push_back(Contour(Square(0, 0, 10), {0, 0}));
        ASSERT_EQ(Generate(), 1);
        const PointArray travel = Travels(), outline = Outline();
        ASSERT_EQ(travel.size(), c.travel.size()) << c.overlap << " " << c.gap;
        for (std::size_t i = 0; i < travel.size(); ++i)
            ExpectPoint(travel[i], c.travel[i].x, c.travel[i].y, std::string(c.overlap) + " " + c.gap);
        ExpectPoint(outline.front(), 0, 0, c.gap);
        ExpectPoint(outline.back(), c.end.x, c.end.y, c.gap);
        // The gap is signed and adds to the perimeter of 40: 2 gives 42 and -2 gives 38. This
        // catches an outline with the right ends but a wrong course between them.
        EXPECT_NEAR(technics::PointListLength(outline), 40.0 + std::atof(c.gap), 1e-9) << c.gap;
    }
}

// The circle of radius 5 at the origin, drawn counter-clockwise from (5, 0).
TEST_F(PenTest, CirclesStartAtTheCornerFacingTheToolAndRunClockwise) {
    struct Case {
        const char* what;
        const char* maxR;
        const char* penSpeed;
        PointArray before;  // an open line traced first: where the tool stands
        double speed;
        double startAngle;  // degrees; NaN: restarted at the item's start (5, 0), drawn direction
    };
    const double asDrawn = std::numeric_limits<double>::quiet_NaN();
    // In the last case the circle is 10 wide and twice the row's largest radius is 9.8, so it is
    // treated as an ordinary contour: pen speed 75, direction and start as the item has them.
    const Case cases[] = {
        // The tool 100 before (5, 0) on the tangent: right and below, corner (xmax, ymax).
        {"first item", "6", "75", {}, 30, 45},
        {"pen speed below the row's", "6", "20", {}, 20, 45},
        {"tool left above: corner (xmin, ymin)", "6", "75", {{-30, 20}, {-20, 20}}, 30, 225},
        {"tool left below: corner (xmax, ymin)", "6", "75", {{-30, -20}, {-20, -20}}, 30, 315},
        {"tool right above: corner (xmin, ymax)", "6", "75", {{30, 20}, {20, 20}}, 30, 135},
        {"wider than twice the last row", "4.9", "75", {}, 75, asDrawn},
    };
    for (const Case& c : cases) {
        // The row goes to the program and the speed to the layer, because configuration type 0
        // takes its speed from the layer but its circle table from the program.
        SetCircleRow("4", c.maxR, "30");
        SetLayer("PenCutSpeed", c.penSpeed);
        items_.clear();
        if (!c.before.empty()) items_.push_back(Contour(c.before));
        items_.push_back(Contour(Circle(0, 0, 5, 72, false), {5, 0}));
        ASSERT_EQ(Generate(), 1) << c.what;
        const Sequence records = Records();
        // With both delays 0 the records end in the outline and tool-up, so the circle is the last
        // but one, whether or not a line was traced before it.
        EXPECT_EQ(records[records.size() - 2], "P" + shell::FormatFixed(c.speed, 0)) << c.what;
        const PointArray outline = Outline(c.before.empty() ? 0 : 1);
        double area = 0.0, perimeter = 0.0;
        // The area is signed: positive for a counter-clockwise outline, negative for a clockwise
        // one. Its sign is the check on the direction.
        technics::AreaAndPerimeter(outline, area, perimeter);
        if (std::isnan(c.startAngle)) {
            EXPECT_GT(area, 0.0) << c.what;
            ExpectPoint(outline.front(), 5, 0, c.what);
            continue;
        }
        EXPECT_LT(area, 0.0) << c.what;
        const double a = c.startAngle * M_PI / 180.0;
        ExpectPoint(outline.front(), 5 * std::cos(a), 5 * std::sin(a), c.what);
        ExpectPoint(outline.back(), 5 * std::cos(a), 5 * std::sin(a), c.what);
    }
}

// Both kinds of item are shifted by (5, -3): the line's start (0, 0) goes to (5, -3) and the
// vertex list's end (30, 0) to (35, -3). Input order keeps the curve item as outline 0.
TEST_F(PenTest, ThePenOffsetMovesTheItemsBeforeTheyAreOrdered) {
    SetProgram("PenCutOffsetX", "5");
    SetProgram("PenCutOffsetY", "-3");
    items_.push_back(Contour({{0, 0}, {10, 0}}));
    items_.push_back(
        std::make_unique<kestrix::GeoVertexListEntity>(kestrix::VertexArray{{20, 0, 0, 0}, {30, 0, 0, 0}}));
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(HeaderParam("TECHPATH_PENOFFSETX"), "5.00");
    EXPECT_EQ(HeaderParam("TECHPATH_PENOFFSETY"), "-3.00");
    ExpectPoint(Outline(0).front(), 5, -3, "curve item");
    ExpectPoint(Outline(1).back(), 35, -3, "vertex list");
    // The start point stored in the item has to move along with its geometry, or the ordering
    // would work with a point off the contour.
    const auto* start = dynamic_cast<const kestrix::MachiningStart*>(items_[0].get());
    EXPECT_EQ(start->importPointX, 5.0);
    // Bounds that were never computed were not moved as if they were: the ordering found them.
    EXPECT_EQ(items_[0]->xMin, 5.0);
}

// The two empty items stand on either side of a good one, so a fault neither ends the layer nor
// repeats its message. The result is 0 although a block was made: callers cannot take 0 to mean
// that lists_ is empty.
TEST_F(PenTest, ItemsWithoutAnOutlineAreReportedOnceAndTheRestIsTraced) {
    items_.push_back(std::make_unique<kestrix::GeoVertexListEntity>());
    items_.push_back(Contour({{0, 0}, {10, 0}}));
    items_.push_back(std::make_unique<kestrix::GeoVertexListEntity>());
    EXPECT_EQ(Generate(), 0);
    EXPECT_EQ(Records(), (Sequence{"T", "T", "C8,1", "P75", "C8,0"}));
    EXPECT_EQ(Messages(),
              Sequence{"Cutting route layout, data processing error!\nContours that could not be prepared: 2"});
}

// Such outlines used to reach the block as NaN and infinity or, out of the ordering's reach, go
// missing while the layer reported success.
TEST_F(PenTest, OutlinesWithOddCoordinatesAreReportedAndTheRestIsTraced) {
    // One closed and one open contour make up the good part of the layer, so both kinds have to
    // survive beside an odd item.
    const auto layer = [this] {
        items_.push_back(Contour(cut_test::Square(0, 0, 20)));
        items_.push_back(Contour({{0, 30}, {20, 35}}));
    };
    const std::string message = "Cutting route layout, data processing error!\nContours that could not be prepared: 1";
    ExpectOddItemsRefused(layer, message, true);
    // The second round turns on overlap and a negative gap, which count along the outline's
    // length, so the odd coordinates also meet that arithmetic. Type 2 is needed for the overlap
    // to be read from the layer.
    technics_.cfgType = 2;
    SetLayer("PenCutOverlapLength", "2.5");
    SetLayer("PenCutCloseGapLength", "-1");
    ExpectOddItemsRefused(layer, message, false);
}

// Unlike a layer with some bad contours, these are refused as a whole: the result is 0 and no list
// is made. The item itself is valid, so the refusal can come only from the system or the speed.
TEST_F(PenTest, RefusedLayersSayWhyAndWriteNoBlock) {
    struct Case {
        const char* what;
        std::int16_t coordSystem;
        std::int32_t systemType;
        const char* speed;
        double xPulse;
        const char* message;
    };
    const char* wrongSystem = "Reference frame  dosen't match!";
    const Case cases[] = {
        {"no system with the id", 7, technics::kTwoAxisSystem, "75", 1.0 / 256, wrongSystem},
        {"one-axis system", 0, technics::kOneAxisSystem, "75", 1.0 / 256, wrongSystem},
        {"speed no number", 0, technics::kTwoAxisSystem, "nan", 1.0 / 256, "Parameter error!"},
        {"no pulse length", 0, technics::kTwoAxisSystem, "75", 0.0, "Parameter error!"},
    };
    items_.push_back(Contour({{0, 0}, {10, 0}}));
    for (const Case& c : cases) {
        // Each case starts with a single system of id 0, changed only where the case says so. The
        // first case asks for id 7, which is then not in the table.
        systems_.systems.clear();
        systems_.Add(0, c.systemType).xPulse = c.xPulse;
        technics_.coordSystemId = c.coordSystem;
        SetLayer("PenCutSpeed", c.speed);
        // Counting from before the call shows that each refusal asks exactly once, also after the
        // messages of earlier cases.
        const std::size_t asked = Asked().size();
        EXPECT_EQ(Generate(), 0) << c.what;
        EXPECT_TRUE(lists_.empty()) << c.what;
        ASSERT_EQ(Asked().size(), asked + 1) << c.what;
        EXPECT_EQ(Messages().back(), c.message) << c.what;
    }
}

}  // namespace
