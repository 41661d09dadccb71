// The PCI card over the controller library and the simulated board, driven through the machine's
// hardware list and its wait: moves end where they were sent, a closed board ends the wait with
// one message, home searches end on the board's switches, and a stop keeps every command that
// another thread sends meanwhile out of the library's queue. Labelled threads: the library's
// sender thread and the board's firmware thread run beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/machine/cards/Step40Card.h"
#include "controller/kmx40ls.h"
#include "tests/app/machine/BoardTestSupport.h"

namespace machine {
namespace {

constexpr std::int16_t kX = 0, kY = 1;  // object ids of axes 2 and 3

class Step40BoardTest : public machine_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        Set("MachineControl", "MachineAXISNumber", "2");
        Set("MotionAxis_0", "MotionCard_axisOID", "2");
        Set("MotionAxis_1", "MotionCard_axisOID", "3");
        StartMachine({300.0, 200.0, std::nullopt});
    }
    Step40Card& Card() { return dynamic_cast<Step40Card&>(*Hardware().Cards().at(0)); }
};

TEST_F(Step40BoardTest, ALineEndsWhereItWasSentOnceTheWaitIsDone) {
    Hardware().SetVectorProfile(1000, 20000, 200000, kX, kY);
    ASSERT_EQ(Hardware().MoveLine2(kX, 1000, kY, 500), 1);
    Hardware().StartSending();
    machine_.SetState(MACHINE_RUNNING);
    EXPECT_EQ(machine_.WaitMotionDone(), 1);
    const auto motions = Motions();
    ASSERT_FALSE(motions.empty());
    EXPECT_EQ(motions.back().positions, (std::array<int32_t, 3>{1000, 500, 0}));
    EXPECT_EQ(Hardware().GetPosition(kX), 1000);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Step40BoardTest, AClosedBoardEndsTheWaitWithOneMessage) {
    kmx::StopSenderThread();
    kmx::CloseBoard();
    EXPECT_EQ(Card().IsDone(), -1);
    machine_.SetState(MACHINE_RUNNING);
    EXPECT_EQ(machine_.WaitMotionDone(), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Motion card error, the work is stopped !"}));
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

TEST_F(Step40BoardTest, HomeSearchesEndOnTheSwitchesAndAStopEndsASearchForGood) {
    Hardware().SetMoveMode(kX, 0);
    machine_.SetState(MACHINE_RUNNING);
    ASSERT_EQ(Hardware().HomeAxis(kX, 1, 0), 1);
    ASSERT_EQ(machine_.WaitMotionDone(), 1);
    EXPECT_EQ(Hardware().GetPosition(kX), -1000000 + 300);
    // The datum: the counter set where the switch stopped the axis (the library's register cache
    // shows it once its sender has looked again).
    Hardware().SetPosition(kX, 1234);
    ASSERT_EQ(machine_.WaitMotionDone(), 1);
    for (int tries = 0; tries < 3000 && Hardware().GetPosition(kX) != 1234; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Hardware().GetPosition(kX), 1234);

    // The Y search runs away from its switch until the operator stops the machine.
    onPump_ = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (Hardware().GetPosition(kY) < -1000000 + -100) machine_.SetState(MACHINE_IDLE);
    };
    ASSERT_EQ(Hardware().HomeAxis(kY, -1, 0), 1);
    EXPECT_EQ(machine_.WaitMotionDone(), 0);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    const auto stopped = Motions();
    ASSERT_FALSE(stopped.empty());
    EXPECT_TRUE(stopped.back().cutShort);
    EXPECT_LT(stopped.back().positions[1], -1000000 - 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Motions().size(), stopped.size());
    EXPECT_EQ(Hardware().GetPosition(kX), 1234);
    EXPECT_TRUE(Messages().empty());
}

// A second thread sends lines until one is refused, which only a stop under way does; none of
// its lines is left in the library's queue, and nothing moves after the stop.
TEST_F(Step40BoardTest, AStopLeavesNothingOfTheStoppedJobQueued) {
    Hardware().SetVectorProfile(1000, 4000, 40000, kX, kY);
    Hardware().StartSending();
    std::atomic<bool> refused{false};
    std::atomic<bool> running{true};
    std::thread sender([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; running && std::chrono::steady_clock::now() - start < std::chrono::seconds(130); ++i) {
            if (Card().MoveLine2(2, (i % 2) * 400, 3, 0) == -1) {
                refused = true;
                return;
            }
        }
    });
    // A stop refuses only while it runs; under load the sender may miss many such windows, so the
    // operator stops again until a line of the sender's has met one. A quiet machine needs one.
    const auto start = std::chrono::steady_clock::now();
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Card().Stop();
    } while (!refused && std::chrono::steady_clock::now() - start < std::chrono::seconds(120));
    running = false;
    sender.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(kmx::QueuedCommands(), 0u);
    const auto afterStop = Motions().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Motions().size(), afterStop);
    EXPECT_EQ(Card().IsDone(), 1);
}

// A single-axis move in the tracking mode waits for the open path to run out, and the path runs
// whether the job had started the move before it was described (in the gap that the sender has
// ended in) or not at all yet. A path left unplayed would end the wait with the card's error
// after the still-watch, which the fast clock brings within a fraction of a second.
TEST_F(Step40BoardTest, ASingleAxisMoveInATrackingListRunsTheOpenPathFirst) {
    struct Case {
        const char* name;
        bool startedBefore;
    };
    const Case cases[] = {{"the move not started yet", false}, {"the move started before the path", true}};
    win::SetClockRate(100.0);
    int x = 0, z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drv::SimulatedBoard::ClearTrace();
        machine_.SetState(MACHINE_RUNNING);
        Hardware().SetMoveMode(kX, 2);
        Hardware().StartSending();
        if (c.startedBefore) {
            Hardware().StartMove();
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (kmx::SenderThreadRunning() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_FALSE(kmx::SenderThreadRunning());
        }
        Hardware().SetVectorProfile(1000, 20000, 200000, kX, kY);
        ASSERT_EQ(Hardware().MoveLine2(kX, x += 400, kY, 300), 1);
        ASSERT_EQ(Hardware().MoveLine2(kX, x += 400, kY, 0), 1);
        const int zBefore = z;
        ASSERT_EQ(Card().MoveAxis(4, z += 250), 1);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(Card().KeptPosition(4), z);
        const auto motions = Motions();
        const auto lift = std::find_if(motions.begin(), motions.end(),
                                       [&](const drv::TraceRecord& m) { return m.positions[2] != zBefore; });
        ASSERT_NE(lift, motions.end());
        ASSERT_NE(lift, motions.begin());
        EXPECT_EQ((lift - 1)->positions, (std::array<int32_t, 3>{x, 0, zBefore}));
        EXPECT_EQ(motions.back().positions, (std::array<int32_t, 3>{x, 0, z}));
        Hardware().FinishPath();
        Hardware().StartMove();
        EXPECT_EQ(machine_.WaitMotionDone(), 1);
        Hardware().SetMoveMode(kX, 1);
    }
}

// A board that stands with its batch unfinished (held here after its first line, as a board
// that lost part of a batch stands) ends the wait with the card's error after a bounded time;
// a board that stands because it was sent a long delay is waited for. The clock runs fast, so
// the bound of board time passes in a fraction of a second.
TEST_F(Step40BoardTest, ABatchTheBoardDoesNotFinishEndsInTheCardErrorAfterABoundedWait) {
    struct Case {
        const char* name;
        bool boardHolds;
        double delaySeconds;
        int waited;
        std::vector<std::string> messages;
    };
    const double longDelay = 1.5 * BoardStillWatch::kStillLimitMs / 1000.0;
    const Case cases[] = {{"long delay", false, longDelay, 1, {}},
                          {"held board", true, 0.0, 0, {"Motion card error, the work is stopped !"}}};
    win::SetClockRate(100.0);
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drv::SimulatedBoard::ClearTrace();
        if (c.boardHolds)
            drv::SimulatedBoard::HoldWhen([](const std::vector<drv::TraceRecord>& trace) {
                for (const auto& record : trace)
                    if (record.kind == drv::TraceKind::Executed && (record.opcode & 0xFF) == 0) return true;
                return false;
            });
        Hardware().SetVectorProfile(1000, 20000, 200000, kX, kY);
        ASSERT_EQ(Hardware().MoveLine2(kX, x += 500, kY, 0), 1);
        if (c.delaySeconds > 0) {
            ASSERT_EQ(Hardware().Delay(c.delaySeconds), 1);
        }
        ASSERT_EQ(Hardware().MoveLine2(kX, x += 500, kY, 0), 1);
        Hardware().StartSending();
        // Without a bound the wait would last for ever: the test gives up long after it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        onPump_ = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (std::chrono::steady_clock::now() > giveUp) machine_.SetState(MACHINE_IDLE);
        };
        machine_.SetState(MACHINE_RUNNING);
        EXPECT_EQ(machine_.WaitMotionDone(), c.waited);
        onPump_ = nullptr;
        EXPECT_EQ(Messages(), c.messages);
        if (c.boardHolds) {
            EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
        }
    }
}

}  // namespace
}  // namespace machine
