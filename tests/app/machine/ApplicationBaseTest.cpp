// The laser application's base (work names, begin-work and end-work) and the hand-move poll, on a
// machine with a tracking card whose log is the oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/machine/HandMoveConfig.h"
#include "app/machine/LaserApplicationBase.h"
#include "app/machine/Machine.h"
#include "app/machine/output/LaserOutputModule.h"
#include "platform/win/Clock.h"
#include "platform/win/Profile.h"
#include "tests/app/machine/MachineTestSupport.h"
#include "tests/app/machine/TrackingCard.h"

namespace machine {
namespace {

using machine_test::TrackingCard;

// Outputs 0..9 and inputs 0..9 on one tracking card.
class ApplicationTest : public machine_test::MachineTest {
protected:
    // The machine is not created here, so a test can still write settings of its own before it
    // calls Create. The card's type is registered and named first, because creating the machine
    // makes its cards from these settings.
    void SetUp() override {
        MachineTest::SetUp();
        TrackingCard::Register();
        WriteRecordingMachine(2, 10, 10);
        Set("MotionCard_0", "MotionCard_Name", TrackingCard::kTypeName);
    }
    // The clock rate is set through a free function and would outlast the test that raised it, so
    // it goes back to 1 even for tests that never touched it.
    void TearDown() override {
        win::SetClockRate(1);
        MachineTest::TearDown();
    }
    // The cast is to a reference, so a machine whose card is of another type throws std::bad_cast
    // here instead of handing out a null.
    TrackingCard& Tracking() { return dynamic_cast<TrackingCard&>(Card()); }
    LaserApplicationBase& Application() { return *machine_.Application(); }

    Machine machine_;
};

// The file names come from the work's last path part in upper case, with its extension replaced.
// "/w/a.b/test.uxp" gives "/w/a.b/TEST.G00": the folder keeps its case, and its dot is not taken
// for the start of an extension.
TEST_F(ApplicationTest, TheWorksFilesFollowItsName) {
    struct Case {
        const char* work;
        const char* output;
        const char* settings;
    };
    const Case cases[] = {
        {"/w/a/TEST.uxp", "/w/a/TEST.G00", "/w/a/TEST.ini"},
        {"/w/a.b/test.uxp", "/w/a.b/TEST.G00", "/w/a.b/TEST.ini"},
        {"/w/a/TEST", "/w/a/TEST.G00", "/w/a/TEST.ini"},
        {"", "", ""},
    };
    machine_.Create();
    auto module = std::make_unique<LaserOutputModule>();
    module->Init(&machine_);
    Application().SetOutputModule(std::move(module));
    // One application goes through all the cases. The empty name comes last, so it must also clear
    // the names that the case before it left in the application and the output module.
    for (const Case& c : cases) {
        // The shell's door reaches the application.
        machine_.SetWorkName(c.work);
        EXPECT_EQ(Application().workName, c.work);
        EXPECT_EQ(Application().GetOutputFileName(), c.output) << c.work;
        EXPECT_EQ(Application().GetSettingsFileName(), c.settings) << c.work;
        EXPECT_EQ(Application().GetOutputModule()->fileName, c.output) << c.work;
    }
}

TEST_F(ApplicationTest, BeginWorkSwitchesTheOutputsThenHoldsForTheStartDelay) {
    win::SetClockRate(1000);
    Set("RUNTIMECFG", "StartWorkDelayTime", "2");
    machine_.Create();
    EXPECT_EQ(Application().startWorkDelay, 2);
    // The timer starts with values that cannot be mistaken for a reset one, so the zeros checked
    // below can only come from BeginWork.
    Application().workTimer.accumulatedSeconds = 99;
    Application().workTimer.counting = 1;
    const std::uint32_t before = win::GetTickCount();
    // The qualified call runs the base's own body even where the created application overrides it.
    // The same holds for EndWork in the next test.
    EXPECT_EQ(Application().LaserApplicationBase::BeginWork(), 1);
    // Only a lower bound is checked: StartWorkDelayTime is 2 seconds, hence 2000 ticks, and a wait
    // may run longer. The unsigned difference stays right if the tick count wraps in between.
    EXPECT_GE(win::GetTickCount() - before, 2000u);
    EXPECT_EQ(machine_.GetState(), MACHINE_RUNNING);
    EXPECT_EQ(Application().workTimer.accumulatedSeconds, 0);
    EXPECT_EQ(Application().workTimer.counting, 0);
    // The whole log is compared, so creating the machine must not have written an output either.
    // BeginWork drives outputs 3 and 9 to 0, and EndWork drives them back to 1.
    EXPECT_EQ(Tracking().log, (std::vector<std::string>{"WriteOutput(3,3,0)", "WriteOutput(9,9,0)"}));
}

TEST_F(ApplicationTest, EndWorkCountsOnlyARunningJobAndAlwaysSwitchesTheOutputsBack) {
    const auto work = (DataFolder() / "job.uxp").string();
    const auto twin = DataFolder() / "JOB.ini";
    // Idle has to come first. MachineHasWorkMinute lies in the settings file, which is not cleared
    // between the passes, so a "0" written by the running pass would spoil the "?" that the idle
    // pass expects.
    for (const std::int32_t state : {MACHINE_IDLE, MACHINE_RUNNING}) {
        SCOPED_TRACE(state);
        // The twin gets its name from the work: job.uxp leads to JOB.ini. It is removed so that a
        // count from an earlier pass cannot answer for this one.
        std::filesystem::remove(twin);
        machine_.Create();
        machine_.SetWorkName(work);
        Application().workOffsetX = 3;
        machine_.SetState(state);
        Application().workTimer.accumulatedSeconds = 61;
        EXPECT_EQ(Application().LaserApplicationBase::EndWork(), 1);
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
        EXPECT_EQ(Application().workOffsetX, 0.0);
        EXPECT_EQ(Tracking().log, (std::vector<std::string>{"WriteOutput(3,3,1)", "WriteOutput(9,9,1)"}));
        const bool counted = state == MACHINE_RUNNING;
        EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "OneWorkNeedTimes", "?", twin),
                  counted ? "61" : "?");
        // Written even when no whole minute passed, but only by a running job.
        EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "MachineHasWorkMinute", "?", SettingsFile()),
                  counted ? "0" : "?");
        // The next pass compares the card's whole log again, so it needs a machine whose card
        // carries none of this pass's entries.
        machine_.Destroy();
    }
}

// ---- hand move ----

// A coordinate system that logs the jogs it is asked for; a test's hook runs inside each jog as
// the wait of a real jog would run the polls.
class JogRecorder : public CoordSystem {
public:
    // The log is shared by all the recorders, since the machine makes and owns them and a test
    // never holds one. The id in each entry tells them apart. It outlives the machine, so SetUp
    // clears it.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    // The hook is static as well. It may capture a test's locals by reference, so SetUp empties it
    // before another test can jog.
    static std::function<void()>& DuringJog() {
        static std::function<void()> hook;
        return hook;
    }
    JogRecorder() { type = technics::kTwoAxisSystem; }
    int JogAxis1Plus(int fast, double step) override { return Jog("JogAxis1Plus", fast, step); }
    int JogAxis1Minus(int fast, double step) override { return Jog("JogAxis1Minus", fast, step); }
    int JogAxis2Plus(int fast, double step) override { return Jog("JogAxis2Plus", fast, step); }
    int JogAxis2Minus(int fast, double step) override { return Jog("JogAxis2Minus", fast, step); }
    int JogAxis3Plus(int fast, double step) override { return Jog("JogAxis3Plus", fast, step); }
    int JogAxis3Minus(int fast, double step) override { return Jog("JogAxis3Minus", fast, step); }
    int Deactivate() override {
        Log().push_back("Deactivate " + std::to_string(id));
        return 1;
    }

private:
    int Jog(const char* name, int fast, double step) {
        // The entry is logged before the hook runs, so whatever the hook causes, such as a
        // Deactivate, stands after its jog in the log. An entry reads "JogAxis1Plus 1 fast 1
        // 5.00": name, system, fast flag and step.
        Log().push_back(std::string(name) + " " + std::to_string(id) + " fast " + std::to_string(fast) + " " +
                        machine_test::Hundredths(step));
        // Calling an empty std::function throws, so the hook is tested first; most jogs run
        // without one.
        if (DuringJog()) DuringJog()();
        return 1;
    }
};

class HandMoveTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        RegisterCoordSystemCreator("JOGRECORDER", [] { return std::unique_ptr<CoordSystem>(new JogRecorder); });
        JogRecorder::Log().clear();
        JogRecorder::DuringJog() = nullptr;
        Set("MachineControl", "CoordSystemNumber", "2");
        Set("CoordSystem_0", "CoordSystem_Type", "JOGRECORDER");
        Set("CoordSystem_1", "CoordSystem_Type", "JOGRECORDER");
    }
    // The six axis inputs of a section, by their positions.
    static void SetAxisInputs(const std::string& section, const std::vector<int>& inputs) {
        // A key's place here is its index in an entry's axisInputs, so {-1, -1, -1, 2} puts input
        // 2 on HandMoveAxis2Reduce. A -1 fills a place that has no input, and a shorter list
        // leaves the later keys unwritten. The list may hold at most six inputs.
        const char* keys[] = {"HandMoveAxis1Increase", "HandMoveAxis1Reduce",   "HandMoveAxis2Increase",
                              "HandMoveAxis2Reduce",   "HandMoveAxis3Increase", "HandMoveAxis3Reduce"};
        for (std::size_t n = 0; n < inputs.size(); ++n) Set(section, keys[n], std::to_string(inputs[n]));
    }
    // Settings must be written before this call and inputs held after it, because the card comes
    // with the machine. Tests that call it once per case rely on the new card having no input
    // held.
    void Start() {
        machine_.Create();
        Tracking().log.clear();
    }
    void Hold(int input, int level = 1) { Tracking().inputLevels[input] = level; }
    HandMoveConfig& HandMove() { return machine_.HandMove(); }
};

TEST_F(HandMoveTest, EntriesNeedAnAxisInputAndAnExistingSystem) {
    // Section 0 has only a speed input; 1 is complete; 2 names a system the machine lacks.
    Set("MachineControl", "CoordSystemNumber", "3");
    Set("CoordSystem_2", "CoordSystem_Type", "NOSUCHTYPE");
    Set("HandMoveCoordSystem_0", "HandMoveSpeed", "4");
    SetAxisInputs("HandMoveCoordSystem_1", {-1, -1, -1, 2});
    SetAxisInputs("HandMoveCoordSystem_2", {1});
    SetAxisInputs("HandMoveCoordSystem_DEFAULT", {-1, -1, -1, -1, -1, 5});
    Start();
    const auto& entries = HandMove().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].coordSystem, 1);
    EXPECT_EQ(entries[0].axisInputs[3], 2);
    EXPECT_EQ(entries[1].coordSystem, kCurrentCoordSystem);
    EXPECT_EQ(entries[1].axisInputs[5], 5);
    // No test writes a step, so 5.0 is the default, and it is the 5.00 seen in the step jogs of
    // the next test.
    EXPECT_EQ(HandMove().GetStep(), 5.0);
    // A poll with an input of the skipped entry held does nothing.
    Hold(1);
    EXPECT_EQ(HandMove().Poll(), 0);
    EXPECT_TRUE(JogRecorder::Log().empty());
}

TEST_F(HandMoveTest, TheFirstActiveInputOfTheFirstEntryJogs) {
    // Entry of system 1: axis inputs 0..5, speed 6, step-or-continue 7. Default entry: axis 1 + on 8.
    SetAxisInputs("HandMoveCoordSystem_1", {0, 1, 2, 3, 4, 5});
    Set("HandMoveCoordSystem_1", "HandMoveSpeed", "6");
    Set("HandMoveCoordSystem_1", "HandMoveStepOrContinue", "7");
    SetAxisInputs("HandMoveCoordSystem_DEFAULT", {8});
    struct Case {
        std::vector<int> held;
        const char* jog;
    };
    // The order of the held inputs does not count: with 3 and 1 held, axis 1 minus wins as the
    // earlier place. Input 6 turns fast to 0. With 8 and 5 held, system 1 comes before the default
    // entry, and 8 alone jogs the current system 0.
    const Case cases[] = {
        {{0, 7}, "JogAxis1Plus 1 fast 1 5.00"},     {{3, 1, 7}, "JogAxis1Minus 1 fast 1 5.00"},
        {{2, 6, 7}, "JogAxis2Plus 1 fast 0 5.00"},  {{5, 4, 7}, "JogAxis3Plus 1 fast 1 5.00"},
        {{8, 5, 7}, "JogAxis3Minus 1 fast 1 5.00"}, {{8}, "JogAxis1Plus 0 fast 1 5.00"},
    };
    for (const Case& c : cases) {
        Start();
        for (const int input : c.held) Hold(input);
        EXPECT_EQ(HandMove().Poll(), 1);
        EXPECT_EQ(JogRecorder::Log(), std::vector<std::string>{c.jog});
        // The jog log is static, so Start does not clear it for the next case.
        JogRecorder::Log().clear();
    }
    // While the machine works on a card without on-the-fly changes, the input is taken, nothing moves.
    Start();
    Hold(0);
    machine_.SetInWork(1);
    EXPECT_EQ(HandMove().Poll(), 1);
    EXPECT_TRUE(JogRecorder::Log().empty());
    EXPECT_EQ(Application().offsetWorkSpeedPer, 1.0);
}

TEST_F(HandMoveTest, AContinuousJogRunsUntilTheFirstPollAfterRelease) {
    SetAxisInputs("HandMoveCoordSystem_0", {-1, -1, 2});
    Set("HandMoveCoordSystem_0", "HandMoveStepOrContinue", "7");
    Start();
    Hold(2);
    std::vector<int> innerPolls;
    // The hook polls again from inside the outer Poll, as a waiting jog would. The first inner
    // poll finds the input held, and the second finds it released and ends the jog, yet both
    // answer 1.
    JogRecorder::DuringJog() = [&] {
        // Held: the polls of the jog's wait start nothing more.
        innerPolls.push_back(HandMove().Poll());
        EXPECT_TRUE(HandMove().IsJogging());
        Hold(2, 0);
        innerPolls.push_back(HandMove().Poll());
        EXPECT_FALSE(HandMove().IsJogging());
    };
    EXPECT_EQ(HandMove().Poll(), 1);
    EXPECT_EQ(innerPolls, (std::vector<int>{1, 1}));
    // Without the step-or-continue input held, the jog is asked for 100000 instead of the step of
    // 5. The release then deactivates the system and stops the card once.
    EXPECT_EQ(JogRecorder::Log(), (std::vector<std::string>{"JogAxis2Plus 0 fast 1 100000.00", "Deactivate 0"}));
    EXPECT_EQ(std::count(Tracking().log.begin(), Tracking().log.end(), "Stop"), 1);
    EXPECT_EQ(HandMove().Poll(), 0);
}

TEST_F(HandMoveTest, DuringAJobTheButtonsTuneSpeedAndPowerOnCardsThatChangeOnTheFly) {
    SetAxisInputs("HandMoveCoordSystem_DEFAULT", {0, 1, 2, 3});
    struct Case {
        int cardType;
        int input;
        int polls;
        double speedFactor;
        double powerOffset;
        const char* lastSent;
    };
    // One poll takes the speed factor from 1 to 1.05, and 200 polls stop at the limits 10 and
    // 0.01. Three polls add 3 to the power, while 150 polls down stop at -100. The last two card
    // types take no changes in a job, so nothing may move.
    const Case cases[] = {
        {100102, 0, 1, 1.05, 0, "ChangeSpeed(1.05)"},
        {100102, 0, 200, 10.0, 0, "ChangeSpeed(10.00)"},
        {200001, 1, 200, 0.01, 0, "ChangeSpeed(0.01)"},
        {100102, 2, 3, 1.0, 3, "ChangePower(3.00)"},
        {200001, 3, 150, 1.0, -100, "ChangePower(-100.00)"},
        {200000, 0, 5, 1.0, 0, nullptr},
        {100101, 2, 5, 1.0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cardType);
        Start();
        // The type is set after Start, since Start makes the card anew.
        Tracking().cardType = c.cardType;
        machine_.SetInWork(1);
        Hold(c.input);
        for (int n = 0; n < c.polls; ++n) EXPECT_EQ(HandMove().Poll(), 1);
        EXPECT_NEAR(Application().offsetWorkSpeedPer, c.speedFactor, 1e-9);
        EXPECT_NEAR(Application().offsetLaserPower, c.powerOffset, 1e-9);
        std::vector<std::string> sent;
        for (const auto& entry : Tracking().log)
            if (entry.rfind("Change", 0) == 0) sent.push_back(entry);
        if (c.lastSent) {
            // A change is sent at every poll, even once the value has reached its limit, so 200
            // polls leave 200 entries.
            ASSERT_EQ(sent.size(), static_cast<std::size_t>(c.polls));
            EXPECT_EQ(sent.back(), c.lastSent);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_TRUE(JogRecorder::Log().empty());
    }
}

}  // namespace
}  // namespace machine
