// The cut settings: what a new program settings file receives, where each key is read from per
// configuration type, what the program and layer writes leave, the effective values, the layer
// dialog and the layer panel's row.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "platform/win/Profile.h"
#include "shell/settings/IniFile.h"
#include "tests/app/technics/CutTestSupport.h"

namespace {

using cut_test::CutTest;
using technics::OrvaneTechnics;

// Section of the program settings that the tests seed and read back. Layer values live under a
// different name, which LayerSectionOf builds from the layer.
constexpr const char* kSection = "TECHNICS_ORVANE";

class OrvaneSettingsTest : public CutTest {
protected:
    // Keeps the order of the section and any key that occurs twice, so the position and count
    // checks on the result describe the file as it was written.
    static std::vector<std::string> KeysOf(const win::ProfileKeyValues& values) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : values) keys.push_back(key);
        return keys;
    }
};

TEST_F(OrvaneSettingsTest, ANewProgramSettingsFileReceivesEveryKeyInTableOrder) {
    const std::vector<std::pair<const char*, const char*>> expected = {{"CreateTechnicsCodeName", "无名"},
                                                                       {"TechnicsCfgType", "0"},
                                                                       {"OrvaneCoordSysOID", "0"},
                                                                       {"OrvaneConnerPower", "30"},
                                                                       {"OrvaneWorkPower", "50"},
                                                                       {"OrvaneConnerPower2", "30"},
                                                                       {"OrvaneWorkPower2", "50"},
                                                                       {"OrvaneFrequency", "25000"},
                                                                       {"OrvaneOptimizePathType", "1"},
                                                                       {"OrvaneInnerToOuter", "1"},
                                                                       {"OrvaneInnerToOuter2", "0"},
                                                                       {"OrvaneDownToUpper", "0"},
                                                                       {"OrvaneBlockHeight", "150"},
                                                                       {"OrvaneAutoSetPathDir", "1"},
                                                                       {"OrvaneStartPosType", "0"},
                                                                       {"OrvaneAdjustForClose", "0"},
                                                                       {"OrvaneCicleMinSegNumber", "36"},
                                                                       {"OrvaneDisperseLength", "0.05"},
                                                                       {"OrvaneCloseGapLength", "0"},
                                                                       {"OrvaneOverlapLength", "0.0"},
                                                                       {"OrvaneQXEnterLength", "1.0"},
                                                                       {"OrvaneDelayMoveTime", "0"},
                                                                       {"OrvaneOpenGZDelayTime", "0"},
                                                                       {"OrvaneOpenLaserDelayTime", "0"},
                                                                       {"OrvaneCloseLaserDelayTime", "0"},
                                                                       {"OrvaneDelayTimeAfterCloseLaser", "0"},
                                                                       {"OrvaneOneAxisBackLashLength", "0"},
                                                                       {"OrvaneTwoAxisBackLashLength", "0"},
                                                                       {"OrvaneBackLashAddSpaceLength", "8.0"},
                                                                       {"OrvaneBlowGasType", "0"},
                                                                       {"OrvaneAheadBlowGasTimes", "0"},
                                                                       {"OrvaneNoCloseGasTimes", "0"},
                                                                       {"OrvaneSpeed", "75"},
                                                                       {"OrvaneGWAcc", "200"},
                                                                       {"OrvaneMaxSpeed", "400"},
                                                                       {"OrvaneGWTime", "0.01"},
                                                                       {"OrvaneTrackSize", "100"},
                                                                       {"OrvaneLineLength", "0"},
                                                                       {"SpaceCutLineLength", "0"},
                                                                       {"bSpaceLineFirst", "0"},
                                                                       {"OrvaneAdjustMove", "0"},
                                                                       {"OrvaneAdjustMoveDelay", "0"},
                                                                       {"OrvaneUpLen", "0"},
                                                                       {"AdjustMoveType", "0"},
                                                                       {"WaitInputIODelayTime", "5"},
                                                                       {"AdjustStartPointToConner", "0"},
                                                                       {"OrvaneCircleSpeedNum", "0"}};
    const win::ProfileKeyValues section = win::GetPrivateProfileSection(kSection, SettingsFile());
    // Stops the test on a different count, because the loop below indexes both lists with the same
    // i and would otherwise run past the shorter one.
    ASSERT_EQ(section.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(section[i].first, expected[i].first) << i;
        EXPECT_EQ(section[i].second, expected[i].second) << expected[i].first;
    }
    // The object must hold the same defaults as the file: the text 75 arrives as the number 75.0,
    // and WaitInputIODelayTime arrives in inputWaitTimeout.
    EXPECT_EQ(technics_.caption, "Cut");
    EXPECT_EQ(technics_.speed, 75.0);
    EXPECT_EQ(technics_.inputWaitTimeout, 5);
}

// "both" keys come from the layer for every configuration type, "full" keys only for types
// other than 0 and 1.
TEST_F(OrvaneSettingsTest, TheConfigurationTypeDecidesWhichLayerKeysCount) {
    // Speed is a key of the first kind: 120 comes from the layer for all three types. Lift and
    // moveCut are of the second kind: the layer holds 5 and 1 each time, yet types 0 and 1 must
    // still give 0, the program's default, and only type 2 gives 5 and 1.
    struct Case {
        std::int32_t cfgType;
        double lift, maxSpeed, speed;
        std::int32_t moveCut;
    };
    for (const Case c : {Case{0, 0.0, 400.0, 120.0, 0}, Case{1, 0.0, 400.0, 120.0, 0}, Case{2, 5.0, 400.0, 120.0, 1}}) {
        // A program value of 300, unlike the default of 400, tells the two sources of maxSpeed
        // apart: 300 means that it was read from the program, 400 that the layer was asked and had
        // no such key.
        orvane::WriteProfileString(kSection, "OrvaneMaxSpeed", "300");
        SetLayer("OrvaneUpLen", "5");
        SetLayer("OrvaneAdjustMove", "1");
        SetLayer("OrvaneSpeed", "120");
        // The type has to be set before the read, since ReadLayerSettings uses it to choose the
        // source of each key.
        technics_.cfgType = c.cfgType;
        technics_.ReadLayerSettings();
        EXPECT_EQ(technics_.liftLength, c.lift) << c.cfgType;
        EXPECT_EQ(technics_.moveCut, c.moveCut) << c.cfgType;
        EXPECT_EQ(technics_.speed, c.speed) << c.cfgType;
        // Never written to a layer, so type 2 meets the layer default.
        EXPECT_EQ(technics_.maxSpeed, c.cfgType == 2 ? 400.0 : 300.0) << c.cfgType;
    }
}

// The program is first given 1234 and 7, values that the object does not hold. After the write,
// type 0 must have left both alone, while type 2 must have replaced them with 999 and 0. Work
// power and the circle speed rows are written for both types.
TEST_F(OrvaneSettingsTest, OnlyTypeTwoWritesTheOrderKeysToTheProgram) {
    for (const std::int32_t type : {0, 2}) {
        orvane::WriteProfileString(kSection, "OrvaneFrequency", "1234");
        orvane::WriteProfileString(kSection, "OrvaneOptimizePathType", "7");
        technics_.cfgType = type;
        technics_.frequency = 999;
        technics_.orderType = 0;
        technics_.workPower = 42.5;
        // One row of three numbers. The last one, 20, is written as OrvaneCircleSpeed0_Speed, and
        // the row count goes to OrvaneCircleSpeedNum. Rows are numbered from 0.
        technics_.circleSpeeds = {{0.0, 10.0, 20.0}};
        technics_.WriteGlobalSettings();
        EXPECT_EQ(Program("OrvaneFrequency"), type == 2 ? "999" : "1234");
        EXPECT_EQ(Program("OrvaneOptimizePathType"), type == 2 ? "0" : "7");
        // Program numbers are written with six decimals, whereas the layer test below expects
        // five. The text is compared, so a change of format fails even when the number stays the
        // same.
        EXPECT_EQ(Program("OrvaneWorkPower"), "42.500000");
        EXPECT_EQ(Program("OrvaneCircleSpeedNum"), "1");
        EXPECT_EQ(Program("OrvaneCircleSpeed0_Speed"), "20.000000");
    }
}

// Writes one layer and reads its raw section back, so that the checks concern the keys in the file
// and not what a later read would make of them.
TEST_F(OrvaneSettingsTest, ALayerSectionHoldsItsKeysInOrder) {
    technics_.circleSpeeds = {{0.0, 10.0, 20.0}};
    technics_.WriteLayerSettings();
    const std::vector<std::string> keys =
        KeysOf(win::GetPrivateProfileSection(technics::LayerSectionOf(kLayer), Twin()));
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "TechnicsMode");
    // Gives the position of a key, or keys.size() when it is absent. The checks for neighbouring
    // keys therefore need all three keys to be there, and the loop over the absent keys compares
    // with the size.
    const auto at = [&](const char* key) { return std::find(keys.begin(), keys.end(), key) - keys.begin(); };
    EXPECT_EQ(at("OrvaneAdjustForClose"), at("OrvaneOverlapLength") + 1);
    EXPECT_EQ(at("OrvaneQXEnterLength"), at("OrvaneAdjustForClose") + 1);
    for (const char* never : {"OrvaneMaxSpeed", "OrvaneStartPosType", "AdjustMoveType", "WaitInputIODelayTime"})
        EXPECT_EQ(at(never), static_cast<std::ptrdiff_t>(keys.size())) << never;
    // 38 keys, the mode, the row count and one row.
    EXPECT_EQ(keys.size(), 38U + 1U + 1U + 3U);
    EXPECT_EQ(Layer("OrvaneSpeed"), "75.00000");
    // The middle number of the row is its MaxR, written with five decimals like the other layer
    // numbers.
    EXPECT_EQ(Layer("OrvaneCircleSpeed0_MaxR"), "10.00000");
}

// The offset is added to both powers and each is held between 0 and 100; the work power is never
// left below the corner power. The speed is multiplied by the factor and then capped at maxSpeed.
TEST_F(OrvaneSettingsTest, EffectiveValuesFoldTheCorrectionsIn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double offset, factor, work, corner, speed, maxSpeed;
        double effectiveWork, effectiveCorner, effectiveSpeed;
    };
    // Each row gives six inputs and then the three expected results. In the second row the offset
    // makes the powers 20 + 10 = 30 and 30 + 10 = 40, so work is raised to 40. In the fourth row
    // 300 * 2 = 600 is cut to 400. All the finite numbers have exact binary forms, so the results
    // can be compared without a tolerance.
    const Case cases[] = {
        {10, 1, 95, 30, 75, 400, 100, 40, 75},  // clamped at 100
        {10, 1, 20, 30, 75, 400, 40, 40, 75},   // work raised to the corner power
        {-50, 1, 20, 30, 75, 400, 0, 0, 75},    // clamped at 0
        {0, 2, 50, 30, 300, 400, 50, 30, 400},  // speed capped at the maximum
        {0, 0.5, 50, 30, 300, 400, 50, 30, 150},
        {0, 0, 50, 30, 300, 400, 50, 30, 300},  // a factor that is no number counts as 1
        {0, -2, 50, 30, 300, 400, 50, 30, 300},
        {0, nan, 50, 30, 300, 400, 50, 30, 300},
    };
    for (const Case& c : cases) {
        hooks_.offset = c.offset;
        hooks_.factor = c.factor;
        technics_.workPower = c.work;
        technics_.cornerPower = c.corner;
        technics_.speed = c.speed;
        technics_.maxSpeed = c.maxSpeed;
        double work = 0, corner = 0, speed = 0;
        EXPECT_EQ(technics_.EffectiveValues(work, corner, speed), 1);
        EXPECT_EQ(work, c.effectiveWork) << c.offset << " " << c.factor;
        EXPECT_EQ(corner, c.effectiveCorner) << c.offset << " " << c.factor;
        EXPECT_EQ(speed, c.effectiveSpeed) << c.offset << " " << c.factor;
    }
}

// The dialog sees corrected values, and the corrections are taken out again afterwards: speed 75
// is shown as 75 * 2 = 150 and returns to 75. With work power the clamp loses information, as 95 +
// 10 is shown as 100 and comes back as 90.
TEST_F(OrvaneSettingsTest, TheLayerDialogEditsTheOperatorsOwnValues) {
    SetLayer("OrvaneWorkPower", "95");
    hooks_.offset = 10.0;
    hooks_.factor = 2.0;
    double shownWork = 0.0, shownSpeed = 0.0;
    // The order matters: flag 0 must leave the layer's text 95 untouched, and flag 2 then stores
    // 90.00000. The other way round, the first pass would already have replaced the 95.
    for (const std::int16_t flag : {0, 2}) {
        // Stands in for the real dialog: it notes what it is shown, changes nothing and returns
        // the flag, which EditModal passes on as its own result.
        OrvaneTechnics::SetOptionsDialog([&](OrvaneTechnics& technics) {
            shownWork = technics.workPower;
            shownSpeed = technics.speed;
            return flag;
        });
        SetLayer("OrvaneSpeed", "75");
        EXPECT_EQ(technics_.EditModal(), flag);
        EXPECT_EQ(shownWork, 100.0);
        EXPECT_EQ(shownSpeed, 150.0);
        // Clamped to 100 for the dialog, then the offset taken off again.
        EXPECT_EQ(technics_.workPower, 90.0);
        EXPECT_EQ(technics_.speed, 75.0);
        EXPECT_EQ(Layer("OrvaneWorkPower"), flag ? "90.00000" : "95");
    }
    // For type 2 EditModal returns 0 without calling the dialog. The -1 would be overwritten if
    // the handler ran, so finding it again proves that it did not.
    technics_.cfgType = 2;
    shownWork = -1.0;
    EXPECT_EQ(technics_.EditModal(), 0);
    EXPECT_EQ(shownWork, -1.0);
    // The handler is set on the class, not on this object, and it refers to local variables of
    // this test. It must be removed before they go out of scope, or a later test could call it.
    OrvaneTechnics::SetOptionsDialog(nullptr);
}

// The caption goes to index 1, the speed to index 2 with two decimals and the work power to index
// 3 with one decimal.
TEST_F(OrvaneSettingsTest, TheLayerPanelShowsSpeedAndWorkPower) {
    SetLayer("OrvaneWorkPower", "50");
    std::vector<std::string> values(10);
    EXPECT_EQ(technics_.FormatValues(values), 1);
    EXPECT_EQ(values[1], "Cut");
    EXPECT_EQ(values[2], "75.00");
    EXPECT_EQ(values[3], "50.0");
}

}  // namespace
