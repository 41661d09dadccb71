// The operate panel on the recording card: which command a poll runs for the inputs held, and
// its table of entries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/OperatePanel.h"
#include "tests/app/machine/MachineTestSupport.h"

namespace machine {
namespace {

class OperatePanelTest : public machine_test::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        WriteRecordingMachine(2, 17, 10);
        machine_.Create();
        machine_.Hardware().InitAll();
    }
    void Hold(const std::set<int>& inputs) {
        for (int n = 0; n < 17; ++n) Card().inputLevels[n] = inputs.count(n) ? 1 : 0;
    }
    Machine machine_;
};

TEST_F(OperatePanelTest, StopLidAndPauseComeBeforeStartAndOnlyEnabledCommandsAct) {
    struct Case {
        const char* name;
        std::set<int> held;
        std::int32_t before;
        std::int32_t after;
    };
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
        machine_.SetState(c.before);
        machine_.Panel().Poll();
        EXPECT_EQ(machine_.GetState(), c.after);
    }
}

TEST_F(OperatePanelTest, ADisabledPanelReadsNothing) {
    Hold({kStopInput});
    machine_.SetState(MACHINE_RUNNING);
    Card().log.clear();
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
    EXPECT_EQ(inputs, (std::vector<int>{4, 5, 6, 11, 12, 13, 14, 15, 16}));
    const auto& lid = machine_.Panel().entries.back();
    EXPECT_EQ(lid.caption, "关盖保护");
    EXPECT_EQ(lid.command->GetName(), "盖盖保护");
    EXPECT_EQ(machine_.Panel().entries[6].command->GetGroupName(), "机械雕刻");
}

}  // namespace
}  // namespace machine
