// The two-axis coordinate system on a machine with a recording card: its settings sections, the
// pulses of moves and jogs, clamping once homed, the datum run and its stop, the second carriage,
// and the scaled stored position. Axis id 0 (X) is the card's axis 2, id 1 (Y) its axis 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "platform/win/Clock.h"
#include "platform/win/Profile.h"
#include "tests/app/machine/TwoAxisTestSupport.h"

namespace machine {
namespace {

using machine_test::TwoAxisTest;

bool Contains(const std::vector<std::string>& log, const std::string& prefix) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& entry) { return entry.starts_with(prefix); });
}

std::vector<std::string> KeysOf(const win::ProfileKeyValues& section) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : section) keys.push_back(key);
    return keys;
}

TEST_F(TwoAxisTest, SettingsAreReadWrittenAndSavedInTableOrder) {
    Set("MachineControl", "MachineMotionCardNumber", "0");
    win::WritePrivateProfileString("TWOAXIS_0", "NeedRevise", std::nullopt, SettingsFile());
    Machine machine;
    machine.Create();
    auto& table = dynamic_cast<TwoAxisCoordSystem&>(*machine.CoordSystems().At(0));
    const std::vector<std::string> keys{"CoordSystem_Name",
                                        "SysOutputIOOID_1",
                                        "SysOutputIOOID_2",
                                        "OneAxisSysOID",
                                        "TwoAxisSysOID",
                                        "OneAxisOnePulseMoveLength",
                                        "TwoAxisOnePulseMoveLength",
                                        "OneAxisTableLength",
                                        "OneAxisOverLapLength",
                                        "TwoAxisTableLength",
                                        "OneAxisTableMinPosition",
                                        "OneAxisTableMaxPosition",
                                        "TwoAxisTableMinPosition",
                                        "TwoAxisTableMaxPosition",
                                        "OneAxisOriginDirector",
                                        "TwoAxisOriginDirector",
                                        "OneAxisOriginPosition",
                                        "TwoAxisOriginPosition",
                                        "OneAxisGoOriginSpeed",
                                        "TwoAxisGoOriginSpeed",
                                        "OneAxisOriginOffsetLen",
                                        "TwoAxisOriginOffsetLen",
                                        "NeedRevise",
                                        "StartSpeed",
                                        "WorkAcc",
                                        "WorkAcc2",
                                        "SpaceSpeed",
                                        "ConstantSpeed",
                                        "HandFastMoveSpeed",
                                        "HandSlowMoveSpeed",
                                        "ParkStartSpeedScale",
                                        "ParkAccScale",
                                        "ParkSpeedScale",
                                        "SupportTwoXAxis",
                                        "TwoXAxisOffsetY2",
                                        "TwoXAxisPulseMoveLen",
                                        "TwoXAxisReduceLen"};
    EXPECT_EQ(KeysOf(win::GetPrivateProfileSection("TWOAXIS_0", SettingsFile())), keys);
    EXPECT_EQ(table.GetName(), "Worktable");
    EXPECT_EQ(table.GetType(), technics::kTwoAxisSystem);

    table.WriteSettings();
    const auto file = SettingsFile();
    EXPECT_EQ(win::GetPrivateProfileString("TWOAXIS_0", "OneAxisOnePulseMoveLength", "?", file), "0.004843750000000");
    EXPECT_EQ(win::GetPrivateProfileString("TWOAXIS_0", "OneAxisTableLength", "?", file), "1000.000000");
    EXPECT_EQ(win::GetPrivateProfileString("TWOAXIS_0", "OneAxisOriginDirector", "?", file), "-1");
    // Keys that are not saved keep their text.
    EXPECT_EQ(win::GetPrivateProfileString("TWOAXIS_0", "OneAxisOriginOffsetLen", "?", file), "2");

    // The factory section has its own column and lacks the park scales and the keep-out length.
    table.LoadDefaults();
    const auto factory = KeysOf(win::GetPrivateProfileSection("TWOAXIS_DEFAULT", file));
    std::vector<std::string> factoryKeys = keys;
    std::erase_if(factoryKeys,
                  [](const std::string& key) { return key.starts_with("Park") || key == "TwoXAxisReduceLen"; });
    EXPECT_EQ(factory, factoryKeys);
    EXPECT_EQ(win::GetPrivateProfileString("TWOAXIS_DEFAULT", "TwoXAxisOffsetY2", "?", file), "0");
    EXPECT_EQ(win::GetPrivateProfileString("TWOAXIS_DEFAULT", "TwoXAxisPulseMoveLen", "?", file), "0.00484375");
    EXPECT_EQ(table.GetName(), "两轴");
}

TEST_F(TwoAxisTest, UnusablePulseLengthsKeepTheDefault) {
    for (const char* text : {"0.00484375", "abc", "0", "-0.01", "nan"}) {
        SCOPED_TRACE(text);
        Set("TWOAXIS_0", "OneAxisOnePulseMoveLength", text);
        Set("TWOAXIS_0", "TwoAxisOnePulseMoveLength", text);
        Start();
        EXPECT_EQ(Table().GetXPulseLength(), 0.00484375);
        Table().MoveTo(100, 50);
        Table().LineTo(-100, 50);
        const std::vector<std::string> expected{"MoveLine2(2,20645,3,10322)", "MoveLine2Alt(2,-20645,3,10322)"};
        EXPECT_EQ(Card().log, expected);
    }
}

TEST_F(TwoAxisTest, ClampingStartsWithTheFirstDatum) {
    struct Case {
        bool twoX;
        std::int16_t carriage;
        AxisPoint expected;
    };
    // Two carriages keep 70 mm apart; the second head sits 18 mm further along Y.
    const Case cases[] = {{false, 0, {1000, 0, 0}}, {true, 0, {930, 0, 0}}, {true, 1, {1000, -5, 0}}};
    for (const auto& [twoX, carriage, expected] : cases) {
        SCOPED_TRACE(testing::Message() << twoX << carriage);
        Set("TWOAXIS_0", "SupportTwoXAxis", twoX ? "1" : "0");
        Start();
        AxisPoint point{2000, -5, 0};
        Table().ClampToTable(point);
        EXPECT_EQ(point, (AxisPoint{2000, -5, 0}));
        ASSERT_EQ(Table().GoHome(1), 1);
        Table().SelectXCarriage(carriage, false);
        Table().ClampToTable(point);
        EXPECT_EQ(point, expected);
        point = {-10, 700, 0};
        Table().ClampToTable(point);
        EXPECT_EQ(point[0], carriage == 1 ? 70 : 0);
        EXPECT_EQ(point[1], carriage == 1 ? 582 : 600);
    }
}

TEST_F(TwoAxisTest, JogsRunOnlyWhenIdleAndFastOnlyOnceHomed) {
    Start();
    for (const std::int32_t state : {MACHINE_PAUSED, MACHINE_RUNNING}) {
        machine_.SetState(state);
        EXPECT_EQ(Table().JogAxis1Plus(1, 5), state);
        EXPECT_EQ(Table().JogAxis2Minus(1, 5), state);
    }
    EXPECT_TRUE(Card().log.empty());
    machine_.SetState(MACHINE_IDLE);
    // Slow: 50 mm/s, since the table is not homed; Y starts at its datum position 600.
    Table().JogAxis1Minus(1, 10);
    Table().JogAxis2Plus(0, 10);
    const std::vector<std::string> slow{"SetAxisProfile(2,2064,10322,247741)", "MoveAxis(2,-2064)",
                                        "SetAxisProfile(3,2064,10322,247741)", "MoveAxis(3,125934)"};
    EXPECT_EQ(Card().log, slow);
    Table().GoHome(1);
    Card().log.clear();
    // Fast: 200 mm/s; the target stops at the table's end.
    Table().JogAxis2Plus(1, 10);
    const std::vector<std::string> fast{"SetAxisProfile(3,2064,41290,247741)", "MoveAxis(3,123870)"};
    EXPECT_EQ(Card().log, fast);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

TEST_F(TwoAxisTest, SpeedsOfTravelAndStart) {
    Start();
    Table().SetSpeed(-10000.0);
    Table().SetVectorProfile(1, -10000.0, 1);
    Table().SetVectorProfile(1, 2, 3);
    Table().SetVertexSpeed(0);
    Table().SetVertexSpeed(1);
    Table().SetXProfile(1, 2, 3);
    const std::vector<std::string> expected{"SetVectorProfile(2064,61935,247741)",
                                            "SetVectorProfile(2064,61935,247741)",
                                            "SetVectorProfile(206,412,619)",
                                            "SetVertexSpeed(2064)",
                                            "SetVertexSpeed(206)",
                                            "SetAxisProfile(2,206,412,619)"};
    EXPECT_EQ(Card().log, expected);
}

// Where the Y pulse is half the X pulse, a move along Y needs twice the pulse rate of one along X
// for the same speed in millimetres: a move sends the profile again, scaled, when it needs another
// rate than the one in force.
TEST_F(TwoAxisTest, AMoveRunsAtItsSpeedInMillimetresAlongEitherAxis) {
    Start();
    Table().SetYPulseLength(0.00484375 / 2);
    Table().MoveTo(100, 100);
    Card().log.clear();
    Table().SetSpeed(75);
    Table().MoveTo(110, 100);
    Table().MoveTo(110, 110);
    Table().MoveTo(110, 110);
    Table().MoveTo(120, 110);
    std::vector<std::string> profiles;
    std::copy_if(Card().log.begin(), Card().log.end(), std::back_inserter(profiles),
                 [](const std::string& entry) { return entry.starts_with("SetVectorProfile"); });
    const std::vector<std::string> expected{"SetVectorProfile(2064,15483,247741)",
                                            "SetVectorProfile(4129,30967,495483)",
                                            "SetVectorProfile(2064,15483,247741)"};
    EXPECT_EQ(profiles, expected);
}

TEST_F(TwoAxisTest, StoredPositionIsScaledAndVisitedOnlyWhenSet) {
    Start();
    AxisPoint point{};
    Table().GetLogicOrigin(point);
    EXPECT_DOUBLE_EQ(point[0], NO_LOGIC_ORIGIN * 0.3571428571428571);
    Table().GoLogicOrigin();
    EXPECT_TRUE(Card().log.empty());
    Table().SetLogicOrigin({100 * 2.8, 50 * 2.3, 0});
    Table().GetLogicOrigin(point);
    EXPECT_NEAR(point[0], 100, 1e-9);
    EXPECT_NEAR(point[1], 50, 1e-9);
    Table().GoLogicOrigin();
    // At the travel speed of 300 mm/s.
    const std::vector<std::string> visit{"SetVectorProfile(2064,61935,247741)", "MoveLine2(2,20645,3,10322)"};
    EXPECT_EQ(Card().log, visit);
}

TEST_F(TwoAxisTest, ScanConvertsThePointsToPulses) {
    Start();
    std::vector<technics::ScanPoint> points{{10, 1}, {-0.01, 2}};
    Table().ScanX(100, points);
    EXPECT_EQ(points[0].x, 2064);
    EXPECT_EQ(points[1].x, -2);
    const std::vector<std::string> expected{"WriteScanLine(2,20645,2064,-2)", "MoveAxis(2,20645)"};
    EXPECT_EQ(Card().log, expected);
}

TEST_F(TwoAxisTest, EnableOutputsAndRegistersSurviveDeactivation) {
    Set("TWOAXIS_0", "SysOutputIOOID_1", "2");
    Set("TWOAXIS_0", "SupportTwoXAxis", "1");
    Start();
    Table().SelectXCarriage(1, false);
    Card().positions = {{2, 700}, {3, 5000}};
    Card().log.clear();
    Table().Deactivate();
    Table().Activate();
    // The second head's Y register goes back as it was, not shifted by its offset.
    const std::vector<std::string> expected{"GetPosition(2)",     "GetPosition(3)",     "WriteOutput(2,2,0)",
                                            "WriteOutput(2,2,1)", "SetPosition(2,700)", "SetPosition(3,5000)"};
    EXPECT_EQ(Card().log, expected);
    AxisPoint point{};
    Table().ReadPosition(point);
    EXPECT_DOUBLE_EQ(point[0], 700 * 0.006232);
}

TEST_F(TwoAxisTest, CarriageSelection) {
    Start();
    EXPECT_EQ(Table().SelectXCarriage(1, true), 1);
    EXPECT_TRUE(Card().log.empty());  // one carriage: nothing to switch
    Set("TWOAXIS_0", "SupportTwoXAxis", "1");
    Start();
    EXPECT_EQ(Table().SelectXCarriage(0, true), 1);
    EXPECT_EQ(Table().SelectXCarriage(2, true), 0);
    EXPECT_EQ(Table().SelectXCarriage(-1, true), 0);
    EXPECT_TRUE(Card().log.empty());
    EXPECT_EQ(Table().SelectXCarriage(1, true), 1);
    EXPECT_EQ(Table().ActiveXCarriage(), 1);
    // Carriage 0 parks at X min (its datum is at the negative end); the register takes the second
    // carriage's pulses, at the far end since the start.
    const std::vector<std::string> expected{"SetVectorProfile(2064,61935,247741)", "MoveAxis(2,0)",
                                            "WriteOutput(5,5,1)", "SetPosition(2,160462)"};
    EXPECT_EQ(Card().log, expected);
    EXPECT_EQ(Table().GetXPulseLength(), 0.006232);
    EXPECT_EQ(Table().GetYPulses(), 123870 + 3716);
}

TEST_F(TwoAxisTest, DatumOfTwoCarriages) {
    Set("TWOAXIS_0", "SupportTwoXAxis", "1");
    Start();
    EXPECT_EQ(Table().GoHome(0), 1);
    const std::vector<std::string> expected{
        // Y searches towards +, backs off 2 mm from ten times its datum position.
        "SetAxisProfile(3,2064,3096,247741)", "HomeAxis(3,1,412)", "SetPosition(3,1238709)", "MoveAxis(3,1238297)",
        // The first carriage searches towards -.
        "SetAxisProfile(2,2064,3096,247741)", "HomeAxis(2,-1,412)", "SetPosition(2,0)", "MoveAxis(2,412)",
        // The second carriage, on the relay, searches towards + and ends at the far end.
        "WriteOutput(5,5,1)", "SetPosition(2,160462)", "SetAxisProfile(2,1604,2406,192554)", "HomeAxis(2,1,320)",
        "SetPosition(2,0)", "MoveAxis(2,-320)", "SetPosition(2,160462)", "WriteOutput(5,5,0)", "SetPosition(2,412)",
        // The datum values, twice, then the first carriage parks and the second takes over.
        "SetPosition(2,0)", "SetPosition(3,123870)", "SetPosition(2,0)", "SetPosition(3,123870)",
        "SetVectorProfile(2064,61935,247741)", "MoveAxis(2,0)", "WriteOutput(5,5,1)", "SetPosition(2,160462)"};
    EXPECT_EQ(Card().log, expected);
    EXPECT_EQ(Table().IsHomed(), 1);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

TEST_F(TwoAxisTest, AStopDuringTheYSearchMovesNothingMore) {
    Set("TWOAXIS_0", "SupportTwoXAxis", "1");
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Start();
        // Mode 1 first travels to the datum; the stop comes while Y searches its switch.
        Card().isDoneAnswers = mode == 1 ? std::deque<int>{1, 0, 0, 1} : std::deque<int>{0, 0, 1};
        machine_.SetMessagePump([this] {
            machine_.SetState(MACHINE_IDLE);
            return 1;
        });
        EXPECT_EQ(Table().GoHome(mode), 0);
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
        const auto& log = Card().log;
        const auto search = std::find(log.begin(), log.end(), "HomeAxis(3,1,412)");
        ASSERT_NE(search, log.end());
        const std::vector<std::string> after(search + 1, log.end());
        EXPECT_FALSE(Contains(after, "Move")) << testing::PrintToString(after);
        EXPECT_FALSE(Contains(log, "WriteOutput(5"));
        // The datum values are loaded all the same.
        EXPECT_EQ(log.back(), "SetPosition(3,123870)");
        machine_.SetMessagePump([] { return 1; });
    }
}

TEST_F(TwoAxisTest, ARefusedDatumChangesNothing) {
    Start();
    machine_.SetState(MACHINE_PAUSED);
    EXPECT_EQ(Table().GoHome(0), 0);
    EXPECT_TRUE(Card().log.empty());
    EXPECT_EQ(machine_.GetState(), MACHINE_PAUSED);
}

TEST_F(TwoAxisTest, StartHomesWhenAskedAndLoadsTheDatum) {
    Set("TWOAXIS_0", "NeedRevise", "1");
    // After a datum of two carriages the second is active: the X register takes its position.
    for (const auto& [twoX, ratio, xRegister] : {std::tuple{"0", "SetAxisRatio(2,206)", "SetPosition(2,0)"},
                                                 std::tuple{"1", "SetAxisRatio(2,160)", "SetPosition(2,160462)"}}) {
        SCOPED_TRACE(twoX);
        Set("TWOAXIS_0", "SupportTwoXAxis", twoX);
        machine_.Create();
        machine_.Hardware().InitAll();
        Card().log.clear();
        Table().Start();
        const auto& log = Card().log;
        ASSERT_GE(log.size(), 3U);
        EXPECT_EQ(log[0], ratio);
        EXPECT_EQ(log[1], "SetAxisRatio(3,206)");
        EXPECT_EQ(log[2], "SetAxisProfile(3,2064,3096,247741)");
        EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
                  (std::vector<std::string>{xRegister, "SetPosition(3,123870)"}));
        EXPECT_EQ(Table().IsHomed(), 1);
    }
}

}  // namespace
}  // namespace machine
