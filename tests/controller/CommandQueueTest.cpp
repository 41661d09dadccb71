// The host queue and the sender thread against the simulated board: counting, the channels,
// transfer failures, stops, pause and resume, and a full queue.
#include <numeric>

#include "tests/controller/QueueFixture.h"

#include "controller/BoardOpcodes.h"
#include "controller/LibraryState.h"

namespace {

using namespace kmx;
using drv::SimulatedBoard;
using kmx::testing::OpenBoardTest;

class CommandQueue : public OpenBoardTest {};

TEST_F(CommandQueue, DirectMoveGoesOutAtOnceAndIsDoneOnceExecuted) {
    set_batch_flag(0);
    EXPECT_EQ(con_pmove(2, 100), 0);
    const auto frames = FramesOf(2, kOpConPmove);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].words, (std::vector<uint32_t>{0x02010000, 0x00000002, 0x00000064}));
    EXPECT_EQ(State().direct_counter, 1);
    EXPECT_TRUE(WaitFor([] { return check_done(2) == 0; }));
    EXPECT_EQ(ExecutedOf(kOpConPmove).size(), 1u);
}

TEST_F(CommandQueue, ZeroMovesComeBeforeTheAxisChecks) {
    EXPECT_EQ(fast_pmove(7, 0), 0);
    EXPECT_EQ(con_pmove(7, 10), -1);
    EXPECT_EQ(con_line2(2, 5, 1, 5), -1);
    EXPECT_EQ(check_limit(5), -2);
    EXPECT_EQ(check_done(5), -2);
    int pos = 7;
    EXPECT_EQ(get_abs_pos(5, &pos), -1);
    EXPECT_EQ(pos, 0);
    EXPECT_TRUE(Records(drv::TraceKind::Frame).empty());
    EXPECT_EQ(QueuedCommands(), 0u);
}

TEST_F(CommandQueue, TriggerAndTheCommandAfterItUseTheTriggerChannel) {
    EXPECT_EQ(trig_position(2, 500, 1), 0);
    EXPECT_EQ(con_pmove(3, 10), 0);
    EXPECT_EQ(con_pmove(3, 20), 0);
    EXPECT_EQ(FramesOf(3, kOpTrigPosition | kBatchBit).size(), 1u);
    EXPECT_EQ(FramesOf(3, kOpConPmove | kBatchBit).size(), 1u);
    EXPECT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    EXPECT_EQ(FramesOf(1, kOpConPmove | kBatchBit).size(), 1u);
    EXPECT_EQ(get_cmd_counter(), 2);
}

class QueueOnInstantBoard : public OpenBoardTest {
protected:
    void ShapeBoard(drv::BoardOptions& options) override { options.instantMotion = true; }
};

TEST_F(QueueOnInstantBoard, FailedTransfersAreSentAgainAndRunOnce) {
    constexpr int kLines = 10000;
    SimulatedBoard::InjectFault(drv::BoardFault::Silence, 5);
    for (int i = 1; i <= kLines; ++i) ASSERT_EQ(fast_line2(2, i, 3, -1), 0);
    // Each silent board costs the mailbox its full wait before the transfer is abandoned.
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }, std::chrono::seconds(600)));
    EXPECT_EQ(get_cmd_counter(), kLines);
    EXPECT_EQ(FramesOf(1, kOpFastLine2 | kBatchBit).size(), static_cast<size_t>(kLines));
    const auto lines = ExecutedOf(kOpFastLine2);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(lines[i].arguments[1], i + 1) << i;
    EXPECT_EQ(Events(0, 0xAA), 5);
    EXPECT_FALSE(State().send_failed);
}

TEST_F(QueueOnInstantBoard, FullQueueRefusesAndLosesNothing) {
    SetQueueCapacity(4);
    ASSERT_EQ(set_senddata_flag(0), 0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(con_pmove(2, i), 0);
    EXPECT_EQ(con_pmove(2, 5), -1);
    EXPECT_EQ(QueuedCommands(), 4u);
    EXPECT_EQ(State().batch_counter, 4);
    ASSERT_EQ(set_senddata_flag(1), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    const auto moves = ExecutedOf(kOpConPmove);
    ASSERT_EQ(moves.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(moves[i].arguments[1], i + 1);
}

// A caller that waits for the card after every short path waits for the sender to see the board
// done. Its look at the board every hundred turns came milliseconds after the board had finished
// (its idle turns nap); a sender with nothing left to hand over looks at once.
TEST_F(QueueOnInstantBoard, TheSenderSeesAFinishedQueueWithoutWaitingForItsHundredTurnLook) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const double turnsBefore = CounterValues()[1];
        ASSERT_EQ(fast_line2(2, 10, 3, 5), 0);
        ASSERT_TRUE(WaitFor([] { return !SenderThreadRunning(); }));
        EXPECT_LT(CounterValues()[1] - turnsBefore, 100.0);
        EXPECT_EQ(check_batch_done(), 0);
    }
}

class QueueOnSmallFifo : public OpenBoardTest {
protected:
    void ShapeBoard(drv::BoardOptions& options) override { options.batchFifoCapacity = 2; }
};

TEST_F(QueueOnSmallFifo, FastProducerLosesNothing) {
    constexpr int kMoves = 300;
    SetQueueCapacity(8);
    for (int i = 1; i <= kMoves; ++i) ASSERT_EQ(con_pmove(2, i % 7 + 1), 0) << i;
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    const auto moves = ExecutedOf(kOpConPmove);
    ASSERT_EQ(moves.size(), static_cast<size_t>(kMoves));
    for (int i = 0; i < kMoves; ++i) ASSERT_EQ(moves[i].arguments[1], (i + 1) % 7 + 1);
}

TEST_F(CommandQueue, PauseHoldsAndResumeRunsEachLineOnce) {
    constexpr int kLines = 200;
    for (int i = 1; i <= kLines; ++i) ASSERT_EQ(con_line2(2, 20, 3, i), 0);
    ASSERT_TRUE(WaitFor([] { return !ExecutedOf(kOpConLine2).empty(); }));
    ASSERT_EQ(move_pause(), 0);
    // While it holds, a stretch of board time passes without a line ending.
    const size_t held = ExecutedOf(kOpConLine2).size();
    const uint32_t pausedAt = win::GetTickCount();
    ASSERT_TRUE(WaitFor([&] { return win::GetTickCount() - pausedAt > 200; }));
    EXPECT_EQ(ExecutedOf(kOpConLine2).size(), held);
    ASSERT_EQ(move_resume(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    const auto lines = ExecutedOf(kOpConLine2);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(lines[i].arguments[2], i + 1);
}

TEST_F(CommandQueue, StopEndsTheRunningLineAndNothingAfterIt) {
    win::SetClockRate(1.0);
    constexpr int kLines = 10000;
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(fast_line2(2, 30, 3, 40), 0);
    ASSERT_TRUE(WaitFor([] { return ExecutedOf(kOpFastLine2).size() >= 3; }));
    ASSERT_EQ(decel_stop3(2, 3, 4), 0);
    EXPECT_EQ(QueuedCommands(), 0u);
    EXPECT_EQ(check_buffer(0), 2);
    EXPECT_EQ(check_buffer(1), 2);
    ASSERT_TRUE(WaitFor([] { return !SimulatedBoard::Busy(); }));
    const auto stops = ExecutedOf(kOpDecelStop3);
    ASSERT_EQ(stops.size(), 1u);
    const auto lines = ExecutedOf(kOpFastLine2);
    EXPECT_LT(lines.size(), static_cast<size_t>(kLines));
    int cut = 0;
    for (const auto& line : lines) {
        EXPECT_LE(line.boardTime, stops[0].boardTime);
        cut += line.cutShort ? 1 : 0;
    }
    EXPECT_LE(cut, 1);
    EXPECT_EQ(State().batch_counter, 0);
    EXPECT_EQ(get_cmd_counter(), 0);
    EXPECT_EQ(check_batch_done(), 0);
}

TEST_F(CommandQueue, ABoardOpenedAgainIsDoneOnceItRanWhatItWasSent) {
    // Work before the second opening leaves counts on both sides; the board's reset clears its own.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        if (opening > 0) {
            ASSERT_EQ(init_board(), 0);
        }
        ASSERT_EQ(fast_line2(2, 10, 3, 5), 0);
        set_batch_flag(0);
        ASSERT_EQ(con_pmove(2, 10), 0);
        EXPECT_TRUE(WaitFor([] { return check_batch_done() == 0; }, std::chrono::seconds(10)));
        EXPECT_TRUE(WaitFor([] { return check_done(2) == 0; }, std::chrono::seconds(10)));
    }
}

TEST_F(CommandQueue, StopRightAfterOpeningKeepsTheDefaults) {
    ASSERT_EQ(init_board(), 0);
    ASSERT_EQ(decel_stop(2), 0);
    // Six settings for each axis, the vector's two speeds and the laser mode, then the stop.
    const auto frames = Records(drv::TraceKind::Frame, 2);
    ASSERT_EQ(frames.size(), 22u);
    size_t defaults = 0;
    for (const auto& record : drv::SimulatedBoard::Trace())
        if (record.kind == drv::TraceKind::Executed && (record.opcode & 0xFF) != kClassStop) ++defaults;
    EXPECT_EQ(defaults, 21u);
}

TEST_F(CommandQueue, CounterCommandSetsTheHostAndTheBoard) {
    set_batch_flag(0);
    EXPECT_EQ(set_cmd_counter(0, 5), 0);
    EXPECT_EQ(State().direct_counter, 5);
    EXPECT_EQ(check_done(2), 0);
    EXPECT_EQ(set_cmd_counter(1, 5), 0);
    EXPECT_EQ(State().batch_counter, 5);
    EXPECT_EQ(check_batch_done(), 0);
    EXPECT_EQ(get_cmd_counter(), 5);
    EXPECT_EQ(set_cmd_counter(2, 5), -1);
    EXPECT_EQ(reset_cmd_counter(), 0);
    EXPECT_EQ(get_cmd_counter(), 0);
    EXPECT_EQ(check_done(2), 0);
}

}  // namespace

// A caller that sets the counters (or stops) and then waits for the next batch compared that
// batch's count with the board's count of the batch before, which the register cache still held
// while the sender ran: the same number of lines was "done" before the board had run one, and
// after the board ran them it counted more than the host and was never done again.
TEST_F(CommandQueue, ABatchAfterTheCountersChangedIsDoneOnlyOnceTheBoardRanIt) {
    struct Case {
        const char* name;
        std::function<int()> change;
    };
    const Case cases[] = {{"reset", [] { return reset_cmd_counter(); }},
                          {"set", [] { return set_cmd_counter(1, 0); }},
                          {"stop", [] { return decel_stop3(2, 3, 4); }}};
    size_t ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(fast_line2(2, 10, 3, 5), 0);
        ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
        ASSERT_EQ(ExecutedOf(kOpFastLine2).size(), ++ran);
        ASSERT_EQ(c.change(), 0);
        // The board holds the next line until it resumes.
        ASSERT_EQ(move_pause(), 0);
        ASSERT_EQ(fast_line2(2, 10, 3, 5), 0);
        ASSERT_TRUE(SenderThreadRunning());
        EXPECT_EQ(check_batch_done(), 1);
        ASSERT_EQ(move_resume(), 0);
        ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
        EXPECT_EQ(ExecutedOf(kOpFastLine2).size(), ++ran);
        EXPECT_EQ(get_cmd_counter(), State().batch_counter);
    }
}
