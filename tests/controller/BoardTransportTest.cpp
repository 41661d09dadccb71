// The mailbox handshakes, the channels and the register cache against the simulated board,
// with the board's faults injected.
#include <set>
#include <thread>

#include "tests/controller/BoardFixture.h"

#include "controller/BoardChannel.h"
#include "controller/BoardCommand.h"
#include "controller/BoardMailbox.h"
#include "controller/BoardOpcodes.h"

namespace {

using namespace kmx;
using drv::BoardFault;
using drv::SimulatedBoard;
using drv::TraceKind;
using kmx::testing::BoardTest;

// Each case starts with an open, idle board and an empty trace, because OpenBoard clears what the
// start settings left there. Frame and event counts therefore cover the case alone.
class BoardTransport : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        Configure([](drv::BoardOptions&) {});
        OpenBoard();
    }

    // Packs a three-word move without the batch bit, appends it to the direct channel and sends it
    // at once. The result is that of the send, so a caller can tell a failed transfer from a
    // refused frame.
    static int SendDirect(int axis, int distance) {
        const auto frame = pack_command(MakeBoardCommand(kOpConPmove, {axis, distance}), false);
        EXPECT_EQ(Channel(kDirectChannel).append(frame->view()), kFrameTaken);
        return Channel(kDirectChannel).send();
    }

    // A frame of `length` words whose fixed length the opcode gives.
    static std::vector<int32_t> Frame(int length) {
        std::vector<int32_t> frame(length, 7);
        // The top byte counts the words after the first: a frame of 19 words carries 18 there. The
        // remaining words are filler.
        frame[0] = static_cast<int32_t>(static_cast<uint32_t>(length - 1) << 24 | kClassTrigger);
        return frame;
    }
};

// The repetition must stay inside the handshake: the trace shows one 0x96 event for the one
// injected fault, yet a single frame.
TEST_F(BoardTransport, BadDataChecksumIsSentAgainAndExecutedOnce) {
    SimulatedBoard::InjectFault(BoardFault::BadDataChecksum);
    EXPECT_EQ(SendDirect(2, 100), kChannelSent);
    const auto frames = Records(TraceKind::Frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].words, (std::vector<uint32_t>{kOpConPmove, 2, 100}));
    EXPECT_EQ(Events(0, 0x96), 1);
}

// Two restarts are injected, and both must be absorbed by the same send without a second frame
// reaching the board.
TEST_F(BoardTransport, RestartAtTheHeaderStartsTheTransferAgain) {
    SimulatedBoard::InjectFault(BoardFault::RestartAtHeader, 2);
    EXPECT_EQ(SendDirect(3, -5), kChannelSent);
    EXPECT_EQ(Records(TraceKind::Frame).size(), 1u);
    EXPECT_EQ(Events(0, 0x69), 2);
}

// The spoilt reply must not reach the caller; the repetition shows on handshake 1, the one used
// for reads, not on handshake 0.
TEST_F(BoardTransport, BadReplyChecksumIsAskedAgainAndAnsweredRight) {
    SimulatedBoard::SetRegister(kRegAbsolutePosition, 2, -4711);
    SimulatedBoard::InjectFault(BoardFault::BadReplyChecksum);
    EXPECT_EQ(read_board_register(kRegAbsolutePosition, 2), -4711);
    EXPECT_EQ(Events(1, 0x96), 1);
}

TEST_F(BoardTransport, SilentBoardEndsTheTransferWithItsErrorWord) {
    // Only this one transfer meets silence, so the second send below finds a board that answers.
    SimulatedBoard::InjectFault(BoardFault::Silence);
    EXPECT_EQ(SendDirect(2, 1), kChannelSendFailed);
    EXPECT_TRUE(HistoryHolds(kCommandTransferFailed));
    // The board sees the abandon in its own time: on a loaded machine after the host gave up.
    ASSERT_TRUE(SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(Events(0, 0xAA), 1);
    // State 1, the host's header byte, nothing from the board.
    EXPECT_EQ(static_cast<uint32_t>(CounterValues()[7]), 0x13C00u);
    // A failed send keeps the three words in the channel. Sending again needs no new append, and
    // the board still gets the frame once.
    EXPECT_EQ(Channel(kDirectChannel).fill(), 3);  // kept for another try
    EXPECT_EQ(Channel(kDirectChannel).send(), kChannelSent);
    EXPECT_EQ(Records(TraceKind::Frame).size(), 1u);
}

TEST_F(BoardTransport, StatusIsCachedOnlyWhenWholeAndNonzero) {
    // While the sender counts as running, read_board_register answers from the cache; while idle
    // it asks the board. Switching the state for one read lets the case compare the two.
    const auto cached = [] {
        State().sender_state = kSenderRunning;
        const int value = read_board_register(kRegStatus, 2);
        State().sender_state = kSenderIdle;
        return value;
    };
    SimulatedBoard::SetRegister(kRegStatus, 2, 0x31);
    EXPECT_EQ(read_board_register(kRegStatus, 2), 0x31);
    EXPECT_EQ(cached(), 0x31);

    SimulatedBoard::SetRegister(kRegStatus, 2, 0x77);
    // The caller still gets the value that was read, 0x77, but a status whose complement does not
    // match must not replace the cached 0x31.
    SimulatedBoard::InjectFault(BoardFault::WrongStatusComplement);
    EXPECT_EQ(read_board_register(kRegStatus, 2), 0x77);
    EXPECT_EQ(cached(), 0x31);

    // A zero status is likewise returned but not cached.
    SimulatedBoard::SetRegister(kRegStatus, 2, 0);
    EXPECT_EQ(read_board_register(kRegStatus, 2), 0);
    EXPECT_EQ(cached(), 0x31);
}

TEST_F(BoardTransport, ARefreshCycleIsShownWhenItEnds) {
    const auto cached = [](int reg) {
        State().sender_state = kSenderRunning;
        const int value = read_board_register(reg, 2);
        State().sender_state = kSenderIdle;
        return value;
    };
    SimulatedBoard::SetRegister(kRegAbsolutePosition, 2, 999);
    SimulatedBoard::SetRegister(kRegStatus, 2, 0x31);
    // Outside a cycle each refresh shows in the cache at once, which sets the earlier moment to
    // 0x31 and 999.
    refresh_board_register(kRegAbsolutePosition, 2);
    refresh_board_register(kRegStatus, 2);
    SimulatedBoard::SetRegister(kRegAbsolutePosition, 2, 1000);
    SimulatedBoard::SetRegister(kRegStatus, 2, 0x11);
    {
        // Refreshes inside this scope return the new values to their caller, but the cache shows
        // them to others only when the object is destroyed. A reader thus never combines a new
        // status with an old position.
        const RegisterCycle cycle;
        EXPECT_EQ(refresh_board_register(kRegStatus, 2), 0x11);
        EXPECT_EQ(refresh_board_register(kRegAbsolutePosition, 2), 1000);
        // Another reader still sees the earlier moment whole.
        std::pair<int, int> seen;
        // The thread is joined inside the scope, so its reads are certain to happen before the
        // cycle ends.
        std::thread([&] { seen = {cached(kRegStatus), cached(kRegAbsolutePosition)}; }).join();
        EXPECT_EQ(seen, std::make_pair(0x31, 999));
    }
    EXPECT_EQ(cached(kRegStatus), 0x11);
    EXPECT_EQ(cached(kRegAbsolutePosition), 1000);
}

TEST_F(BoardTransport, InputsAreAskedThroughTheDataWordWithTheirSelector) {
    SimulatedBoard::SetRegister(kRegDataWord, 0x1000, 0x5A);
    EXPECT_EQ(read_board_register(kRegInputs, 0x1000), 0x5A);
    SimulatedBoard::SetRegister(kRegDataWord, 0x1000, 0x5B);
    // Selector 0 stands for the one used last, 0x1000. Since the word was changed in between, 0x5B
    // also proves that the board was asked again.
    EXPECT_EQ(refresh_board_register(kRegInputs, 0), 0x5B);  // the remembered selector
}

TEST_F(BoardTransport, TriggerChannelSendsBeforeAFrameThatDoesNotFit) {
    BoardChannel& channel = Channel(kTriggerChannel);
    EXPECT_EQ(channel.append(Frame(19)), kFrameTaken);
    EXPECT_EQ(channel.fill(), 19);
    EXPECT_TRUE(Records(TraceKind::Frame).empty());
    // Together the frames would need 39 words, more than the channel holds, so the waiting 19 are
    // sent first and only the new 20 remain.
    EXPECT_EQ(channel.append(Frame(20)), kFrameTaken);
    EXPECT_EQ(channel.fill(), 20);
    const auto sent = Records(TraceKind::Frame, kTriggerChannel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words.size(), 19u);

    // One opcode word, one count word and 512 data words make 514. This frame does not fit even an
    // empty channel, so it is refused, and the channel must still send and empty normally
    // afterwards.
    std::vector<int32_t> block(514, 0);
    block[0] = static_cast<int32_t>(kOpWriteDataBlock);
    block[1] = 512;
    EXPECT_EQ(channel.append(block), kFrameRefused);
    EXPECT_EQ(channel.send(), kChannelSent);
    EXPECT_EQ(channel.fill(), 0);
}

TEST_F(BoardTransport, EmptyTransferCompletes) {
    EXPECT_EQ(Mailbox().send_board_command(kDirectChannel, 0, nullptr), 0);
    EXPECT_EQ(Records(TraceKind::Frame).size(), 0u);
}

// Each thread has its own axis and counts its distance up, so every pair of axis and distance may
// occur once. A repeated frame fails the insert, a lost one leaves the set below 20000.
TEST_F(BoardTransport, TwoThreadsSendAndAskWithoutLosingOrRepeating) {
    constexpr int kRounds = 10000;
    SimulatedBoard::SetRegister(kRegAbsolutePosition, 4, 99);
    // Both threads add to this count, so it has to be atomic.
    std::atomic<int> wrongAnswers{0};
    const auto work = [&](int axis) {
        for (int i = 0; i < kRounds; ++i) {
            if (SendDirect(axis, i) != kChannelSent) ++wrongAnswers;
            if (read_board_register(kRegAbsolutePosition, 4) != 99) ++wrongAnswers;
        }
    };
    std::thread other(work, 3);
    work(2);
    other.join();
    EXPECT_EQ(wrongAnswers, 0);
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const auto& frame : Records(TraceKind::Frame))
        EXPECT_TRUE(seen.insert({frame.words[1], frame.words[2]}).second);
    EXPECT_EQ(seen.size(), 2u * kRounds);
}

}  // namespace
