#include "controller/BoardChannel.h"

#include <map>
#include <thread>

#include "controller/BoardMailbox.h"
#include "controller/BoardOpcodes.h"
#include "controller/DeviceAccess.h"
#include "controller/ErrorReport.h"
#include "controller/LibraryState.h"

namespace kmx {

namespace {

constexpr int kChannelCapacity = 1028;
constexpr int kTriggerCapacity = 20;
constexpr int kFirstAxis = 2;
constexpr int kAxes = 3;

// The opcodes whose frames carry their own word count, with or without the batch bit.
bool IsVariableLengthOpcode(uint32_t opcode) {
    const board_opcode plain = opcode & ~kBatchBit;
    return plain == kOpWriteDataBlock || plain == kOpWritePowerData || plain == kOpWritePowerTab ||
           plain == kOpBatchFrame;
}

// The cache of channel 2, shared by the caller's thread and the sender thread.
struct RegisterCache {
    std::mutex mutex;
    std::array<int32_t, kAxes> absolute{}, relative{}, rate{}, status{}, encoder{};
    std::array<int32_t, 2> fifoRoom{2, 2};
    std::array<int32_t, 2> counter{};
    // 0xF00, 0x1000, 0x2000: the value and the index or selector last asked.
    std::map<int, std::pair<int32_t, int32_t>> selected;

    int32_t* PerAxis(int reg, int axis) {
        if (axis < kFirstAxis || axis >= kFirstAxis + kAxes) return nullptr;
        const int i = axis - kFirstAxis;
        switch (reg) {
        case kRegAbsolutePosition:
            return &absolute[i];
        case kRegRelativePosition:
            return &relative[i];
        case kRegRate:
            return &rate[i];
        case kRegStatus:
            return &status[i];
        case kRegEncoder:
            return &encoder[i];
        default:
            return nullptr;
        }
    }

    static bool Selected(int reg) { return reg == kRegDataWord || reg == kRegInputs || reg == kRegExtendedInputs; }

    // The cached answer; `otherIndex` is what 0x500 and 0x800 give for an index other than 0, 1.
    int32_t Answer(int reg, int index, int32_t otherIndex) {
        std::lock_guard lock(mutex);
        if (int32_t* entry = PerAxis(reg, index)) return *entry;
        if (reg == kRegFifoRoom || reg == kRegCommandCounter) {
            if (index != 0 && index != 1) return otherIndex;
            return reg == kRegFifoRoom ? fifoRoom[index] : counter[index];
        }
        if (Selected(reg)) {
            auto& [value, selector] = selected[reg];
            selector = index;
            return value;
        }
        return 0;
    }

    // `countersSetBefore`: CountersSet() read before the query was made.
    void Store(int reg, int index, const int32_t* reply, uint64_t countersSetBefore) {
        std::lock_guard lock(mutex);
        if (cycleThread == std::this_thread::get_id()) {
            held.push_back({reg, index, {reply[0], reply[1]}});
            return;
        }
        if (reg == kRegCommandCounter && countersSetBefore != countersSet) return;
        StoreLocked(reg, index, reply);
    }

    void BeginCycle() {
        std::lock_guard lock(mutex);
        cycleThread = std::this_thread::get_id();
        cycleCountersSet = countersSet;
    }

    void EndCycle() {
        std::lock_guard lock(mutex);
        cycleThread = {};
        for (const HeldStore& store : held)
            if (store.reg != kRegCommandCounter || cycleCountersSet == countersSet)
                StoreLocked(store.reg, store.index, store.reply.data());
        held.clear();
    }

    // The board takes the counter command at once, so the cache shows the new value at once: a
    // caller that sets the counters and then waits for the batch would otherwise compare its
    // fresh count with the count of the batch before and could find a batch done that had not
    // begun. A counter read before the command is older than it and never stored after it.
    void SetCounter(int index, int32_t value) {
        std::lock_guard lock(mutex);
        counter[static_cast<size_t>(index)] = value;
        ++countersSet;
    }
    uint64_t CountersSet() {
        std::lock_guard lock(mutex);
        return countersSet;
    }

    int32_t RememberedSelector(int reg) {
        std::lock_guard lock(mutex);
        return selected[reg].second;
    }
    int32_t RememberedValue(int reg) {
        std::lock_guard lock(mutex);
        return selected[reg].first;
    }

private:
    struct HeldStore {
        int reg;
        int index;
        std::array<int32_t, 2> reply;
    };

    void StoreLocked(int reg, int index, const int32_t* reply) {
        if (reg == kRegStatus) {
            // A status is kept only when the board sent it whole: nonzero, with its complement.
            if (reply[0] != 0 && reply[1] == ~reply[0])
                if (int32_t* entry = PerAxis(reg, index)) *entry = reply[0];
            return;
        }
        if (int32_t* entry = PerAxis(reg, index))
            *entry = reply[0];
        else if (reg == kRegFifoRoom && (index == 0 || index == 1))
            fifoRoom[index] = reply[0] & 0xFF;
        else if (reg == kRegCommandCounter && (index == 0 || index == 1))
            counter[index] = reply[0];
        else if (Selected(reg))
            selected[reg] = {reply[0], index};
    }

    // The thread whose refreshes are held until its cycle ends, and what they brought.
    std::thread::id cycleThread;
    std::vector<HeldStore> held;
    // Counter commands sent so far, and how many had been sent when the open cycle began.
    uint64_t countersSet = 0;
    uint64_t cycleCountersSet = 0;
};

RegisterCache& Cache() {
    static RegisterCache cache;
    return cache;
}

bool SenderRunning() { return State().sender_state.load() == kSenderRunning; }

// A live query of one register: 0 done with reply[0] (and the status complement in reply[1]).
int QueryRegister(int reg, int index, std::array<int32_t, 2>& reply) {
    const bool selected = reg == kRegInputs || reg == kRegExtendedInputs;
    const int queried = selected ? kRegDataWord : reg;
    const int id = queried | static_cast<int>(static_cast<uint32_t>(index & 0xFF) << 24);
    const int count = reg == kRegStatus ? 2 : 1;
    reply = {index, 0};
    return Mailbox().query_board(id, count, reply.data());
}

// The live query of a refresh; a failure is counted (counter 5, and its result in counter 6).
bool RefreshQuery(int reg, int index, std::array<int32_t, 2>& reply) {
    const int result = QueryRegister(reg, index, reply);
    if (result == 0) return true;
    CountCounter(5);
    SetCounter(6, result);
    return false;
}

}  // namespace

int PackedFrameLength(std::span<const int32_t> frame) {
    if (frame.empty()) return 0;
    const uint32_t opcode = static_cast<uint32_t>(frame[0]);
    if (IsVariableLengthOpcode(opcode)) return frame.size() > 1 ? frame[1] + 2 : 2;
    return static_cast<int>(opcode >> 24) + 1;
}

BoardChannel::BoardChannel(int id, int capacity) : id_(id), capacity_(capacity) { buffer_.reserve(capacity); }

int BoardChannel::fill() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(buffer_.size());
}

int BoardChannel::append(std::span<const int32_t> frame) {
    const int length = PackedFrameLength(frame);
    if (length <= 0 || length > capacity_ || static_cast<size_t>(length) > frame.size()) return kFrameRefused;
    std::lock_guard lock(mutex_);
    if (static_cast<int>(buffer_.size()) + length > capacity_)
        if (SendLocked() != kChannelSent) return kChannelSendFailed;
    buffer_.insert(buffer_.end(), frame.begin(), frame.begin() + length);
    return kFrameTaken;
}

int BoardChannel::send() {
    std::lock_guard lock(mutex_);
    return SendLocked();
}

void BoardChannel::discard() {
    std::lock_guard lock(mutex_);
    buffer_.clear();
}

int BoardChannel::SendLocked() {
    const int count = static_cast<int>(buffer_.size());
    const int result = Mailbox().send_board_command(id_, count, buffer_.data());
    if (result != 0) {
        CountCounter(8);
        SetCounter(9, count);
        SetCounter(7, result);
        report_fatal_error(kCommandTransferFailed);
        return kChannelSendFailed;
    }
    buffer_.clear();
    return kChannelSent;
}

BoardChannel& Channel(int id) {
    static BoardChannel channels[] = {
        {kQueueChannel, kChannelCapacity}, {kDirectChannel, kChannelCapacity}, {kTriggerChannel, kTriggerCapacity}};
    return channels[id - 1];
}

int read_board_register(int reg, int index) {
    if (!BoardHolder().is_open()) return 1;
    RegisterCache& cache = Cache();
    if (SenderRunning()) return cache.Answer(reg, index, 0);
    const uint64_t countersSet = cache.CountersSet();
    std::array<int32_t, 2> reply;
    const int result = QueryRegister(reg, index, reply);
    if (result != 0) {
        CountCounter(3);
        SetCounter(4, result);
        return cache.Answer(reg, index, 1);
    }
    cache.Store(reg, index, reply.data(), countersSet);
    return reply[0];
}

int refresh_board_register(int reg, int index) {
    if (!BoardHolder().is_open()) return 1;
    RegisterCache& cache = Cache();
    if (RegisterCache::Selected(reg)) {
        index = cache.RememberedSelector(reg);
        if (index == 0) return cache.RememberedValue(reg);
    }
    const uint64_t countersSet = cache.CountersSet();
    std::array<int32_t, 2> reply;
    if (!RefreshQuery(reg, index, reply)) return cache.Answer(reg, index, 1);
    cache.Store(reg, index, reply.data(), countersSet);
    return reply[0];
}

void note_counter_set(int index, int value) {
    if (index == 0 || index == 1) Cache().SetCounter(index, value);
}

std::optional<int> ask_board_register(int reg, int index) {
    std::array<int32_t, 2> reply;
    if (!BoardHolder().is_open() || !RefreshQuery(reg, index, reply)) return std::nullopt;
    return reply[0];
}

bool refresh_board_info() {
    std::array<int32_t, kBoardInfoWords> block{};
    if (Mailbox().query_board(kRegBoardInfo, kBoardInfoWords, block.data()) != 0) return false;
    for (int i = 0; i < kBoardInfoWords; ++i) State().board_info[i] = block[i];
    return true;
}

std::array<int32_t, 10> read_board_info() {
    if (!SenderRunning()) refresh_board_info();
    std::array<int32_t, kBoardInfoWords> block{};
    for (int i = 0; i < kBoardInfoWords; ++i) block[i] = State().board_info[i];
    return block;
}

RegisterCycle::RegisterCycle() { Cache().BeginCycle(); }

RegisterCycle::~RegisterCycle() { Cache().EndCycle(); }

void ClearRegisterCache() {
    RegisterCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.absolute = cache.relative = cache.rate = cache.status = cache.encoder = {};
    cache.fifoRoom = {2, 2};
    cache.counter = {};
    cache.selected.clear();
}

}  // namespace kmx
