// The machine: what Create leaves in an empty settings file, the one wait for the controller under
// Pause, Start, Stop and card faults (the recording card's log is the oracle), and the work timer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/machine/LaserApplicationBase.h"
#include "app/machine/Machine.h"
#include "app/machine/WorkTimer.h"
#include "platform/win/Clock.h"
#include "platform/win/Profile.h"
#include "tests/app/machine/MachineTestSupport.h"

namespace machine {
namespace {

class MachineObjectTest : public machine_test::MachineTest {
protected:
    void TearDown() override {
        pacer_.reset();
        win::SetClockRate(1);
        MachineTest::TearDown();
    }
    // From now on the clock stands still but for the seconds RunClock runs it on, so that a busy
    // machine, slow to come back from a wait, adds nothing to the time a timer counts.
    void HoldClock() {
        win::SetClockRate(100);
        pacer_.emplace(kSecond);
        RunClock(1);
    }
    void RunClock(int seconds) {
        for (int second = 0; second < seconds; ++second) {
            const std::uint32_t beat = pacer_->Beat();
            while (win::GetTickCount() - beat < kSecond) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    static constexpr std::uint32_t kSecond = 1000;
    std::optional<win::ClockPacer> pacer_;
};

TEST_F(MachineObjectTest, CreateWritesTheDefaultsOfAnEmptySettingsFile) {
    Machine machine;
    ASSERT_EQ(machine.Create(), 1);
    const auto file = SettingsFile();
    EXPECT_EQ(win::GetPrivateProfileString("MachineControl", "MachineMotionCardNumber", "?", file), "1");
    EXPECT_EQ(win::GetPrivateProfileString("MotionCard_0", "MotionCard_Name", "?", file), "Step40Card");
    EXPECT_EQ(win::GetPrivateProfileString("CoordSystem_0", "CoordSystem_Type", "?", file), "TWOAXIS");
    for (const char* section : {"MotionAxis_0", "MotionInputIO_0", "MotionOutputIO_0", "Step40Card_0"})
        EXPECT_FALSE(win::GetPrivateProfileSection(section, file).empty()) << section;
    EXPECT_EQ(machine.GetState(), MACHINE_IDLE);
    // The inert stand-in: nothing pending, nothing homed, no device on.
    machine.OnTimer();
    EXPECT_EQ(machine.WaitMotionDone(), 1);
    EXPECT_EQ(machine.QueryDevice(3), 0);
    EXPECT_FALSE(machine.FirstCoordinateSystemHomed());
    EXPECT_EQ(machine.Save(), 1);
    EXPECT_EQ(machine.Destroy(), 1);
    EXPECT_TRUE(Messages().empty());
}

// A machine on a recording card whose waits see the states a script sets, one per message pump.
class WaitTest : public MachineObjectTest {
protected:
    void SetUp() override {
        MachineObjectTest::SetUp();
        WriteRecordingMachine(1, 1, 1);
        machine_.Create();
        machine_.Hardware().InitAll();
        Card().log.clear();
        machine_.SetMessagePump([this] {
            if (pumps_ < states_.size()) machine_.SetState(states_[pumps_]);
            ++pumps_;
            return 1;
        });
        machine_.SetState(MACHINE_RUNNING);
    }
    int Wait(std::deque<int> isDone, std::vector<std::int32_t> states) {
        Card().isDoneAnswers = std::move(isDone);
        states_ = std::move(states);
        return machine_.WaitMotionDone();
    }

    Machine machine_;
    std::vector<std::int32_t> states_;
    std::size_t pumps_ = 0;
};

TEST_F(WaitTest, PauseStartAndStopReachTheCardInOrder) {
    struct Case {
        const char* name;
        std::deque<int> isDone;
        std::vector<std::int32_t> states;
        int result;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"done at once", {1}, {}, 1, {}},
        {"pause, start, done", {0, 0, 1}, {MACHINE_PAUSED, MACHINE_RUNNING}, 1, {"Pause", "Resume"}},
        {"pause, start, stop",
         {0, 0, 0, 1},
         {MACHINE_PAUSED, MACHINE_RUNNING, MACHINE_IDLE},
         0,
         {"Pause", "Resume", "WriteOutput(0,0,0)", "Stop"}},
        {"stop while paused", {0, 0, 1}, {MACHINE_PAUSED, MACHINE_IDLE}, 0, {"Pause", "WriteOutput(0,0,0)", "Stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine_.SetState(MACHINE_RUNNING);
        Card().log.clear();
        pumps_ = 0;
        EXPECT_EQ(Wait(c.isDone, c.states), c.result);
        EXPECT_EQ(Card().log, c.log);
    }
    EXPECT_TRUE(Messages().empty());
}

// Waiting for a busy card, and holding a pause, leave the core to the controller: over 30 ms the
// loop asks a few dozen times, where asking without a pause asked tens of thousands of times.
TEST_F(WaitTest, WaitsPauseBetweenQuestions) {
    for (const std::int32_t held : {MACHINE_RUNNING, MACHINE_PAUSED}) {
        SCOPED_TRACE(held);
        machine_.SetState(held);
        Card().isDoneAnswers = {0};
        std::size_t pumps = 0;
        const auto start = std::chrono::steady_clock::now();
        machine_.SetMessagePump([&] {
            ++pumps;
            if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(30)) {
                machine_.SetState(MACHINE_RUNNING);
                Card().isDoneAnswers = {1};
            }
            return 1;
        });
        EXPECT_EQ(machine_.WaitMotionDone(), 1);
        EXPECT_LT(pumps, 1000u);
    }
}

TEST_F(WaitTest, ACardErrorEndsTheWaitWithOneMessage) {
    EXPECT_EQ(Wait({0, -1}, {}), 0);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_EQ(Card().log, (std::vector<std::string>{"WriteOutput(0,0,0)", "Stop"}));
}

TEST_F(WaitTest, AStopThatNeverEndsIsGivenUpAfterFiveSeconds) {
    win::SetClockRate(100);
    const auto start = win::GetTickCount();
    EXPECT_EQ(Wait({0}, {MACHINE_IDLE}), 0);
    EXPECT_GE(win::GetTickCount() - start, kStopWaitMilliseconds);
    EXPECT_EQ(Messages().size(), 1u);
    // The stop's wait does not pump: no handler runs while the card is stopping.
    EXPECT_EQ(pumps_, 1u);
}

TEST_F(WaitTest, AStopDeactivatesTheCurrentAndTheFirstTwoSystems) {
    WriteRecordingMachine(1, 1, 5);
    Set("MachineControl", "CoordSystemNumber", "3");
    for (int n = 0; n < 3; ++n) {
        Set("CoordSystem_" + std::to_string(n), "CoordSystem_Type", "ONEAXIS");
        Set("ONEAXIS_" + std::to_string(n), "SysOutputIOOID_1", std::to_string(n + 2));
    }
    machine_.Create();
    machine_.CoordSystems().SetCurrent(2);
    Card().log.clear();
    machine_.SetState(MACHINE_IDLE);
    EXPECT_EQ(Wait({0, 1}, {}), 0);
    const std::vector<std::string> expected{
        "WriteOutput(0,0,0)", "Stop",           "GetPosition(2)",    "WriteOutput(4,4,1)", "GetPosition(2)",
        "WriteOutput(2,2,1)", "GetPosition(2)", "WriteOutput(3,3,1)"};
    EXPECT_EQ(Card().log, expected);
}

TEST_F(MachineObjectTest, WorkTimeCountsOnlyRunning) {
    HoldClock();
    WorkTimer timer;
    timer.GetElapsed(MACHINE_RUNNING);
    RunClock(30);
    timer.GetElapsed(MACHINE_PAUSED);
    RunClock(10);
    EXPECT_NEAR(timer.GetElapsed(MACHINE_PAUSED), 30, 1);
    timer.GetElapsed(MACHINE_RUNNING);
    RunClock(20);
    EXPECT_NEAR(timer.GetElapsed(MACHINE_RUNNING), 50, 1);
    EXPECT_NEAR(timer.GetElapsed(MACHINE_IDLE), 50, 1);
}

// The worked time is a job's: a datum before the first job shows none (it showed 00:00:14 after
// homing), and one after a job leaves that job's time as it was.
TEST_F(MachineObjectTest, TheWorkedTimeHoldsNoMotionOutsideAJob) {
    Machine machine;
    ASSERT_EQ(machine.Create(), 1);
    ASSERT_NE(machine.Application(), nullptr);
    HoldClock();
    const auto moveOutsideAJob = [&](int seconds) {
        machine.SetState(MACHINE_RUNNING);
        machine.ElapsedWorkSeconds();
        RunClock(seconds);
        const double during = machine.ElapsedWorkSeconds();
        machine.SetState(MACHINE_IDLE);
        return during;
    };
    EXPECT_NEAR(moveOutsideAJob(14), 0, 1);
    EXPECT_NEAR(machine.ElapsedWorkSeconds(), 0, 1);
    ASSERT_EQ(machine.Application()->BeginWork(), 1);
    machine.ElapsedWorkSeconds();
    RunClock(20);
    EXPECT_NEAR(machine.ElapsedWorkSeconds(), 20, 1);
    ASSERT_EQ(machine.Application()->EndWork(), 1);
    EXPECT_NEAR(moveOutsideAJob(10), 20, 1);
    EXPECT_NEAR(machine.ElapsedWorkSeconds(), 20, 1);
}

TEST_F(MachineObjectTest, MachineWorkMinutesGrowByWholeMinutes) {
    HoldClock();
    Set("Technics_Laser_Data", "MachineHasWorkMinute", "7");
    WorkTimer timer;
    timer.GetElapsed(MACHINE_RUNNING);
    RunClock(150);
    timer.AddMachineWorkMinutes("Laser");
    EXPECT_EQ(orvane::ReadProfileString("Technics_Laser_Data", "MachineHasWorkMinute", "?"), "9");
}

TEST_F(MachineObjectTest, WorkTimeIsSavedInTheWorksSettingsTwin) {
    const auto work = (DataFolder() / "sign.uxp").string();
    WorkTimer timer;
    timer.routeLength = 12.5;
    timer.routePointNumber = 4;
    timer.accumulatedSeconds = 42;
    timer.Save(MACHINE_IDLE, work, "Laser");
    const auto twin = DataFolder() / "SIGN.ini";
    EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "OneWorkNeedTimes", "?", twin), "42");
    EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "RouteLength", "?", twin), "12.50000");
    timer.Reset(MACHINE_IDLE, work, "Laser");
    EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "OneWorkNeedTimes", "?", twin), "0");
    EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "TotalWorkTimes", "?", twin), "0");
}

}  // namespace
}  // namespace machine
