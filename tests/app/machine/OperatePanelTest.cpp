// The operate panel on the recording card: which command a poll runs for the inputs held, and
// its table of entries.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/OperatePanel.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/ProjectServices.h"
#include "tests/app/machine/MachineTestSupport.h"

namespace machine {
namespace {

// A machine built on one recording card, whose input levels the tests set by hand. Hold fixes the
// levels, SetState the starting state, and Poll or a command's Execute then changes the state that
// is checked.
class OperatePanelTest : public machine_test::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The panel's highest input is 16, so 17 inputs (0 to 16) are needed. The settings have to
        // be written before Create reads them.
        WriteRecordingMachine(2, 17, 10);
        machine_.Create();
        machine_.Hardware().InitAll();
    }
    void Hold(const std::set<int>& inputs) {
        // Every level is written, not just the held ones, so that an input held in an earlier case
        // is released again.
        for (int n = 0; n < 17; ++n) Card().inputLevels[n] = inputs.count(n) ? 1 : 0;
    }
    Machine machine_;
};

TEST_F(OperatePanelTest, StopLidAndPauseComeBeforeStart) {
    struct Case {
        const char* name;
        std::set<int> held;
        std::int32_t before;
        std::int32_t after;
    };
    // Stop wins over start, pause and lid; lid and pause win over start. The lid acts on a running
    // machine only: an idle one stays idle and a paused one stays paused.
    const Case cases[] = {
        {"stop held with start", {kStartInput, kStopInput}, MACHINE_RUNNING, MACHINE_IDLE},
        {"stop held with start while paused", {kStartInput, kStopInput}, MACHINE_PAUSED, MACHINE_IDLE},
        {"lid held with start", {kStartInput, kLidInput}, MACHINE_RUNNING, MACHINE_PAUSED},
        {"pause held with start", {kStartInput, kPauseInput}, MACHINE_RUNNING, MACHINE_PAUSED},
        {"stop held with pause and lid", {kPauseInput, kStopInput, kLidInput}, MACHINE_RUNNING, MACHINE_IDLE},
        {"lid while idle", {kLidInput}, MACHINE_IDLE, MACHINE_IDLE},
        {"lid while paused", {kLidInput}, MACHINE_PAUSED, MACHINE_PAUSED},
        {"start while running", {kStartInput}, MACHINE_RUNNING, MACHINE_RUNNING},
    };
    machine_.Panel().Enable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.held);
        // All cases share one machine, so the state left by the case before is replaced ahead of
        // the poll.
        machine_.SetState(c.before);
        machine_.Panel().Poll();
        EXPECT_EQ(machine_.GetState(), c.after);
    }
}

TEST_F(OperatePanelTest, ADisabledPanelReadsNothing) {
    Hold({kStopInput});
    machine_.SetState(MACHINE_RUNNING);
    Card().log.clear();
    // The held stop is ignored and Poll answers 0 until Enable is called; the same input then
    // stops the machine on the next poll.
    EXPECT_EQ(machine_.Panel().Poll(), 0);
    EXPECT_EQ(machine_.GetState(), MACHINE_RUNNING);
    EXPECT_TRUE(Card().log.empty());
    machine_.Panel().Enable();
    EXPECT_EQ(machine_.Panel().Poll(), 1);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

TEST_F(OperatePanelTest, NineEntriesOnTheirInputs) {
    std::vector<int> inputs;
    for (const auto& entry : machine_.Panel().entries) inputs.push_back(entry.inputId);
    // The order counts as well as the numbers: the checks below take the lid as the last entry and
    // input 14 as the one at index 6.
    EXPECT_EQ(inputs, (std::vector<int>{4, 5, 6, 11, 12, 13, 14, 15, 16}));
    const auto& lid = machine_.Panel().entries.back();
    EXPECT_EQ(lid.caption, "关盖保护");
    // The entry's caption and the command's own name are separate texts that differ in their first
    // character, so each is checked by itself.
    EXPECT_EQ(lid.command->GetName(), "盖盖保护");
    EXPECT_EQ(machine_.Panel().entries[6].command->GetGroupName(), "机械雕刻");
}

// A coordinate system that logs its datum run and its logic origin.
class HomingSystem : public CoordSystem {
public:
    // The list is static because the machine makes the system through the registered creator and
    // the test holds no pointer to it. It outlives each test and so has to be cleared before use.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    int GoHome(int mode) override {
        Calls().push_back("GoHome(" + std::to_string(mode) + ")");
        return 1;
    }
    void SetLogicOrigin(const AxisPoint& point) override {
        // Only the first two coordinates are logged, with their fractions cut off, so 0.9 would
        // read as 0.
        Calls().push_back("SetLogicOrigin(" + std::to_string(static_cast<int>(point[0])) + "," +
                          std::to_string(static_cast<int>(point[1])) + ")");
    }
    void GoLogicOrigin() override { Calls().push_back("GoLogicOrigin"); }
};

// The commands' own work, each reached through its input.
class OperateCommandTest : public OperatePanelTest {
protected:
    // The creator and the settings come before the base SetUp, because that one calls Create,
    // which builds the coordinate system from them. The base writes other keys and leaves these as
    // they are.
    void SetUp() override {
        machine::RegisterCoordSystemCreator("HOMING", [] { return std::unique_ptr<CoordSystem>(new HomingSystem); });
        Set("MachineControl", "CoordSystemNumber", "1");
        Set("CoordSystem_0", "CoordSystem_Type", "HOMING");
        OperatePanelTest::SetUp();
        HomingSystem::Calls().clear();
        // The hook records the mode and reads saveAnswer_ when it is called, so a test can have a
        // save refused by setting the member to 0 beforehand.
        orvane::TheProjectOperations().saveProject = [this](int mode) {
            saves_.push_back(mode);
            return saveAnswer_;
        };
        orvane::TheProjectOperations().syncDataAppFromMap = [this] { ++syncs_; };
        g_DataApp = &data_;
        // Drops what making and initialising the machine logged, so that the tests see only what
        // their commands send.
        Card().log.clear();
    }
    // The hooks capture this fixture and g_DataApp points to its member, so these globals are
    // reset before the fixture goes away.
    void TearDown() override {
        g_DataApp = nullptr;
        orvane::TheProjectOperations().saveProject = nullptr;
        orvane::TheProjectOperations().syncDataAppFromMap = nullptr;
        OperatePanelTest::TearDown();
    }
    // The panel made again, so that its commands read the settings written since.
    void Remake() { machine_.Panel().Create(&machine_); }
    // Take the reference again after Remake, since the panel's commands are made anew there. An
    // unknown input throws, so a wrong number ends the test instead of giving a null command.
    MachineCommand& Command(std::int16_t input) {
        for (auto& entry : machine_.Panel().entries)
            if (entry.inputId == input) return *entry.command;
        throw std::out_of_range("no such input");
    }

    std::vector<int> saves_;
    int saveAnswer_ = 1;
    int syncs_ = 0;
    orvane::EmptyDataSide data_;
};

TEST_F(OperateCommandTest, NamesGroupsAndWhetherEachMayActDuringAJob) {
    struct Case {
        std::int16_t input;
        const char* name;
        const char* group;
        int canRunWhileRunning;
    };
    const Case cases[] = {
        {4, "开始", "激光切割", 0},       {5, "暂停", "激光切割", 1},     {6, "停止", "激光切割", 1},
        {11, "回原点", "激光切割", 0},    {12, "走边框", "激光切割", 0},  {13, "激光点射", "激光切割", 0},
        {14, "XYZ轴对刀", "机械雕刻", 0}, {15, "Z轴对刀", "机械雕刻", 0}, {16, "盖盖保护", "激光切割", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineCommand& command = Command(c.input);
        EXPECT_EQ(command.GetName(), c.name);
        EXPECT_EQ(command.GetGroupName(), c.group);
        // Each command may run while idle or paused; the table's last column matters only for a
        // running machine, where pause, stop and lid alone may act.
        for (const std::int32_t state : {MACHINE_IDLE, MACHINE_PAUSED}) {
            machine_.SetState(state);
            EXPECT_EQ(command.CanRun(), 1);
        }
        machine_.SetState(MACHINE_RUNNING);
        EXPECT_EQ(command.CanRun(), c.canRunWhileRunning);
        // Being available is a separate answer from CanRun: it stays 1 even for a command that may
        // not run now.
        EXPECT_EQ(command.IsAvailable(), 1);
    }
}

// With a debounce time a stop of a working machine acts at once, also right after start-up; only
// a repeat while the machine is idle already is dropped.
TEST_F(OperateCommandTest, StopActsOnAWorkingMachineAtOnceAndDropsIdleRepeats) {
    Set("MachineControl", "MachineInputIODelay", "2");
    Remake();
    MachineCommand& stop = Command(kStopInput);
    EXPECT_EQ(stop.inputDelay, 2);
    // The three stops follow each other without a wait, well within the delay of 2, and each must
    // still take effect.
    for (const std::int32_t state : {MACHINE_RUNNING, MACHINE_PAUSED, MACHINE_RUNNING}) {
        machine_.SetState(state);
        stop.Execute();
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    }
    // One back is less than the delay of 2, so the idle repeat is still too early. The shift also
    // makes the check tell: an accepted repeat would set lastTrigger to the present time, which
    // differs from the shifted value.
    stop.lastTrigger -= 1;
    const std::int32_t accepted = stop.lastTrigger;
    stop.Execute();
    EXPECT_EQ(stop.lastTrigger, accepted);
}

TEST_F(OperateCommandTest, StartResumesWithoutSavingAndAStartRefusedBySaveDoesNothing) {
    MachineCommand& start = Command(kStartInput);
    machine_.SetState(MACHINE_PAUSED);
    start.Execute();
    EXPECT_EQ(machine_.GetState(), MACHINE_RUNNING);
    // A second start on a running machine changes nothing, as StartCmdDoPause is not set here.
    start.Execute();
    EXPECT_EQ(machine_.GetState(), MACHINE_RUNNING);
    EXPECT_TRUE(saves_.empty());
    machine_.SetState(MACHINE_IDLE);
    // Only a start from idle saves first. The refused save is asked for once, and then neither the
    // state nor the card's log may change.
    saveAnswer_ = 0;
    start.Execute();
    EXPECT_EQ(saves_, std::vector<int>{orvane::kSaveForOutput});
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_TRUE(Card().log.empty());
}

TEST_F(OperateCommandTest, HeldStartTogglesPauseOncePerInputDelay) {
    Set("MachineControl", "MachineInputIODelay", "5");
    Set("MachineControl", "StartCmdDoPause", "1");
    Remake();
    MachineCommand& start = Command(kStartInput);
    machine_.SetState(MACHINE_RUNNING);
    start.Execute();
    EXPECT_EQ(machine_.GetState(), MACHINE_RUNNING);  // within the delay of the panel's creation
    // Moving the last trigger back by the whole delay of 5 stands for the time passing, so the
    // test need not wait.
    start.lastTrigger -= 5;
    start.Execute();
    EXPECT_EQ(machine_.GetState(), MACHINE_PAUSED);
}

// The start input is the first active one while a job runs, so the poll hands it to the start
// command even though start may not begin a job now; with StartCmdDoPause it pauses, and a go-home
// input held with it does not run instead.
TEST_F(OperateCommandTest, APolledStartPausesARunningJobWhenAskedTo) {
    struct Case {
        const char* name;
        std::set<int> held;
        const char* doPause;
        std::int32_t after;
    };
    const Case cases[] = {
        {"start", {kStartInput}, "1", MACHINE_PAUSED},
        {"start and go home", {kStartInput, 11}, "1", MACHINE_PAUSED},
        {"start without pausing", {kStartInput}, "0", MACHINE_RUNNING},
    };
    Set("MachineControl", "MachineInputIODelay", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("MachineControl", "StartCmdDoPause", c.doPause);
        // StartCmdDoPause is read when the commands are made, so each case needs a new panel,
        // whose creation also starts the delay again. That is why lastTrigger is moved back after
        // this.
        Remake();
        machine_.Panel().Enable();
        Command(kStartInput).lastTrigger -= 1;
        HomingSystem::Calls().clear();
        Hold(c.held);
        machine_.SetState(MACHINE_RUNNING);
        // Poll answers 1 even where the start leaves the machine running: the input was handed to
        // its command, which is all the result tells.
        EXPECT_EQ(machine_.Panel().Poll(), 1);
        EXPECT_EQ(machine_.GetState(), c.after);
        EXPECT_TRUE(HomingSystem::Calls().empty());
        EXPECT_TRUE(saves_.empty());
    }
}

TEST_F(OperateCommandTest, GoHomeRunsTheDatumAndOnlyWhenAskedGoesToTheTableOrigin) {
    Command(11).Execute();
    EXPECT_EQ(HomingSystem::Calls(), std::vector<std::string>{"GoHome(0)"});
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_EQ(syncs_, 0);
    // Without this key the run above ended after the datum, with no sync. With it the order is
    // datum, origin set, then the move there, with one sync in all.
    Set("MachineControl", "AfterGoHomeToLogicHome", "1");
    Remake();
    HomingSystem::Calls().clear();
    data_.Fields().tableOriginX = 100;
    Command(11).Execute();
    EXPECT_EQ(HomingSystem::Calls(), (std::vector<std::string>{"GoHome(0)", "SetLogicOrigin(0,0)", "GoLogicOrigin"}));
    EXPECT_EQ(syncs_, 1);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

TEST_F(OperateCommandTest, LaserShotFiresWithGasAndTheToolSettingCommandsDoNothing) {
    // Outputs 1 and 2 go on before output 0, and output 0 goes off before output 2, so output 0 is
    // on only while both others are. Output 1 is not switched off by the shot.
    Command(13).Execute();
    EXPECT_EQ(Card().log, (std::vector<std::string>{"WriteOutput(1,1,1)", "WriteOutput(2,2,1)", "WriteOutput(0,0,1)",
                                                    "WriteOutput(0,0,0)", "WriteOutput(2,2,0)"}));
    Card().log.clear();
    for (const std::int16_t input : {14, 15}) Command(input).Execute();
    EXPECT_TRUE(Card().log.empty());
    EXPECT_TRUE(HomingSystem::Calls().empty());
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

}  // namespace
}  // namespace machine
