// The cut layer's block: the two hand-worked cases against the files the independent writer made
// (tests/support/cut_fixtures.py, tests/data/cut), the switching of gas, door, move-cut and
// lifting axis as record sequences, the configuration values, the refusals with their messages.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/planning/PlanningSupport.h"
#include "platform/ge/Polyline2d.h"
#include "platform/win/Profile.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/app/technics/CutTestSupport.h"
#include "tests/app/technics/PlanningRecords.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using cut_test::Contour;
using cut_test::CutTest;
using cut_test::Square;
using technics::OutputRecordList;
using Sequence = std::vector<std::string>;

const bool kQtApplication = [] {
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);
    return true;
}();

fs::path CutData() { return testing_support::SourceTestData() / "cut"; }
fs::path FixtureTool() { return testing_support::SourceTestData().parent_path() / "support" / "cut_fixtures.py"; }

using planning_test::Word;

class CutPathsTest : public CutTest {
protected:
    // The records after the four configuration records.
    Sequence Records() const { return CutTest::Records(4); }
    const technics::ParamList& ParamsOf(std::size_t record) const { return lists_.at(0)->records.at(record)->params; }
    std::string Param(std::size_t record, const char* key) const {
        for (const auto& triple : ParamsOf(record).Triples())
            if (triple.key == key) return triple.value;
        return "<missing>";
    }
    // Two squares 30 apart from (0, 0); no tangent approach, so each travel is one record.
    void TwoSquares() {
        SetProgram("OrvaneQXEnterLength", "0");
        items_.push_back(Contour(Square(10, 10, 10), {10, 10}));
        items_.push_back(Contour(Square(40, 10, 10), {40, 10}));
    }
    void ExpectFixture(const std::string& name) {
        planning_test::ExpectFixture(lists_, CutData(), FixtureTool(), name);
    }
};

TEST_F(CutPathsTest, TheExpectedFilesAreWhatTheIndependentWriterMakes) {
    EXPECT_TRUE(testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(FixtureTool()) + " check " +
                                            testing_support::Quoted(CutData())));
}

// In input order: the nearest-start ordering would move the start (code 2), and a closed
// contour with a moved start is cut the other way round.
TEST_F(CutPathsTest, OneClosedContourGivesTheListedBlock) {
    SetLayer("OrvaneOptimizePathType", "0");
    items_.push_back(Contour(Square(20, 10, 20), {20, 10}));
    ASSERT_EQ(Generate(), 1);
    ExpectFixture("one_contour");
}

TEST_F(CutPathsTest, ADashLineGivesTheListedBlock) {
    SetLayer("OrvaneLineLength", "5");
    SetLayer("SpaceCutLineLength", "2");
    items_.push_back(Contour({{20, 10}, {32, 10}}, {20, 10}));
    ASSERT_EQ(Generate(), 1);
    ExpectFixture("dash_line");
}

TEST_F(CutPathsTest, GasIsSwitchedAsTheBlowTypeAsks) {
    struct Case {
        const char* blowType;
        const char* holdTime;
        const char* leadTime;
        Sequence records;
    };
    const Case cases[] = {
        // Gas for the whole layer.
        {"2", "0", "0", {"C2,1", "T", "C0,1", "P75", "C0,0", "T", "C0,1", "P75", "C0,0", "C2,0", "C2,0"}},
        // Gas per contour; the 30 between the squares is shorter than 300 × 1 s: it stays on.
        {"1", "1", "0", {"T", "C2,1", "C0,1", "P75", "C0,0", "C2,0", "T", "C0,1", "P75", "C0,0", "C2,0", "C2,0"}},
        // A long connection: off, travel, on, lead time.
        {"1",
         "0.01",
         "0.5",
         {"T", "C2,1", "D0.50", "C0,1", "P75", "C0,0", "C2,0", "C2,0", "T", "C2,1", "D0.50", "C0,1", "P75", "C0,0",
          "C2,0", "C2,0"}},
    };
    for (const Case& c : cases) {
        SetLayer("OrvaneBlowGasType", c.blowType);
        SetProgram("OrvaneNoCloseGasTimes", c.holdTime);
        SetProgram("OrvaneAheadBlowGasTimes", c.leadTime);
        items_.clear();
        TwoSquares();
        ASSERT_EQ(Generate(), 1);
        EXPECT_EQ(Records(), c.records) << c.blowType << " " << c.holdTime;
    }
}

// Around a dash line the laser is switched per dash, and door, gas and move-cut as around any
// other cut: the gas does not stay on after it.
TEST_F(CutPathsTest, DoorGasAndMoveCutAreSwitchedAroundDashLines) {
    SetLayer("OrvaneBlowGasType", "1");
    SetLayer("OrvaneOpenGZDelayTime", "0.3");
    SetLayer("OrvaneLineLength", "5");
    SetLayer("SpaceCutLineLength", "20");
    SetProgram("OrvaneQXEnterLength", "0");
    items_.push_back(Contour({{10, 0}, {15, 0}}));
    items_.push_back(Contour({{30, 0}, {35, 0}}));
    ASSERT_EQ(Generate(), 1);
    const Sequence dashes = {"C7,1", "D0.20", "D0.30", "C7,0", "C0,1", "P75", "C0,0", "C2,0"};
    Sequence expected = {"T", "C2,1"};
    expected.insert(expected.end(), dashes.begin(), dashes.end());
    expected.insert(expected.end(), {"C2,0", "T", "C2,1"});
    expected.insert(expected.end(), dashes.begin(), dashes.end());
    expected.push_back("C2,0");
    EXPECT_EQ(Records(), expected);
}

TEST_F(CutPathsTest, MoveCutSwitchesTheLiftingAxisAndItsOutput) {
    systems_.Add(3, technics::kOneAxisSystem).fields.spaceSpeed = 50.0;
    SetProgram("OrvaneQXEnterLength", "0");
    SetProgram("OrvaneAdjustMove", "1");
    SetProgram("OrvaneUpLen", "2");
    SetProgram("OrvaneAdjustMoveDelay", "0.25");
    items_.push_back(Contour(Square(10, 10, 10), {10, 10}));
    struct Case {
        const char* type;
        const char* blowType;
        Sequence records;
    };
    const Case cases[] = {
        {"0", "0", {"L-2.0@50", "T", "L2.0@50", "C0,1", "C4,1", "D0.25", "P75", "C0,0", "C4,0", "D0.25", "C2,0"}},
        {"1", "0", {"T", "C4,1", "D0.25", "W15,1,5", "C0,1", "P75", "C0,0", "C4,0", "D0.25", "L2.0@50", "C2,0"}},
        // Gas for the whole layer: move-cut is switched once around the layer.
        {"1",
         "2",
         {"C2,1", "D0.10", "C4,1", "D0.25", "W15,1,5", "T", "C0,1", "P75", "C0,0", "C2,0", "C2,0", "C4,0", "D0.25",
          "L2.0@50"}},
    };
    for (const Case& c : cases) {
        SetProgram("AdjustMoveType", c.type);
        SetLayer("OrvaneBlowGasType", c.blowType);
        ASSERT_EQ(Generate(), 1);
        EXPECT_EQ(Records(), c.records) << c.type << " " << c.blowType;
    }
    const auto& lift = lists_[0]->records.back()->params.Triples();
    ASSERT_EQ(lift.size(), 1U);
    EXPECT_EQ(lift[0].section + "/" + lift[0].key + "=" + lift[0].value, "ORVANE/UPLEN=1");
}

TEST_F(CutPathsTest, TheConfigurationRecordsCarryControllerUnits) {
    systems_.systems[0]->xPulse = 0.00484375;
    SetProgram("OrvaneOneAxisBackLashLength", "0.1");
    SetProgram("OrvaneTwoAxisBackLashLength", "0.1");
    SetLayer("OrvaneFrequency", "20000");
    hooks_.offset = 10.0;
    items_.push_back(Contour(Square(10, 10, 10)));
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(Param(0, "LASERPOWER_PWMFRQ"), "20000");
    EXPECT_EQ(Param(1, "BACKLASH_ONEAXIS"), "20");  // 20.6 truncated
    EXPECT_EQ(Param(1, "BACKLASH_TWOAXIS"), "25");
    EXPECT_EQ(Param(2, "CHANGSPEED_CFG_MAXSPACESPEED"), "61935");  // 300 / 0.00484375
    EXPECT_EQ(Param(3, "LASERPOWER_WORKPOWER"), "90.000");
    EXPECT_EQ(Param(3, "LASERPOWER_CONNERPOWER"), "20.000");
    // The effective values went into the layer before any record was made.
    EXPECT_EQ(win::GetPrivateProfileString(technics::LayerSectionOf(kLayer), "OrvaneWorkPower", "", Twin()),
              "90.00000");
}

TEST_F(CutPathsTest, TheOrderingStartsAtTheFartherCornerOfTheArray) {
    struct Case {
        std::int16_t type;
        technics::WorkPlacement placement;
        ge::Point2d start;
    };
    const Case cases[] = {
        {0, {0, 0, 10, 300, 20, 200}, {300, 200}},
        {0, {400, 0, 10, 300, 20, 200}, {10, 200}},
        {0, {155, 110, 10, 300, 20, 200}, {10, 20}},  // ties go to the minimum
        {1, {5, 6, 10, 300, 20, 200}, {5, 6}},
    };
    for (const Case& c : cases) {
        const ge::Point2d start = technics::OrderingStart(c.type, c.placement);
        EXPECT_EQ(start.x, c.start.x) << c.type;
        EXPECT_EQ(start.y, c.start.y) << c.type;
    }
}

TEST_F(CutPathsTest, RefusedLayersSayWhyAndWriteNoBlock) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::int16_t coordSystem;
        std::int32_t systemType;
        const char* moveCut;
        const char* speed;
        double xPulse;
        const char* message;
    };
    const Case cases[] = {
        {"no system with the id", 7, technics::kTwoAxisSystem, "0", "75", 1.0 / 256, "Reference frame  dosen't match!"},
        {"not two-axis", 0, technics::kOneAxisSystem, "0", "75", 1.0 / 256, "Reference frame  dosen't match!"},
        {"move-cut without its axis", 0, technics::kTwoAxisSystem, "1", "75", 1.0 / 256,
         "The MoveCut need 3 axis,please set run parameter again!"},
        {"speed no number", 0, technics::kTwoAxisSystem, "0", "nan", 1.0 / 256, "Parameter error!"},
        {"speed infinite", 0, technics::kTwoAxisSystem, "0", "1e999", 1.0 / 256, "Parameter error!"},
        {"no pulse length", 0, technics::kTwoAxisSystem, "0", "75", 0.0, "Parameter error!"},
        {"pulse length no number", 0, technics::kTwoAxisSystem, "0", "75", nan, "Parameter error!"},
    };
    items_.push_back(Contour(Square(10, 10, 10)));
    for (const Case& c : cases) {
        systems_.systems.clear();
        systems_.Add(0, c.systemType).xPulse = c.xPulse;
        technics_.coordSystemId = c.coordSystem;
        SetProgram("OrvaneAdjustMove", c.moveCut);
        SetLayer("OrvaneSpeed", c.speed);
        SetProgram("OrvaneMaxSpeed", "1e999");
        const std::size_t asked = Asked().size();
        EXPECT_EQ(Generate(), 0) << c.what;
        EXPECT_TRUE(lists_.empty()) << c.what;
        ASSERT_EQ(Asked().size(), asked + 1) << c.what;
        EXPECT_EQ(Messages().back(), c.message) << c.what;
    }
}

// A dash or space shorter than the machine cuts, read from the settings, would break the contour
// into billions of pieces: the layer is refused in words before anything is made. A length of 0
// is no dash line.
TEST_F(CutPathsTest, DashesTheMachineCannotCutRefuseTheLayer) {
    struct Case {
        const char* length;
        const char* space;
        bool refused;
    };
    // The first refusal is one that was planned before, so that a planner without the bound
    // stops the test there rather than in the billions.
    const Case cases[] = {{"5", "0.009", true}, {"1e-9", "1e-9", true}, {"0.01", "0.01", false}, {"1e-9", "0", false}};
    items_.push_back(Contour({{20, 10}, {32, 10}}, {20, 10}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " " + c.space);
        SetLayer("OrvaneLineLength", c.length);
        SetLayer("SpaceCutLineLength", c.space);
        const std::size_t asked = Asked().size();
        if (!c.refused) {
            EXPECT_EQ(Generate(), 1);
            EXPECT_EQ(Asked().size(), asked);
            continue;
        }
        ASSERT_EQ(Generate(), 0);
        EXPECT_TRUE(lists_.empty());
        ASSERT_EQ(Asked().size(), asked + 1);
        EXPECT_EQ(Messages().back(),
                  "A dash or a space of the dash line is shorter than 0.01 mm: the machine cannot cut it!");
    }
}

TEST_F(CutPathsTest, ACircleRowThatIsNoNumberRefusesTheLayer) {
    SetProgram("OrvaneCircleSpeedNum", "1");
    SetProgram("OrvaneCircleSpeed0_MaxR", "10");
    SetProgram("OrvaneCircleSpeed0_Speed", "nan");
    items_.push_back(Contour(cut_test::Circle(0, 0, 5, 72, false)));
    EXPECT_EQ(Generate(), 0);
    EXPECT_TRUE(lists_.empty());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Parameter error!"});
}

// A contour that cannot be prepared no longer ends the layer silently: the others are cut, one
// message counts the bad ones, and the layer's result is a failure.
TEST_F(CutPathsTest, BadContoursAreReportedOnceAndTheRestIsCut) {
    SetLayer("OrvaneOptimizePathType", "0");
    TwoSquares();
    items_.insert(items_.begin() + 1, std::make_unique<kestrix::GeoVertexListEntity>());
    items_.push_back(std::make_unique<kestrix::GeoVertexListEntity>());
    EXPECT_EQ(Generate(), 0);
    ASSERT_EQ(lists_.size(), 1U);
    // The gas goes off after the last contour cut, though a bad one was ordered after it.
    EXPECT_EQ(Records(), (Sequence{"T", "C0,1", "P75", "C0,0", "T", "C0,1", "P75", "C0,0", "C2,0"}));
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Cutting route layout, data processing error!\nContours that could not be prepared: 2"});
}

// Such contours used to reach the block as NaN and infinity, cut into dashes without end, or,
// out of the ordering's reach, go missing while the layer reported success.
TEST_F(CutPathsTest, ContoursWithOddCoordinatesAreReportedAndTheRestIsCut) {
    const auto layer = [this] {
        items_.push_back(Contour(Square(0, 0, 20)));
        items_.push_back(Contour(Square(4, 4, 4)));
        items_.push_back(Contour({{0, 30}, {20, 35}}));
    };
    const std::string message = "Cutting route layout, data processing error!\nContours that could not be prepared: 1";
    ExpectOddItemsRefused(layer, message, true);
    // Dashes, an approach and an overlap: the steps that walk along a contour.
    SetLayer("TechnicsCfgType", "2");
    technics_.cfgType = 2;
    SetLayer("OrvaneLineLength", "2");
    SetLayer("SpaceCutLineLength", "1");
    SetLayer("OrvaneQXEnterLength", "1");
    SetLayer("OrvaneCloseGapLength", "3");
    ExpectOddItemsRefused(layer, message, false);
}

TEST_F(CutPathsTest, StrayPointsOnThePreviousEndAreRemoved) {
    // The same records as objects and in the block's compact store, which the layer's writer uses.
    for (const bool compact : {false, true}) {
        OutputRecordList list;
        technics::RecordWriter writer(list);
        if (compact) writer.KeepCompact();
        writer.Path(1.0, {{0, 0}}, false);  // the first path stays
        writer.Path(1.0, {{0, 0}, {5, 0}}, false);
        writer.Path(1.0, {{5, 0.0005}}, false);  // on the end before it: removed
        writer.Command(0, 1);
        writer.Path(1.0, {{5, 0.0005}}, false);  // on the end of the one removed: removed too
        writer.Path(1.0, {{6, 0}}, false);       // elsewhere: stays
        EXPECT_EQ(technics::OrvaneTechnics::RemoveStrayPoints(list), 1);
        ASSERT_EQ(list.records.size(), 4U) << compact;
        EXPECT_EQ(Word(*list.records[2]), "C0,1") << compact;
        EXPECT_EQ(Word(*list.records[3]), "P1") << compact;
    }
}

}  // namespace
