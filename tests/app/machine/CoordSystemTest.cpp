// The one-axis coordinate system and the manager, on a machine with a recording card: pulses,
// clamping once homed, homing, the enable outputs, and the manager's choice of systems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/coords/OneAxisCoordSystem.h"
#include "platform/win/Clock.h"
#include "tests/app/machine/MachineTestSupport.h"

namespace machine {
namespace {

using machine_test::RecordingCard;

// Drives a one-axis system through jogs, moves and homing, and takes the recording card's call log
// as evidence, while the manager tests further down check which system is main or current.
// Settings have to be written before the machine is created, because creation reads them. The
// tests then start the systems, act, and compare the log or the pulse position. Configured axis 0
// appears in the log as the card's axis 2.
class OneAxisTest : public machine_test::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        win::SetClockRate(1000);
        WriteRecordingMachine(1, 1, 3);
        // Lower case here and upper case in the manager tests both select the one-axis system, so
        // the type is matched without regard to case.
        Set("CoordSystem_0", "CoordSystem_Type", "oneaxis");
        Set("ONEAXIS_0", "NeedRevise", "0");
        Set("ONEAXIS_0", "SysOutputIOOID_1", "2");
    }
    void TearDown() override {
        // The clock rate outlives the fixture, so it goes back to 1 before the base teardown;
        // otherwise later tests would run at 1000.
        win::SetClockRate(1);
        MachineTest::TearDown();
    }
    // Needs a created machine whose first system is a OneAxisCoordSystem; with another type the
    // reference cast throws std::bad_cast.
    OneAxisCoordSystem& Axis() { return dynamic_cast<OneAxisCoordSystem&>(*machine_.CoordSystems().At(0)); }
    // Creates the machine, opens its card when asked and starts its systems; the log starts empty.
    void Start(bool openCard) {
        machine_.Create();
        if (openCard) machine_.Hardware().InitAll();
        machine_.CoordSystems().StartAll();
        Card().log.clear();
    }

    Machine machine_;
};

TEST_F(OneAxisTest, LengthsBecomeTruncatedPulses) {
    // The three unusable lengths must behave exactly like 0.000781: zero, a negative number and
    // text all fall back to it.
    for (const char* pulse : {"0.000781", "0", "-1", "abc"}) {
        SCOPED_TRACE(pulse);
        Set("ONEAXIS_0", "OnePulseMoveLength", pulse);
        machine_.Create();
        machine_.CoordSystems().StartAll();
        EXPECT_EQ(Card().log.front(), "SetAxisRatio(2,1280)");
        // 10 / 0.000781 is 12804.1, and the ratio above is 1 / 0.000781 = 1280.4; both lose their
        // fraction.
        EXPECT_EQ(Axis().ToPulses(10), 12804);
        Card().log.clear();
        Axis().MoveTo(10);
        EXPECT_EQ(Card().log, std::vector<std::string>{"MoveAxis(2,12804)"});
    }
}

TEST_F(OneAxisTest, HomingNeedsAnOpenCard) {
    Start(false);
    Axis().GoHome(1);
    EXPECT_EQ(Axis().IsHomed(), 0);
    // Creates the machine again, so the expected log holds the calls of the second homing alone.
    Start(true);
    Axis().GoHome(1);
    EXPECT_EQ(Axis().IsHomed(), 1);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    // Offset 1 mm the negative way, then the offset point is declared the origin position.
    const std::vector<std::string> expected{"SetAxisProfile(2,2560,6402,1536491)", "HomeAxis(2,1,1280)",
                                            "SetPosition(2,0)", "MoveAxis(2,-1280)", "SetPosition(2,0)"};
    // The profile shows truncation rather than rounding: a length of 2 is 2560.8 pulses and gives
    // 2560, and 1200 is 1536491.7 and gives 1536491.
    EXPECT_EQ(Card().log, expected);
}

TEST_F(OneAxisTest, AStopDuringHomingEndsIt) {
    Start(true);
    Card().isDoneAnswers = {0, 0, 1};
    // The pump runs while homing waits for the axis, so setting the idle state here acts as the
    // operator's stop.
    machine_.SetMessagePump([this] {
        machine_.SetState(MACHINE_IDLE);
        return 1;
    });
    Axis().GoHome(1);
    EXPECT_EQ(Axis().IsHomed(), 0);
    const std::vector<std::string> expected{"SetAxisProfile(2,2560,6402,1536491)",
                                            "HomeAxis(2,1,1280)",
                                            "WriteOutput(0,0,0)",
                                            "Stop",
                                            "GetPosition(2)",
                                            "WriteOutput(2,2,1)"};
    // Neither SetPosition nor the offset move appears, so an interrupted homing declares no
    // origin. The last two calls are the ones a deactivated system makes.
    EXPECT_EQ(Card().log, expected);
}

TEST_F(OneAxisTest, MovesAndJogsClampToTheTableOnceHomed) {
    Set("ONEAXIS_0", "TableMaxPosition", "100");
    Start(true);
    const int fullStep = Axis().ToPulses(150);
    const int maximum = Axis().ToPulses(100);
    Axis().JogAxis1Plus(1, 150);
    // Before homing the position is not tied to the table, so the full 150 is travelled although
    // the maximum is 100.
    EXPECT_EQ(Axis().PulsePosition(), fullStep);
    Axis().GoHome(1);
    Axis().JogAxis1Plus(1, 150);
    EXPECT_EQ(Axis().PulsePosition(), maximum);
    Axis().JogAxis1Minus(0, 500);
    EXPECT_EQ(Axis().PulsePosition(), 0);
    Axis().MoveTo(120);
    EXPECT_EQ(Axis().PulsePosition(), maximum);
    Axis().MoveBy(-130);
    // From the maximum, 100 - 130 would be -30, which is held at 0.
    EXPECT_EQ(Axis().PulsePosition(), 0);
}

TEST_F(OneAxisTest, JogsOnlyWhenIdle) {
    Start(true);
    machine_.SetState(MACHINE_RUNNING);
    // A refused jog returns the state that blocked it and sends nothing to the card.
    EXPECT_EQ(Axis().JogAxis1Plus(0, 5), MACHINE_RUNNING);
    EXPECT_TRUE(Card().log.empty());
}

TEST_F(OneAxisTest, EnableOutputsGoOnWhenActiveAndOffWhenNot) {
    Start(true);
    Axis().Deactivate();
    Axis().Activate();
    // Deactivation makes the first two calls and activation the last two. The enable output is
    // active low here: 1 is written when the system is left and 0 when it is entered.
    const std::vector<std::string> expected{"GetPosition(2)", "WriteOutput(2,2,1)", "WriteOutput(2,2,0)",
                                            "SetPosition(2,0)"};
    EXPECT_EQ(Card().log, expected);
}

TEST_F(OneAxisTest, LogicOriginIsVisitedOnlyWhenSet) {
    Start(true);
    Axis().GoLogicOrigin();
    // The marker in the first coordinate counts as no origin, just like never having set one. The
    // real origin 5 gives 5 / 0.000781 = 6402 pulses.
    Axis().SetLogicOrigin({NO_LOGIC_ORIGIN, 0, 0});
    Axis().GoLogicOrigin();
    EXPECT_TRUE(Card().log.empty());
    Axis().SetLogicOrigin({5, 0, 0});
    Axis().GoLogicOrigin();
    EXPECT_EQ(Card().log.back(), "MoveAxis(2,6402)");
}

TEST_F(OneAxisTest, DefaultsAreCopiedBackWithoutIdsAndName) {
    Set("ONEAXIS_DEFAULT", "TableMaxPosition", "250");
    Set("ONEAXIS_DEFAULT", "SysOutputIOOID_1", "-1");
    Start(true);
    // Loading changes the system in memory and WriteSettings stores it. The maximum comes from the
    // default section, while the output id stays 2 despite the default's -1.
    Axis().LoadDefaults();
    Axis().WriteSettings();
    EXPECT_EQ(orvane::ReadProfileString("ONEAXIS_0", "TableMaxPosition", "?"), "250.000000");
    EXPECT_EQ(orvane::ReadProfileString("ONEAXIS_0", "SysOutputIOOID_1", "?"), "2");
    EXPECT_EQ(orvane::ReadProfileString("ONEAXIS_0", "OnePulseMoveLength", "?"), "0.000781000000000");
}

using CoordSystemManagerTest = machine_test::MachineTest;

TEST_F(CoordSystemManagerTest, MainIsTheConfiguredPositionElseTheFirst) {
    WriteRecordingMachine(3, 1, 1);
    Set("MachineControl", "CoordSystemNumber", "4");
    Set("CoordSystem_0", "CoordSystem_Type", "ONEAXIS");
    Set("CoordSystem_1", "CoordSystem_Type", "Wheel");
    Set("CoordSystem_2", "CoordSystem_Type", "ONEAXIS");
    Set("CoordSystem_3", "CoordSystem_Type", "ONEAXIS");
    // "Wheel" makes no system, yet the others keep their configured ids 0, 2 and 3. The main
    // setting is a position in the resulting list, not an id: position 2 holds id 3. Positions 7
    // and -1 are out of range and give the first system.
    for (const auto& [mainId, expectedId] : {std::pair{"2", 3}, std::pair{"7", 0}, std::pair{"-1", 0}}) {
        SCOPED_TRACE(mainId);
        Set("MachineControl", "MainCoordSystemID", mainId);
        Machine machine;
        machine.Create();
        auto& systems = machine.CoordSystems();
        ASSERT_EQ(systems.Count(), 3);
        EXPECT_EQ(systems.GetMainCoordSystem()->GetId(), expectedId);
        EXPECT_EQ(systems.GetCurrent()->GetId(), 0);
        EXPECT_EQ(systems.FindById(1), nullptr);
        EXPECT_EQ(systems.FindById(2), systems.At(1));
        EXPECT_EQ(systems.GetAt(1)->GetType(), technics::kOneAxisSystem);
        EXPECT_EQ(systems.At(0)->GetName(), "Feeding");
    }
}

TEST_F(CoordSystemManagerTest, SetCurrentSwitchesOnlyToAnotherKnownSystem) {
    WriteRecordingMachine(2, 1, 4);
    Set("MachineControl", "CoordSystemNumber", "2");
    for (int n = 0; n < 2; ++n) {
        const std::string section = "ONEAXIS_" + std::to_string(n);
        Set("CoordSystem_" + std::to_string(n), "CoordSystem_Type", "ONEAXIS");
        // Each system gets its own axis and output, so the log shows which one made a call.
        Set(section, "SysAxisOID", std::to_string(n));
        Set(section, "SysOutputIOOID_1", std::to_string(n + 2));
    }
    Machine machine;
    machine.Create();
    auto& systems = machine.CoordSystems();
    // System 0 is already current and 9 does not exist, so neither request may touch the card.
    systems.SetCurrent(0);
    systems.SetCurrent(9);
    EXPECT_TRUE(Card().log.empty());
    systems.SetCurrent(1);
    EXPECT_EQ(systems.GetCurrent()->GetId(), 1);
    // The old system is switched off before the new one is switched on: output 2 gets 1, then
    // output 3 gets 0.
    const std::vector<std::string> expected{"GetPosition(2)", "WriteOutput(2,2,1)", "WriteOutput(3,3,0)",
                                            "SetPosition(3,0)"};
    EXPECT_EQ(Card().log, expected);
}

}  // namespace
}  // namespace machine
