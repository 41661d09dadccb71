// Hit points: the settings with their two layer readings, the shot spacing on hand-worked
// outlines, the square of side 12 against the file the independent writer made
// (tests/support/hitpen_fixtures.py, tests/data/hitpen), and the refusals with their messages.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/processes/LaserHitPointTechnics.h"
#include "platform/win/Profile.h"
#include "shell/settings/IniFile.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/app/technics/CutTestSupport.h"
#include "tests/app/technics/HitPenFixtures.h"
#include "tests/app/technics/PlanningRecords.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using kestrix::PointArray;
using planning_test::Word;
using technics::LaserHitPointTechnics;
using Sequence = std::vector<std::string>;

// The application object of the whole test program, the pen's tests included.
const bool kQtApplication = [] {
    // Static initialisation runs before main, so the environment is registered before the first
    // test starts. GoogleTest takes ownership of the pointer, which is why nothing here deletes
    // it.
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);
    return true;
}();

// The tests use this both as the program's settings section to read and as the text that the
// layer's TechnicsMode key must hold.
constexpr const char* kHitPointSection = "TECHNICS_LASERHITPOINT";

using hitpen_test::FixtureTool;
using hitpen_test::HitPenData;

// A test fills items_ and the settings, calls Generate and then looks at lists_. Records gives the
// block as short words for comparing whole sequences, and Shots gives the positions that those
// words leave out.
class HitPointTest : public cut_test::PlanningTest<LaserHitPointTechnics> {
protected:
    // The records after the three setting records.
    Sequence Records() const { return PlanningTest::Records(3); }
    // The points of the travel records: the shots.
    PointArray Shots() const {
        // The points of all polyline records of the first list are joined in record order, and
        // records of other kinds are passed over by the cast. With no list generated, at(0)
        // throws, so a test fails there instead of reading past the end.
        PointArray shots;
        for (const auto& record : lists_.at(0)->records)
            if (const auto* path = dynamic_cast<const technics::OutputPolylineRecord*>(record.get()))
                shots.insert(shots.end(), path->polyline->points().begin(), path->polyline->points().end());
        return shots;
    }
};

using planning_test::Param;

// A shot's four records.
Sequence ShotRecords(int shots, const char* dwell) {
    // Each shot is a travel, then the dwell between a C0 on and off pair. ShotRecords(2, "D0.25")
    // gives eight words: T, C0,1, D0.25, C0,0 and the same four again. The dwell is compared as
    // text, so its decimals count.
    Sequence words;
    for (int i = 0; i < shots; ++i) words.insert(words.end(), {"T", "C0,1", dwell, "C0,0"});
    return words;
}

// The body writes no key itself, so what it reads was put there by the fixture's set-up. Values
// are compared as text: a 3.000000 in place of 3.0 would fail although the number is the same.
TEST_F(HitPointTest, ANewProgramSettingsFileReceivesEveryKeyInTableOrder) {
    const std::vector<std::pair<const char*, const char*>> expected = {{"CreateTechnicsCodeName", "无名"},
                                                                       {"TechnicsCfgType", "0"},
                                                                       {"LaserHitPointCoordSysOID", "0"},
                                                                       {"LaserHitPointWorkPower", "50"},
                                                                       {"LaserHitPointWorkPower2", "50"},
                                                                       {"LaserHitPointFrequency", "25000"},
                                                                       {"LaserHitPointOptimizePathType", "1"},
                                                                       {"LaserHitPointInnerToOuter", "1"},
                                                                       {"LaserHitPointDownToUpper", "0"},
                                                                       {"LaserHitPointBlockHeight", "200"},
                                                                       {"LaserHitPointAutoSetPathDir", "1"},
                                                                       {"LaserHitPointDisperseLength", "0.05"},
                                                                       {"LaserHitPointType", "0"},
                                                                       {"LaserHitPointGapLength", "3.0"},
                                                                       {"LaserHitPointDelayTime", "1.5"},
                                                                       {"LaserHitPointBlowGasType", "0"}};
    const win::ProfileKeyValues section = win::GetPrivateProfileSection(kHitPointSection, SettingsFile());
    // The size is asserted, not just expected, because the loop below indexes section by the
    // length of the expected table.
    ASSERT_EQ(section.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(section[i].first, expected[i].first) << i;
        EXPECT_EQ(section[i].second, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(technics_.caption, "Hole");
    EXPECT_EQ(technics_.typeFlag, 4);
}

// Types 0 and 1 take the program's values and only five keys from the layer, with their own
// defaults; other types take every key from the layer, where gap and dwell default to 0.
TEST_F(HitPointTest, TheConfigurationTypeDecidesWhichLayerKeysCount) {
    // The expected numbers show where each value came from. Without layer keys, type 0 gives power
    // 80 and gap 2.5, the layer's defaults, and not the program's 50 and 3.0. With them, type 0
    // takes the layer's 60, 4 and 0.5 but keeps the program's frequency of 30000, while type 2
    // takes the layer's 20000.
    struct Case {
        std::int32_t cfgType;
        bool layerKeys;
        double power, gap, delay;
        std::int32_t frequency;
    };
    const Case cases[] = {
        {0, false, 80, 2.5, 1.5, 30000}, {1, false, 80, 2.5, 1.5, 30000}, {2, false, 80, 0, 0, 25000},
        {0, true, 60, 4, 0.5, 30000},    {2, true, 60, 4, 0.5, 20000},
    };
    // This differs from the default of 25000, so that a frequency taken from the program can be
    // told from one that fell back to the layer's default, as in the type 2 case without keys.
    SetProgram("LaserHitPointFrequency", "30000");
    for (const Case& c : cases) {
        // Each case starts without a layer file; otherwise keys set by an earlier case would still
        // count in one that expects defaults.
        fs::remove(Twin());
        if (c.layerKeys) {
            SetLayer("LaserHitPointWorkPower", "60");
            SetLayer("LaserHitPointGapLength", "4");
            SetLayer("LaserHitPointDelayTime", "0.5");
            SetLayer("LaserHitPointFrequency", "20000");
        }
        technics_.cfgType = c.cfgType;
        EXPECT_EQ(technics_.ReadLayerSettings(), 1);
        EXPECT_EQ(technics_.workPower, c.power) << c.cfgType << c.layerKeys;
        EXPECT_EQ(technics_.gapLength, c.gap) << c.cfgType << c.layerKeys;
        EXPECT_EQ(technics_.delayTime, c.delay) << c.cfgType << c.layerKeys;
        EXPECT_EQ(technics_.frequency, c.frequency) << c.cfgType << c.layerKeys;
    }
}

// The order here is that of the layer file and differs from the program's new file, where
// InnerToOuter stands before DownToUpper. The section is read back in file order and compared as a
// whole, so a moved, added or dropped key fails.
TEST_F(HitPointTest, TheWritersPutDownToUpperBeforeInnerToOuter) {
    technics_.gapLength = 2.25;
    technics_.hitType = 1;
    technics_.WriteLayerSettings();
    std::vector<std::string> keys;
    for (const auto& [key, value] : win::GetPrivateProfileSection(technics::LayerSectionOf(kLayer), Twin()))
        keys.push_back(key);
    const Sequence expected = {"TechnicsMode",
                               "LaserHitPointWorkPower",
                               "LaserHitPointWorkPower2",
                               "LaserHitPointFrequency",
                               "LaserHitPointOptimizePathType",
                               "LaserHitPointDownToUpper",
                               "LaserHitPointInnerToOuter",
                               "LaserHitPointBlockHeight",
                               "LaserHitPointAutoSetPathDir",
                               "LaserHitPointDisperseLength",
                               "LaserHitPointType",
                               "LaserHitPointGapLength",
                               "LaserHitPointDelayTime",
                               "LaserHitPointBlowGasType"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(Layer("TechnicsMode"), kHitPointSection);
    // The two writers format differently: 2.25 becomes 2.25000 with five decimals in the layer and
    // 2.250000 with six in the program's settings.
    EXPECT_EQ(Layer("LaserHitPointGapLength"), "2.25000");
    EXPECT_EQ(Layer("LaserHitPointType"), "1");
    technics_.WriteGlobalSettings();
    EXPECT_EQ(Program("LaserHitPointGapLength"), "2.250000");
}

TEST_F(HitPointTest, TheLayerDialogAndPanel) {
    std::vector<std::string> values;
    EXPECT_EQ(technics_.FormatValues(values), 1);
    EXPECT_EQ(values[1], "Hole");
    EXPECT_EQ(values[2], "--");
    // This agrees with the layer's default power of 80, shown with one decimal, and not with the
    // 50 of the program's settings.
    EXPECT_EQ(values[3], "80.0");
    // The order of the flags matters. With 0 the changed gap must not reach the layer file, so the
    // key is still missing; with 2 it is written. Run the other way round, the key from the first
    // pass would still be there when 0 expects none.
    for (const std::int16_t flag : {0, 2}) {
        LaserHitPointTechnics::SetOptionsDialog([&](LaserHitPointTechnics& technics) {
            technics.gapLength = 4.0;
            return flag;
        });
        EXPECT_EQ(technics_.EditModal(), flag);
        EXPECT_EQ(Layer("LaserHitPointGapLength"), flag ? "4.00000" : "<missing>");
    }
    // The dialog is still installed at this point, so the 0 for configuration type 2 does not come
    // from having no dialog to call.
    technics_.cfgType = 2;
    EXPECT_EQ(technics_.EditModal(), 0);
    // The dialog is set through a static function and so outlasts the fixture, while the lambda
    // refers to locals of this test. It has to be taken out before later tests run.
    LaserHitPointTechnics::SetOptionsDialog(nullptr);
}

TEST(SpaceHitPoints, ShotsAreSpacedEvenlyAlongTheOutline) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        PointArray points;
        double gap;
        int result;
        PointArray shots;
    };
    // The number of steps is the length over the gap, rounded down, and the step is then stretched
    // to fit. For 9 and 2.5, 3.6 becomes 3 steps of 3; rounding to the nearest would give 4 of
    // 2.25. A length of 2 with gap 3 gives no step, so only the start is shot. The square's 48
    // gives 16 steps but no 17th shot, since its end is its start. One point succeeds without
    // shots, while a gap that is not positive and finite is refused.
    const Case cases[] = {
        {"square of 12, gap 3",
         cut_test::Square(0, 0, 12),
         3.0,
         1,
         {{0, 0},
          {3, 0},
          {6, 0},
          {9, 0},
          {12, 0},
          {12, 3},
          {12, 6},
          {12, 9},
          {12, 12},
          {9, 12},
          {6, 12},
          {3, 12},
          {0, 12},
          {0, 9},
          {0, 6},
          {0, 3}}},
        {"line of 9: its end counts", {{0, 0}, {9, 0}}, 3.0, 1, {{0, 0}, {3, 0}, {6, 0}, {9, 0}}},
        {"line of 9, gap 2.5: step 3", {{0, 0}, {9, 0}}, 2.5, 1, {{0, 0}, {3, 0}, {6, 0}, {9, 0}}},
        {"line of 2: its start", {{0, 0}, {2, 0}}, 3.0, 1, {{0, 0}}},
        {"shots across segment ends",
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}},
         0.75,
         1,
         {{0, 0}, {0.75, 0}, {1, 0.5}, {1.25, 1}, {2, 1}}},
        {"one point", {{5, 5}}, 3.0, 1, {}},
        {"gap 0", {{0, 0}, {9, 0}}, 0.0, 0, {}},
        {"negative gap", {{0, 0}, {9, 0}}, -3.0, 0, {}},
        {"gap no number", {{0, 0}, {9, 0}}, nan, 0, {}},
        {"infinite gap", {{0, 0}, {9, 0}}, std::numeric_limits<double>::infinity(), 0, {}},
    };
    for (const Case& c : cases) {
        // The array starts with a stray point, so the sizes below also check that old contents are
        // dropped, on a refusal as well as on success.
        PointArray shots{{-1, -1}};
        EXPECT_EQ(LaserHitPointTechnics::SpaceHitPoints(c.points, c.gap, shots), c.result) << c.what;
        ASSERT_EQ(shots.size(), c.shots.size()) << c.what;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            // Positions are carried along the segments in floating point, hence a tolerance. In
            // the bent line the third shot lies 1.5 along: 1 uses up the first segment and 0.5 is
            // left on the second, giving (1, 0.5).
            EXPECT_NEAR(shots[i].x, c.shots[i].x, 1e-12) << c.what << " " << i;
            EXPECT_NEAR(shots[i].y, c.shots[i].y, 1e-12) << c.what << " " << i;
        }
    }
}

TEST_F(HitPointTest, TheExpectedFilesAreWhatTheIndependentWriterMakes) {
    // This needs Python 3 at the fixed path. When it fails, the stored files and the writer
    // disagree, and the file comparison in the next test has lost its independent reference.
    EXPECT_TRUE(testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(FixtureTool()) + " check " +
                                            testing_support::Quoted(HitPenData())));
}

TEST_F(HitPointTest, ASquareOfTwelveGivesTheListedBlock) {
    // The path setting goes into the program and the gap into the layer, because configuration
    // type 0 takes only five keys from the layer, the gap among them.
    SetProgram("LaserHitPointOptimizePathType", "0");
    // Without this key the layer's default gap of 2.5 would apply, and the outline of 48 would get
    // 19 shots in place of 16.
    SetLayer("LaserHitPointGapLength", "3");
    items_.push_back(cut_test::Contour(cut_test::Square(20, 10, 12), {20, 10}));
    ASSERT_EQ(Generate(), 1);
    planning_test::ExpectFixture(lists_, HitPenData(), FixtureTool(), "hit_square");
}

// No gap or dwell is set: the single shot does not depend on spacing, and D1.50 is the layer's
// default dwell.
TEST_F(HitPointTest, HitTypeOneShootsOnceAtTheCentre) {
    SetLayer("LaserHitPointType", "1");
    items_.push_back(cut_test::Contour(cut_test::Circle(30, 40, 5, 72, false)));
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(Records(), ShotRecords(1, "D1.50"));
    const PointArray shots = Shots();
    ASSERT_EQ(shots.size(), 1U);
    EXPECT_NEAR(shots[0].x, 30.0, 1e-9);
    EXPECT_NEAR(shots[0].y, 40.0, 1e-9);
}

TEST_F(HitPointTest, BlowTypeOneWrapsAllShotsInOneGasSwitching) {
    SetLayer("LaserHitPointGapLength", "3");
    SetLayer("LaserHitPointDelayTime", "0.25");
    // The line of 9 gives four shots at gap 3 and the line of 2 gives one, so five in all. With
    // blow type 1 a single C2 pair must enclose the shots of both items, not one pair for each
    // item.
    for (const char* blowType : {"0", "1"}) {
        SetProgram("LaserHitPointBlowGasType", blowType);
        // The second pass must start from the same two items, or the shot count would no longer be
        // five.
        items_.clear();
        items_.push_back(cut_test::Contour({{0, 0}, {9, 0}}));
        items_.push_back(cut_test::Contour({{0, 5}, {2, 5}}));
        ASSERT_EQ(Generate(), 1);
        Sequence expected = ShotRecords(5, "D0.25");
        if (blowType[0] == '1') {
            expected.insert(expected.begin(), "C2,1");
            expected.push_back("C2,0");
        }
        EXPECT_EQ(Records(), expected) << blowType;
    }
    EXPECT_TRUE(Asked().empty());
}

// An item without an outline no longer ends the layer silently: the others are punched, one
// message counts the bad ones, and the layer's result is a failure. An image gives no shots.
TEST_F(HitPointTest, ItemsWithoutAnOutlineAreReportedOnceAndTheRestIsPunched) {
    SetProgram("LaserHitPointOptimizePathType", "0");
    SetLayer("LaserHitPointGapLength", "3");
    items_.push_back(std::make_unique<kestrix::GeoVertexListEntity>());
    items_.push_back(cut_test::Contour({{0, 0}, {9, 0}}));
    items_.push_back(std::make_unique<kestrix::GeoVertexListEntity>());
    items_.push_back(std::make_unique<kestrix::GeoImageEntity>("picture.bmp"));
    // The result and the output are independent: Generate reports 0 and yet the list holds the
    // four shots of the line of 9.
    EXPECT_EQ(Generate(), 0);
    EXPECT_EQ(Records(), ShotRecords(4, "D1.50"));
    ASSERT_FALSE(Messages().empty());
    // The count is 2 for the two empty vertex lists; the image yields no shots either but is not
    // counted as bad.
    EXPECT_EQ(Messages().back(),
              "Holling route layout, data processing error!\nContours that could not be prepared: 2");
}

// Such outlines used to put NaN and infinity into the shots, at the centre too, or, out of the
// ordering's reach, go missing while the layer reported success.
TEST_F(HitPointTest, OutlinesWithOddCoordinatesAreReportedAndTheRestIsPunched) {
    // These two outlines are sound and must still be punched. The message counts 1, so each
    // refusal is about a single odd item beside them.
    const auto layer = [this] {
        items_.push_back(cut_test::Contour(cut_test::Square(0, 0, 20)));
        items_.push_back(cut_test::Contour({{0, 30}, {20, 35}}));
    };
    const std::string message = "Holling route layout, data processing error!\nContours that could not be prepared: 1";
    SetLayer("LaserHitPointGapLength", "3");
    ExpectOddItemsRefused(layer, message, true);
    // The same check is repeated for the centre shot, which finds its position without the spacing
    // and so has to turn odd coordinates away as well.
    SetLayer("LaserHitPointType", "1");
    ExpectOddItemsRefused(layer, message, true);
}

// Each case spoils one thing in an otherwise usable layer: the system's id or type, the gap, or
// the pulse length. It expects result 0, no list and exactly one message. NaN has its own cases
// because a plain test for "less than or equal to zero" is false for it.
TEST_F(HitPointTest, RefusedLayersSayWhyAndWriteNoBlock) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::int16_t coordSystem;
        std::int32_t systemType;
        std::int32_t cfgType;
        // Null leaves the key out of the layer, so that the default of the configuration type
        // applies.
        const char* gap;
        const char* hitType;
        double xPulse;
        const char* message;
    };
    // Message texts are compared character by character, double space and spelling included, so a
    // change to the wording has to be made in both places.
    const char* wrongSystem = "Reference frame  dosen't match!";
    const Case cases[] = {
        {"no system with the id", 7, technics::kTwoAxisSystem, 0, "3", "0", 1.0 / 256, wrongSystem},
        {"one-axis system", 0, technics::kOneAxisSystem, 0, "3", "0", 1.0 / 256, wrongSystem},
        {"gap 0 by the full layer default", 0, technics::kTwoAxisSystem, 2, nullptr, "0", 1.0 / 256,
         "Parameter error!"},
        {"negative gap", 0, technics::kTwoAxisSystem, 0, "-1", "0", 1.0 / 256, "Parameter error!"},
        {"gap no number", 0, technics::kTwoAxisSystem, 0, "nan", "0", 1.0 / 256, "Parameter error!"},
        {"no pulse length", 0, technics::kTwoAxisSystem, 0, "3", "0", 0.0, "Parameter error!"},
        {"pulse length no number", 0, technics::kTwoAxisSystem, 0, "3", "0", nan, "Parameter error!"},
    };
    items_.push_back(cut_test::Contour(cut_test::Square(10, 10, 10)));
    for (const Case& c : cases) {
        // The third case depends on this: it sets no gap and relies on the full layer's default of
        // 0, which the "3" left by the case before would hide.
        fs::remove(Twin());
        systems_.systems.clear();
        // The only system has id 0, which is why the first case, asking for 7, finds none.
        systems_.Add(0, c.systemType).xPulse = c.xPulse;
        technics_.coordSystemId = c.coordSystem;
        technics_.cfgType = c.cfgType;
        if (c.gap) SetLayer("LaserHitPointGapLength", c.gap);
        SetLayer("LaserHitPointType", c.hitType);
        // Messages pile up over the cases, so the count is taken before each run to prove that
        // this run added exactly one.
        const std::size_t asked = Asked().size();
        EXPECT_EQ(Generate(), 0) << c.what;
        EXPECT_TRUE(lists_.empty()) << c.what;
        // This must hold before the last message is read below, or an earlier case's text could be
        // taken for this one's.
        ASSERT_EQ(Asked().size(), asked + 1) << c.what;
        EXPECT_EQ(Messages().back(), c.message) << c.what;
    }
    // Hit type 1 spaces no shots: a gap of 0 does not matter then.
    technics_.coordSystemId = 0;
    // The last case left a system whose pulse length is not a number, which would refuse this
    // layer too, so a fresh one takes its place.
    systems_.systems.clear();
    systems_.Add(0, technics::kTwoAxisSystem);
    SetLayer("LaserHitPointType", "1");
    EXPECT_EQ(Generate(), 1);
}

// The record's whole-number value cuts the decimals off, so 67.89 gives 67 and not 68, while the
// parameters keep the power with three decimals.
TEST_F(HitPointTest, ThePowerRecordCarriesTheWorkPower) {
    SetLayer("LaserHitPointWorkPower", "67.89");
    SetLayer("LaserHitPointWorkPower2", "12.5");
    SetLayer("LaserHitPointGapLength", "3");
    orvane::WriteProfileString("TECHNICS_ORVANE", "OrvaneGWAcc", "100");
    items_.push_back(cut_test::Contour({{0, 0}, {9, 0}}));
    ASSERT_EQ(Generate(), 1);
    const auto& records = lists_[0]->records;
    // The power record is the third of the three setting records that Records skips, so this test
    // reads the list directly. A change in their order breaks both this index and that count.
    const auto* power = dynamic_cast<const technics::OutputCommandRecord*>(records.at(2).get());
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->value, 67);
    EXPECT_EQ(Param(*power, "LASERPOWER_WORKPOWER"), "67.890");
    EXPECT_EQ(Param(*power, "LASERPOWER_WORKPOWER2"), "12.500");
    // A shot stands still, where a card that follows the path speed fires at the corner power.
    EXPECT_EQ(Param(*power, "LASERPOWER_CONNERPOWER"), "67.890");
    EXPECT_EQ(Param(*power, "LASERPOWER_CONNERPOWER2"), "12.500");
    // The 100 written to the profile above comes out as 25600, which is 100 times 256, the factor
    // that a pulse length of 1/256 gives.
    EXPECT_EQ(Param(*records.at(0), "CHANGSPEED_CFG_GWACC"), "25600");
}

}  // namespace
