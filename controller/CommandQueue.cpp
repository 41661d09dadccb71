#include "controller/CommandQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "controller/BoardChannel.h"
#include "controller/BoardMailbox.h"
#include "controller/CutPacking.h"
#include "controller/DeviceAccess.h"
#include "controller/ErrorReport.h"
#include "controller/LibraryState.h"
#include "controller/PathPlayback.h"
#include "controller/PausedLaser.h"
#include "platform/win/Clock.h"

namespace kmx {

namespace {

using namespace std::chrono_literals;

constexpr int kTriggered = 2;
constexpr int kUntriggered = 1;
constexpr int kBufferEmpty = 2;
constexpr int kNoRoom = 0;
constexpr int kTurnsBetweenRefreshes = 100;
constexpr int kSendAttempts = 10;
// A stop waits this long of the system clock for both board buffers to report empty.
constexpr uint32_t kStopSettleMs = 2000;
// A post to a full queue gives up when the sender has taken nothing for this long.
constexpr auto kFullQueueWait = 2s;

// Library counters of the sender thread.
constexpr int kCounterSenderEndings = 0;
constexpr int kCounterSenderTurns = 1;
constexpr int kCounterQueueLockMissed = 2;
constexpr int kCounterSendLockMissed = 3;
constexpr int kCounterStops = 9;

// command_fifo and the sender thread it feeds; the queue lock also guards starting and ending
// the thread, so that a post and the thread's decision to end never cross.
//
// The sender runs on a worker that outlives each run: a job that waits for the card after every
// short path starts the sender once per path, and creating a thread each time cost as much as
// sending the path. Between runs the worker waits for the next start; it ends with the library
// (RetireSenderWorker) or with this object.
struct CommandFifo {
    std::mutex mutex;
    std::condition_variable drained;
    std::deque<std::vector<int32_t>> nodes;
    size_t capacity = kDefaultQueueCapacity;
    std::thread worker;
    std::condition_variable wake;   // a run was asked for, or the worker is to end
    std::condition_variable ended;  // a run ended
    bool retire = false;

    ~CommandFifo() { Retire(); }

    // Ends a run under way and then the worker.
    void Retire() {
        std::thread ending;
        {
            std::lock_guard lock(mutex);
            retire = true;
            if (State().sender_state == kSenderRunning) State().sender_state = kSenderStopAsked;
            ending = std::move(worker);
        }
        wake.notify_all();
        if (ending.joinable()) ending.join();
        std::lock_guard lock(mutex);
        retire = false;
    }
};

CommandFifo& Fifo() {
    static CommandFifo fifo;
    return fifo;
}

void CountMotion(board_opcode opcode, bool batch) {
    if (OpcodeClass(opcode) != kClassMotion) return;
    (batch ? State().batch_counter : State().direct_counter)++;
}

// The host's half of the counter command: index 0 sets the direct counter, 1 the batch counter.
void ApplyCounterCommand(const board_command& cmd) {
    if (cmd.opcode != kOpSetCmdCounter) return;
    if (cmd.w(8) == 0) State().direct_counter = cmd.w(9);
    if (cmd.w(8) == 1) State().batch_counter = cmd.w(9);
}

// The board's half, once it has the command: it keeps the host's direct counter as its counter 1
// and the batch counter as its counter 0; a stop zeroes both.
void NoteBoardCounters(const board_command& cmd) {
    if (IsStopOpcode(cmd.opcode)) {
        note_counter_set(0, 0);
        note_counter_set(1, 0);
    }
    if (cmd.opcode != kOpSetCmdCounter) return;
    if (cmd.w(8) == 0 || cmd.w(8) == 1) note_counter_set(1 - cmd.w(8), cmd.w(9));
}

int SendOn(int channelId, const PackedFrame& frame) {
    BoardChannel& channel = Channel(channelId);
    if (channel.append(frame.view()) != kFrameTaken) return -1;
    return channel.send() == kChannelSent ? 0 : -1;
}

// After a stop both board buffers must report empty; a board that never does is not waited for
// forever.
int WaitForEmptyBuffers() {
    const uint32_t start = win::GetTickCount();
    for (;;) {
        if (read_board_register(kRegFifoRoom, 0) == kBufferEmpty &&
            read_board_register(kRegFifoRoom, 1) == kBufferEmpty)
            return 0;
        if (win::GetTickCount() - start >= kStopSettleMs) return -1;
        std::this_thread::yield();
    }
}

void StartSenderLocked(CommandFifo& fifo);

// The sender's bounded waits for the queue lock. A plain mutex tried in a loop rather than a
// timed mutex: its timed lock is invisible to ThreadSanitizer, which then reports the queue as
// unguarded.
std::unique_lock<std::mutex> LockWithin(std::mutex& mutex, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex, std::try_to_lock);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A poster holds the lock only for an append: yield first, nap only when that is not enough.
    for (int attempt = 0; !lock.owns_lock() && std::chrono::steady_clock::now() < deadline; ++attempt) {
        if (attempt < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(20us);
        lock.try_lock();
    }
    return lock;
}

// Appends a node, waiting while the sender drains a full queue. The batch counter rises under
// the lock, so the sender never sees the node without its count or the count without its node.
int Enqueue(const PackedFrame& frame, board_opcode opcode) {
    CommandFifo& fifo = Fifo();
    std::unique_lock lock(fifo.mutex);
    const auto hasRoom = [&] { return fifo.nodes.size() < fifo.capacity; };
    if (!hasRoom()) {
        if (State().senddata_flag == 0 || State().sender_state != kSenderRunning) return -1;
        if (!fifo.drained.wait_for(lock, kFullQueueWait, hasRoom)) return -1;
    }
    try {
        fifo.nodes.emplace_back(frame.words.begin(), frame.words.begin() + frame.size);
    } catch (const std::bad_alloc&) {
        report_fatal_error(kOutOfMemory);
        return -1;
    }
    CountMotion(opcode, true);
    if (State().senddata_flag != 0) StartSenderLocked(fifo);
    return 0;
}

// The sender thread's look at the board every hundred turns.
struct SenderView {
    int lastRoom = 0;
    int lastCounter = -1;
};

// A caller that finds the batch done reads the positions next, so they must never be older than
// the counter and statuses that said so: those are asked first, and the cycle is shown whole.
void RefreshForSender(SenderView& view) {
    const RegisterCycle cycle;
    view.lastCounter = refresh_board_register(kRegCommandCounter, 0);
    for (int axis = 2; axis <= 4; ++axis) refresh_board_register(kRegStatus, axis);
    for (int axis = 2; axis <= 4; ++axis)
        for (const int reg : {kRegAbsolutePosition, kRegRate}) refresh_board_register(reg, axis);
    refresh_board_register(kRegInputs, 0);
    refresh_board_register(kRegExtendedInputs, 0);
    refresh_board_register(kRegFifoRoom, 1);
    view.lastRoom = refresh_board_register(kRegFifoRoom, 0);
    refresh_board_info();
}

// Sends head nodes on channel 1: one while the board's batch FIFO is partly full, and while it
// is empty as many as the channel carries in one transfer, which the board takes whole; one
// transfer per node would hold the queue to a few thousand lines a second. A failed transfer is
// sent again from the same buffer, so the board never takes a frame twice. The number of nodes
// sent, 0 when every attempt failed.
size_t SendHeads(CommandFifo& fifo, bool boardEmpty) {
    BoardChannel& channel = Channel(kQueueChannel);
    size_t taken = 0;
    for (const std::vector<int32_t>& node : fifo.nodes) {
        if (taken > 0 && (!boardEmpty || channel.fill() + static_cast<int>(node.size()) > channel.capacity())) break;
        if (channel.append(node) != kFrameTaken) break;
        ++taken;
    }
    if (taken == 0) return 0;
    for (int attempt = 0; attempt < kSendAttempts; ++attempt)
        if (channel.send() == kChannelSent) return taken;
    channel.discard();
    return 0;
}

// Drained: nothing queued; Idle: nothing can go now.
enum class Turn { Next, Idle, Drained, Leave };

// Steps 6 to 9 of one turn: head nodes go out when the board has room for them.
Turn SendTurn(CommandFifo& fifo, SenderView& view) {
    if (State().senddata_flag == 0) return Turn::Idle;
    {
        const auto lock = LockWithin(fifo.mutex, 100ms);
        if (!lock.owns_lock()) {
            CountCounter(kCounterQueueLockMissed);
            return Turn::Next;
        }
        if (fifo.nodes.empty()) return Turn::Drained;
    }
    view.lastRoom = refresh_board_register(kRegFifoRoom, 0);
    if (view.lastRoom == kNoRoom) return Turn::Idle;
    const auto lock = LockWithin(fifo.mutex, 1000ms);
    if (!lock.owns_lock()) {
        CountCounter(kCounterSendLockMissed);
        return Turn::Next;
    }
    if (fifo.nodes.empty()) return Turn::Next;
    const size_t sent = SendHeads(fifo, view.lastRoom == kBufferEmpty);
    if (sent == 0) {
        State().send_failed = true;
        fifo.nodes.clear();
        fifo.drained.notify_all();
        return Turn::Leave;
    }
    fifo.nodes.erase(fifo.nodes.begin(), fifo.nodes.begin() + static_cast<std::ptrdiff_t>(sent));
    fifo.drained.notify_all();
    return Turn::Next;
}

// Once everything is handed to the board, the sender lives on only to see it executed, which it
// learns from its look every hundred turns. Its idle turns nap, so that look alone came
// milliseconds after the board had finished, and a job that waits for the card after every short
// path spent most of its time there. A waiting sender therefore also looks for the end after 1,
// 2, 4, ... 64 idle turns (LookForTheEnd).
class DrainedWatch {
public:
    // Called for every turn; true when the buffer state is to be read now.
    bool LookNow(bool drained) {
        if (!drained) {
            idleTurns_ = 0;
            return false;
        }
        ++idleTurns_;
        return idleTurns_ <= kLastEarlyLook && (idleTurns_ & (idleTurns_ - 1)) == 0;
    }

private:
    static constexpr int kLastEarlyLook = 64;
    int idleTurns_ = 0;
};

// The buffer state and, once the buffer is empty, the command counter, asked for the sender's
// own view only: the whole look would ask fourteen registers to end a wait that needs two. The
// cache stays as the last whole look left it, so a caller never pairs this counter with older
// statuses and positions; once the sender has ended on it, the caller asks the board itself.
void LookForTheEnd(SenderView& view) {
    const std::optional<int> room = ask_board_register(kRegFifoRoom, 0);
    if (!room) return;
    view.lastRoom = *room;
    if (view.lastRoom != kBufferEmpty) return;
    if (const std::optional<int> counter = ask_board_register(kRegCommandCounter, 0)) view.lastCounter = *counter;
}

// Sets the ended state under the queue lock and tells whoever waits for the end.
void EndRun(CommandFifo& fifo) {
    CountCounter(kCounterSenderEndings);
    State().sender_state = kSenderEnded;
    fifo.ended.notify_all();
}

void SenderLoop() {
    CommandFifo& fifo = Fifo();
    LibraryState& state = State();
    SenderView view;
    DrainedWatch watch;
    int turns = 0;
    for (;;) {
        if (state.sender_state == kSenderStopAsked || state.stop_request == 2) break;
        {
            // All work done: decided under the queue lock, so a post either comes before (and
            // the thread stays) or after the state reads ended (and the post starts it anew).
            std::lock_guard lock(fifo.mutex);
            if (fifo.nodes.empty() && !PlaybackPending() && view.lastRoom == kBufferEmpty &&
                state.batch_counter == view.lastCounter) {
                EndRun(fifo);
                return;
            }
        }
        CountCounter(kCounterSenderTurns);
        PlaybackTurn();
        if (++turns > kTurnsBetweenRefreshes) {
            RefreshForSender(view);
            turns = 0;
        }
        const Turn turn = SendTurn(fifo, view);
        if (turn == Turn::Leave) break;
        if (watch.LookNow(turn == Turn::Drained && !PlaybackPending())) {
            LookForTheEnd(view);
            continue;
        }
        // Nothing to send: leave the board and the caller the processor for a moment.
        if (turn == Turn::Idle || turn == Turn::Drained) std::this_thread::sleep_for(50us);
    }
    std::lock_guard lock(fifo.mutex);
    EndRun(fifo);
}

// One run of the sender per start; a stop asked before the run began ends it at its first turn.
void SenderWorker() {
    CommandFifo& fifo = Fifo();
    std::unique_lock lock(fifo.mutex);
    for (;;) {
        fifo.wake.wait(lock, [&] {
            return fifo.retire || State().sender_state == kSenderRunning || State().sender_state == kSenderStopAsked;
        });
        if (fifo.retire && State().sender_state != kSenderStopAsked) return;
        lock.unlock();
        SenderLoop();
        lock.lock();
    }
}

void StartSenderLocked(CommandFifo& fifo) {
    const int current = State().sender_state;
    if (current != kSenderIdle && current != kSenderEnded) return;
    State().sender_state = kSenderRunning;
    if (fifo.worker.joinable())
        fifo.wake.notify_one();
    else
        fifo.worker = std::thread(SenderWorker);
}

}  // namespace

bool IsStopOpcode(board_opcode opcode) {
    switch (opcode) {
    case kOpSuddenStop:
    case kOpSuddenStop2:
    case kOpSuddenStop3:
    case kOpDecelStop:
    case kOpDecelStop2:
    case kOpDecelStop3:
        return true;
    default:
        return false;
    }
}

bool IsImmediateOpcode(board_opcode opcode) {
    return IsStopOpcode(opcode) || opcode == kOpSetCmdCounter || opcode == kOpMoveResume || opcode == kOpMovePause;
}

int post_command(const board_command* cmd) {
    if (!cmd) return -1;
    LibraryState& state = State();
    const board_opcode opcode = cmd->opcode;
    const bool batch = state.batch_flag;
    const auto frame = pack_command(*cmd, batch);
    if (!frame) return -1;
    const bool trigger = OpcodeClass(opcode) == kClassTrigger;
    if (trigger || state.trigger_latch == kTriggered) {
        CountMotion(opcode, batch);
        SendOn(kTriggerChannel, *frame);
        state.trigger_latch = trigger ? kTriggered : kUntriggered;
        return 0;
    }
    if (batch && !IsImmediateOpcode(opcode)) {
        // A batch frame's lines were counted as they were packed.
        const int queued = state.batch_counter;
        const int result = Enqueue(*frame, opcode);
        if (result == 0) NoteQueuedCommand(*cmd, queued);
        return result;
    }
    CountMotion(opcode, batch);
    if (IsStopOpcode(opcode)) {
        state.batch_counter = 0;
        state.direct_counter = 0;
    }
    ApplyCounterCommand(*cmd);
    if (SendOn(kDirectChannel, *frame) != 0) return -1;
    NoteBoardCounters(*cmd);
    if (opcode == kOpSetLaserMode) NoteDirectLaserMode(cmd->w(kFirstIntegerWord));
    if (IsStopOpcode(opcode)) return WaitForEmptyBuffers();
    return 0;
}

void SendDirect(const board_command& command) {
    const auto frame = pack_command(command, false);
    if (frame) SendOn(kDirectChannel, *frame);
}

void flush_before_stops() {
    CountCounter(kCounterStops);
    // A stopped job does not resume: the laser a pause switched off stays off, and nothing
    // queued runs.
    ForgetQueuedLaser();
    StopSenderThread();
    ResetPathPlanner();
    CommandFifo& fifo = Fifo();
    {
        std::lock_guard lock(fifo.mutex);
        fifo.nodes.clear();
        fifo.drained.notify_all();
        // A post from another thread may have started a new sender meanwhile; its state stays.
        if (State().sender_state != kSenderRunning) State().sender_state = kSenderEnded;
    }
    EndCutPacking();
}

void StartSenderThread() {
    CommandFifo& fifo = Fifo();
    std::lock_guard lock(fifo.mutex);
    StartSenderLocked(fifo);
}

void StopSenderThread() {
    CommandFifo& fifo = Fifo();
    std::unique_lock lock(fifo.mutex);
    if (!fifo.worker.joinable()) return;
    if (State().sender_state == kSenderRunning) State().sender_state = kSenderStopAsked;
    fifo.ended.wait(lock, [] { return State().sender_state != kSenderStopAsked; });
}

void RetireSenderWorker() { Fifo().Retire(); }

bool SenderThreadRunning() { return State().sender_state == kSenderRunning; }

void SetQueueCapacity(size_t capacity) {
    CommandFifo& fifo = Fifo();
    std::lock_guard lock(fifo.mutex);
    fifo.capacity = capacity;
}

size_t QueueCapacity() {
    CommandFifo& fifo = Fifo();
    std::lock_guard lock(fifo.mutex);
    return fifo.capacity;
}

size_t QueuedCommands() {
    CommandFifo& fifo = Fifo();
    std::lock_guard lock(fifo.mutex);
    return fifo.nodes.size();
}

void ResetCommandQueue() {
    RetireSenderWorker();
    CommandFifo& fifo = Fifo();
    {
        std::lock_guard lock(fifo.mutex);
        fifo.nodes.clear();
        fifo.capacity = kDefaultQueueCapacity;
    }
    ReloadPathPlanner();
    for (int id = kQueueChannel; id <= kTriggerChannel; ++id) Channel(id).discard();
    Mailbox();
    BoardHolder();
    ClearRegisterCache();
}

}  // namespace kmx
