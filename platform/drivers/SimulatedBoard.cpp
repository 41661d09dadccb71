#include "platform/drivers/SimulatedBoard.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/drivers/BoardMachine.h"
#include "platform/drivers/DeviceIo.h"
#include "platform/win/Clock.h"

namespace drv {

namespace {

constexpr int kFaultKinds = 6;
constexpr int kBoardInfoWords = 10;
constexpr uint32_t kFlashReadService = 0xB00;
constexpr uint32_t kFlashWriteService = 0xA00;
constexpr uint32_t kFlashSecondWriteService = 0xC00;
constexpr uint32_t kStatusRegister = 0x400;
constexpr uint32_t kBoardInfoQuery = 0x10000;
constexpr int kMaxReplyWords = 1024;
constexpr int kMaxCommandWords = 2000;
// While it has work of its own (a boot to wait for, motion to run, a transfer its thread
// carries), the firmware looks this often. Standing idle it rests until the host wakes it: the
// host serves its mail in lent turns and wakes the board when a lent turn leaves motion running
// or when it wrote the reset words. The rest is bounded all the same, so that a host that wrote
// the mail and neither lent a turn nor woke the board is served, only late.
constexpr auto kIdleNap = std::chrono::microseconds(200);
constexpr auto kLongestRest = std::chrono::seconds(1);
// From its creation or a reset until it has booted, the board paces the system clock: the clock
// runs at most this far past the firmware's last look. A real board's processor never waits for
// the host's, so the host's waits for the reset and the boot (steps of 250 ms, an answer within 3
// seconds) must not run out while this thread waits for a processor, however high the clock's rate.
constexpr uint32_t kStartUpLeadMilliseconds = 100;

const std::string kInterfacePath = std::string("\\\\?\\pci#ven_10b5&dev_9050#0#") + kBoardInterfaceClass;

// Handshake bytes of the mailbox.
constexpr uint32_t kReady = 0x55;
constexpr uint32_t kHeader = 0x3C;
constexpr uint32_t kData = 0x5A;
constexpr uint32_t kReply = 0xA5;
constexpr uint32_t kReplyDone = 0xC3;
constexpr uint32_t kResend = 0x96;
constexpr uint32_t kRestart = 0x69;
constexpr uint32_t kAbandon = 0xAA;

constexpr uint32_t kBooted = 0x5555;

// The variant firmware's exchange transfers: their windows in data window words, each a 16-word
// header (word 1 the data count, word 15 the negated sum of words 0 to 14) and the data after it.
constexpr int kDownloadWindow = 5096;
constexpr int kUploadWindow = 7144;
constexpr int kExchangeHeaderWords = 16;
constexpr uint32_t kHostStart = 0xAAAA;
// The host's mails.
constexpr uint32_t kHostDownloadHeader = 1, kHostUploadHeader = 2, kHostDownloadData = 3, kHostReplyTaken = 4,
                   kHostReplyRefused = 5, kHostBackToReady = 6, kHostDownloadDone = 8, kHostSendReply = 9;
// The board's mails, in bits 8 to 15.
constexpr uint32_t kExchangeReady = 0x100, kDownloadHeaderTaken = 0x300, kDownloadHeaderRefused = 0x400,
                   kDownloadDataRefused = 0x500, kDownloadDataTaken = 0x600, kUploadHeaderTaken = 0x700,
                   kUploadHeaderRefused = 0x800, kReplyWritten = 0x900;
// Header word 0 of the information uploads.
constexpr uint32_t kFirmwareUpload = 0xFF020000, kHardwareUpload = 0xFF030000, kSerialUpload = 0xFF000300;

bool IsVariableLengthOpcode(uint32_t opcode) {
    const uint32_t plain = opcode & ~0x40u;
    return plain == 0x80000106 || plain == 0x80000A06 || plain == 0x80000B06 || plain == 0x80000906;
}

// What tests set up, kept apart from the board so that it outlives boards and threads.
struct Bench {
    std::mutex mutex;
    BoardOptions options;
    std::map<std::pair<uint32_t, int64_t>, int32_t> registers;
    std::array<int32_t, kBoardInfoWords> info{};
    std::vector<TraceRecord> trace;
    std::vector<uint32_t> flashLog;
    std::array<std::atomic<int>, kFaultKinds> faults{};
    // The axes and FIFOs; they keep their positions from one opening of the board to the next.
    BoardMachine machine;
};

// Never destroyed: the firmware thread and a library unloading at exit may still reach it.
Bench& TheBench() {
    static Bench* bench = new Bench;
    return *bench;
}

bool TakeFault(BoardFault fault) {
    std::atomic<int>& count = TheBench().faults[static_cast<int>(fault)];
    int left = count.load();
    while (left > 0)
        if (count.compare_exchange_weak(left, left - 1)) return true;
    return false;
}

void RecordLocked(Bench& bench, TraceRecord record) {
    record.boardTime = win::GetTickCount();
    if (bench.options.trace) bench.trace.push_back(std::move(record));
}

void Record(TraceRecord record) {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    RecordLocked(bench, std::move(record));
}

enum class CommandStage { Ready, Restart, Silent, Header, Resend, Accepted };
enum class QueryStage { Ready, Restart, Header, Replied, Resend, Done };
enum class ExchangeStage { Starting, Ready, DownloadHeader, DownloadData, UploadHeader, Replied, Refused };

class Board {
public:
    explicit Board(const BoardOptions& options) : options_(options) {
        bar0_.assign(kBar0Words, 0);
        for (auto& bar : smallBars_) bar.assign(kSmallBarWords, 0);
        {
            Bench& bench = TheBench();
            std::lock_guard lock(bench.mutex);
            bench.machine.Configure(options);
            bench.machine.Restart(win::GetTickCount());
        }
        startUpPacer_.emplace(kStartUpLeadMilliseconds);
        firmware_ = std::thread([this] { Run(); });
    }
    ~Board() {
        stop_ = true;
        Wake();
        firmware_.join();
    }

    RegionAddresses Addresses() {
        RegionAddresses addresses;
        addresses.bar[0] = reinterpret_cast<uint64_t>(bar0_.data());
        for (int i = 0; i < 3; ++i) addresses.bar[i + 1] = reinterpret_cast<uint64_t>(smallBars_[i].data());
        return addresses;
    }

    bool Idle() const { return idle_.load(); }

    // A turn of the firmware on a host thread that waits for the mailbox: the board serves the
    // mail and runs its motion at once, as a board with a processor of its own would, instead of
    // waiting until its thread gets a processor. Only a booted board takes lent turns; false
    // when it took none (not booted, in reset, or its own thread is in a turn). The firmware's
    // resting thread is woken when the turn leaves motion for it to run, or finds the board
    // reset.
    bool LentTurn() {
        std::unique_lock turn(turn_, std::try_to_lock);
        if (!turn.owns_lock()) return false;
        if (!booted_ || Load(kResetControlWord) != 0) {
            WakeIfResting();
            return false;
        }
        ServeMail();
        if (AdvanceMotion()) WakeIfResting();
        return true;
    }

    // The host wrote words that the firmware acts on by itself.
    void Wake() {
        {
            std::lock_guard lock(bell_);
            rung_ = true;
        }
        bellRung_.notify_one();
    }

    uint64_t ThreadTurns() const { return threadTurns_.load(); }

private:
    uint32_t Load(int word) { return std::atomic_ref<uint32_t>(bar0_[word]).load(); }
    void Store(int word, uint32_t value) { std::atomic_ref<uint32_t>(bar0_[word]).store(value); }
    uint32_t Window(int i) { return Load(kWindowBase + i); }

    void Run() {
        while (!stop_) {
            if (startUpPacer_) startUpPacer_->Beat();
            bool rest = false;
            {
                std::lock_guard turn(turn_);
                const bool transfer = Step();
                const bool motion = booted_ && AdvanceMotion();
                // Decided under the turn, so that a lent turn after it sees the rest and wakes it.
                rest = resting_ = booted_ && !transfer && !motion;
            }
            threadTurns_.fetch_add(1, std::memory_order_relaxed);
            const std::chrono::microseconds wait = rest ? kLongestRest : kIdleNap;
            std::unique_lock lock(bell_);
            bellRung_.wait_for(lock, wait, [this] { return rung_ || stop_; });
            rung_ = false;
        }
    }

    void WakeIfResting() {
        if (!resting_) return;
        resting_ = false;
        Wake();
    }

    // True while the machine has motion running or commands waiting.
    bool AdvanceMotion() {
        Bench& bench = TheBench();
        std::lock_guard lock(bench.mutex);
        bench.machine.Advance(win::GetTickCount(), bench.trace);
        return bench.machine.Busy();
    }

    // One look at the board words; true when a transfer is under way.
    bool Step() {
        const uint32_t resetControl = Load(kResetControlWord);
        if (resetControl != 0) {
            if (!inReset_) {
                inReset_ = true;
                booted_ = false;
                if (!startUpPacer_) startUpPacer_.emplace(kStartUpLeadMilliseconds);
                waitingBoot_ = false;
                Store(kBoardMailWord, 0);
                Bench& bench = TheBench();
                std::lock_guard lock(bench.mutex);
                bench.machine.Restart(win::GetTickCount());
            }
            return false;
        }
        if (inReset_) {
            inReset_ = false;
            waitingBoot_ = true;
            bootAt_ = win::GetTickCount() + static_cast<uint32_t>(options_.bootDelay.count());
        }
        if (waitingBoot_ && !options_.neverBoots && static_cast<int32_t>(win::GetTickCount() - bootAt_) >= 0) {
            waitingBoot_ = false;
            booted_ = true;
            startUpPacer_.reset();
            command_ = CommandStage::Ready;
            query_ = QueryStage::Ready;
            commandReply_ = kReady;
            queryReply_ = kReady;
            exchange_ = ExchangeStage::Starting;
            Store(kBoardMailWord, kBooted);
        }
        if (!booted_) return false;
        return ServeMail();
    }

    // The mailbox part of a look; true when a transfer is under way.
    bool ServeMail() {
        if (options_.exchangeFirmware) return ServeExchange();
        const uint32_t hostMail = Load(kHostMailWord);
        const uint32_t oldMail = commandReply_ | queryReply_ << 8;
        StepCommand(hostMail & 0xFF);
        StepQuery((hostMail >> 8) & 0xFF);
        const uint32_t mail = commandReply_ | queryReply_ << 8;
        if (mail != oldMail) Store(kBoardMailWord, mail);
        const bool busy = command_ != CommandStage::Ready || query_ != QueryStage::Ready;
        idle_ = !busy;
        return busy || mail != oldMail;
    }

    void Event(int handshake, uint32_t byte) {
        TraceRecord record;
        record.kind = TraceKind::Handshake;
        record.channel = handshake;
        record.event = static_cast<int>(byte);
        Record(std::move(record));
    }

    void StepCommand(uint32_t host) {
        if (host == kAbandon && command_ != CommandStage::Ready) {
            Event(0, kAbandon);
            command_ = CommandStage::Ready;
            commandReply_ = kReady;
            return;
        }
        switch (command_) {
        case CommandStage::Ready:
            if (host != kHeader) return;
            commandId_ = Window(0);
            commandCount_ = static_cast<int32_t>(Window(1));
            if (TakeFault(BoardFault::Silence)) {
                // Nothing in the mail: a host starting its next transfer waits until the
                // board has seen the abandon of this one.
                command_ = CommandStage::Silent;
                commandReply_ = 0;
            } else if (commandId_ + static_cast<uint32_t>(commandCount_) + Window(15) != 0 || commandCount_ < 0 ||
                       commandCount_ > kMaxCommandWords || TakeFault(BoardFault::RestartAtHeader)) {
                Event(0, kRestart);
                command_ = CommandStage::Restart;
                commandReply_ = kRestart;
            } else {
                command_ = CommandStage::Header;
                commandReply_ = kHeader;
            }
            return;
        case CommandStage::Restart:
            if (host == kRestart) {
                command_ = CommandStage::Ready;
                commandReply_ = kReady;
            }
            return;
        case CommandStage::Silent:
            return;
        case CommandStage::Header: {
            if (host != kData) return;
            commandData_.resize(commandCount_);
            uint32_t sum = 0;
            for (int i = 0; i < commandCount_; ++i) sum += commandData_[i] = Window(16 + i);
            sum += Window(16 + commandCount_);
            if (sum != 0 || TakeFault(BoardFault::BadDataChecksum)) {
                Event(0, kResend);
                command_ = CommandStage::Resend;
                commandReply_ = kResend;
            } else {
                command_ = CommandStage::Accepted;
                commandReply_ = kData;
            }
            return;
        }
        case CommandStage::Resend:
            if (host == kResend) {
                command_ = CommandStage::Header;
                commandReply_ = kHeader;
            }
            return;
        case CommandStage::Accepted:
            if (host != kReady) return;
            Deliver();
            command_ = CommandStage::Ready;
            commandReply_ = kReady;
            return;
        }
    }

    // The board takes a finished transfer: channel frames one by one, services whole.
    void Deliver() {
        if (commandId_ >= 1 && commandId_ <= 3) {
            size_t i = 0;
            while (i < commandData_.size()) {
                const uint32_t opcode = commandData_[i];
                size_t length = opcode >> 24;
                if (IsVariableLengthOpcode(opcode))
                    length = i + 1 < commandData_.size() ? commandData_[i + 1] + 2 : 1;
                else
                    length += 1;
                length = std::min(length, commandData_.size() - i);
                TraceRecord record;
                record.kind = TraceKind::Frame;
                record.channel = static_cast<int>(commandId_);
                record.opcode = opcode;
                record.words.assign(commandData_.begin() + i, commandData_.begin() + i + length);
                for (size_t k = 1; k < length; ++k) record.arguments.push_back(static_cast<int32_t>(record.words[k]));
                const std::vector<uint32_t> frame = record.words;
                {
                    // Traced and taken at once: a test that sees the frame in the trace finds the
                    // machine busy with it, or done.
                    Bench& bench = TheBench();
                    std::lock_guard lock(bench.mutex);
                    RecordLocked(bench, std::move(record));
                    bench.machine.Take(frame, static_cast<int>(commandId_), win::GetTickCount(), bench.trace);
                }
                i += length;
            }
            return;
        }
        if (commandId_ == kFlashWriteService || commandId_ == kFlashSecondWriteService) {
            Bench& bench = TheBench();
            std::lock_guard lock(bench.mutex);
            bench.flashLog.insert(bench.flashLog.end(), commandData_.begin(), commandData_.end());
        }
        TraceRecord record;
        record.kind = TraceKind::Service;
        record.channel = static_cast<int>(commandId_);
        record.words = commandData_;
        Record(std::move(record));
    }

    void StepQuery(uint32_t host) {
        if (host == kAbandon && query_ != QueryStage::Ready) {
            Event(1, kAbandon);
            query_ = QueryStage::Ready;
            queryReply_ = kReady;
            return;
        }
        switch (query_) {
        case QueryStage::Ready:
            if (host != kHeader) return;
            queryId_ = Window(2048);
            queryCount_ = static_cast<int32_t>(Window(2049));
            queryParameter_ = Window(2050);
            if (queryId_ + static_cast<uint32_t>(queryCount_) + queryParameter_ + Window(2063) != 0 ||
                queryCount_ < 0 || queryCount_ > kMaxReplyWords) {
                Event(1, kRestart);
                query_ = QueryStage::Restart;
                queryReply_ = kRestart;
            } else {
                query_ = QueryStage::Header;
                queryReply_ = kHeader;
            }
            return;
        case QueryStage::Restart:
            if (host == kRestart) {
                query_ = QueryStage::Ready;
                queryReply_ = kReady;
            }
            return;
        case QueryStage::Header:
            if (host != kReply) return;
            WriteReply(TakeFault(BoardFault::BadReplyChecksum));
            query_ = QueryStage::Replied;
            queryReply_ = kReply;
            return;
        case QueryStage::Replied:
            if (host == kReplyDone) {
                query_ = QueryStage::Done;
                queryReply_ = kReplyDone;
            } else if (host == kResend) {
                Event(1, kResend);
                query_ = QueryStage::Resend;
                queryReply_ = kResend;
            }
            return;
        case QueryStage::Resend:
            if (host != kReply) return;
            WriteReply(false);
            query_ = QueryStage::Replied;
            queryReply_ = kReply;
            return;
        case QueryStage::Done:
            if (host != kReady) return;
            query_ = QueryStage::Ready;
            queryReply_ = kReady;
            return;
        }
    }

    std::vector<uint32_t> Answer() {
        const uint32_t reg = queryId_ & 0xFFFFFF;
        const int64_t index = queryId_ >> 24;
        std::vector<uint32_t> reply(queryCount_, 0);
        if (reply.empty()) return reply;
        Bench& bench = TheBench();
        std::lock_guard lock(bench.mutex);
        const auto registerValue = [&](uint32_t r, int64_t i) {
            const auto found = bench.registers.find({r, i});
            return found == bench.registers.end() ? 0u : static_cast<uint32_t>(found->second);
        };
        if (reg == kFlashReadService) {
            const uint32_t address = queryParameter_;
            if (address >= kFlashInfoAddress && address < kFlashInfoAddress + kFlashInfoWords)
                reply[0] = address == kFlashInfoAddress + 1 ? options_.version
                                                            : options_.flashInfo[address - kFlashInfoAddress];
            else if (address == kHardwareVersionAddress)
                reply[0] = options_.hardwareVersion;
            else
                reply[0] = 0xFFFFFFFF;
        } else if (reg == kBoardInfoQuery) {
            for (size_t i = 0; i < reply.size() && i < bench.info.size(); ++i)
                reply[i] = static_cast<uint32_t>(bench.info[i]);
        } else if (const auto kept = bench.machine.Register(reg, index, queryParameter_)) {
            reply[0] = *kept;
            if (reg == kStatusRegister && reply.size() > 1) reply[1] = ~reply[0];
        } else {
            reply[0] = registerValue(reg, index);
            if (reg == kStatusRegister && reply.size() > 1) reply[1] = ~reply[0];
        }
        return reply;
    }

    void WriteReply(bool wrongChecksum) {
        std::vector<uint32_t> reply = Answer();
        if (queryId_ == kStatusRegister || (queryId_ & 0xFFFFFF) == kStatusRegister)
            if (reply.size() > 1 && TakeFault(BoardFault::WrongStatusComplement)) reply[1] ^= 1;
        uint32_t sum = 0;
        for (size_t i = 0; i < reply.size(); ++i) {
            Store(kWindowBase + 2064 + static_cast<int>(i), reply[i]);
            sum += reply[i];
        }
        Store(kWindowBase + 2064 + static_cast<int>(reply.size()), -sum + (wrongChecksum ? 1 : 0));
        TraceRecord record;
        record.kind = TraceKind::Query;
        record.opcode = queryId_;
        record.arguments.push_back(static_cast<int32_t>(queryParameter_));
        record.words = std::move(reply);
        Record(std::move(record));
    }

    // The variant firmware's look at the host's mail. It answers only after the host's start word,
    // so that the 0x5555 of its boot stays in the mail until the host has seen it.
    bool ServeExchange() {
        const uint32_t host = Load(kHostMailWord);
        const ExchangeStage before = exchange_;
        if (host == kHostBackToReady && exchange_ != ExchangeStage::Starting) {
            ExchangeTo(ExchangeStage::Ready, kExchangeReady);
        } else {
            switch (exchange_) {
            case ExchangeStage::Starting:
                if (host == kHostStart) ExchangeTo(ExchangeStage::Ready, kExchangeReady);
                break;
            case ExchangeStage::Ready:
                if (host == kHostDownloadHeader) {
                    if (TakeExchangeHeader(kDownloadWindow, kMaxCommandWords))
                        ExchangeTo(ExchangeStage::DownloadHeader, kDownloadHeaderTaken);
                    else
                        ExchangeTo(ExchangeStage::Refused, kDownloadHeaderRefused);
                } else if (host == kHostUploadHeader) {
                    if (TakeExchangeHeader(kUploadWindow, kMaxReplyWords))
                        ExchangeTo(ExchangeStage::UploadHeader, kUploadHeaderTaken);
                    else
                        ExchangeTo(ExchangeStage::Refused, kUploadHeaderRefused);
                }
                break;
            case ExchangeStage::DownloadHeader:
                if (host != kHostDownloadData) break;
                if (TakeDownloadData())
                    ExchangeTo(ExchangeStage::DownloadData, kDownloadDataTaken);
                else
                    ExchangeTo(ExchangeStage::Refused, kDownloadDataRefused);
                break;
            case ExchangeStage::DownloadData:
                if (host != kHostDownloadDone) break;
                RecordExchange(1, 0);
                ExchangeTo(ExchangeStage::Ready, kExchangeReady);
                break;
            case ExchangeStage::UploadHeader:
                if (host != kHostSendReply) break;
                WriteUploadReply();
                ExchangeTo(ExchangeStage::Replied, kReplyWritten);
                break;
            case ExchangeStage::Replied:
                if (host != kHostReplyTaken && host != kHostReplyRefused) break;
                RecordExchange(2, static_cast<int>(host));
                ExchangeTo(ExchangeStage::Ready, kExchangeReady);
                break;
            case ExchangeStage::Refused:
                break;
            }
        }
        const bool busy = exchange_ != ExchangeStage::Ready && exchange_ != ExchangeStage::Starting;
        idle_ = !busy;
        return busy || exchange_ != before;
    }

    void ExchangeTo(ExchangeStage stage, uint32_t mail) {
        exchange_ = stage;
        Store(kBoardMailWord, mail);
    }

    // The header of the window; false when its sum is wrong or its count does not fit.
    bool TakeExchangeHeader(int window, int maxWords) {
        uint32_t sum = 0;
        for (int i = 0; i < kExchangeHeaderWords; ++i) sum += exchangeHeader_[i] = Window(window + i);
        const auto count = static_cast<int32_t>(exchangeHeader_[1]);
        return sum == 0 && count >= 0 && count <= maxWords;
    }

    bool TakeDownloadData() {
        const int count = static_cast<int>(exchangeHeader_[1]);
        const int first = kDownloadWindow + kExchangeHeaderWords;
        exchangeData_.resize(static_cast<size_t>(count));
        uint32_t sum = 0;
        for (int i = 0; i < count; ++i) sum += exchangeData_[i] = Window(first + i);
        return sum + Window(first + count) == 0;
    }

    void WriteUploadReply() {
        const int count = static_cast<int>(exchangeHeader_[1]);
        exchangeData_.assign(static_cast<size_t>(count), 0);
        if (count > 0) {
            const uint32_t what = exchangeHeader_[0];
            exchangeData_[0] = what == kFirmwareUpload   ? options_.version
                               : what == kHardwareUpload ? options_.hardwareVersion
                               : what == kSerialUpload   ? options_.flashInfo[0]
                                                         : 0;
        }
        const int first = kWindowBase + kUploadWindow + kExchangeHeaderWords;
        uint32_t sum = 0;
        for (int i = 0; i < count; ++i) {
            Store(first + i, exchangeData_[i]);
            sum += exchangeData_[i];
        }
        Store(first + count, -sum + (TakeFault(BoardFault::BadTransferSum) ? 1 : 0));
    }

    void RecordExchange(int channel, int hostMail) {
        TraceRecord record;
        record.kind = TraceKind::Exchange;
        record.channel = channel;
        record.opcode = exchangeHeader_[0];
        record.words = exchangeData_;
        record.event = hostMail;
        Record(std::move(record));
    }

    const BoardOptions options_;
    std::vector<uint32_t> bar0_;
    std::array<std::vector<uint32_t>, 3> smallBars_;
    // Only the firmware thread touches it once the thread runs.
    std::optional<win::ClockPacer> startUpPacer_;
    std::thread firmware_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> idle_{true};
    std::atomic<uint64_t> threadTurns_{0};

    // Rung by the host (Wake) and by the board's end; the firmware's thread waits on it between
    // its turns.
    std::mutex bell_;
    std::condition_variable bellRung_;
    bool rung_ = false;

    // Held for each turn of the firmware, on its own thread or lent by a host thread; it guards
    // the firmware's state below.
    std::mutex turn_;
    // The firmware's thread rests (until woken or kLongestRest) after its turn.
    bool resting_ = false;
    bool inReset_ = false;
    bool waitingBoot_ = false;
    bool booted_ = false;
    uint32_t bootAt_ = 0;

    CommandStage command_ = CommandStage::Ready;
    uint32_t commandReply_ = kReady;
    uint32_t commandId_ = 0;
    int32_t commandCount_ = 0;
    std::vector<uint32_t> commandData_;

    QueryStage query_ = QueryStage::Ready;
    uint32_t queryReply_ = kReady;
    uint32_t queryId_ = 0;
    int32_t queryCount_ = 0;
    uint32_t queryParameter_ = 0;

    ExchangeStage exchange_ = ExchangeStage::Starting;
    std::array<uint32_t, kExchangeHeaderWords> exchangeHeader_{};
    std::vector<uint32_t> exchangeData_;
};

// The open board and its handles.
struct Devices {
    std::mutex mutex;
    std::unique_ptr<Board> board;
    std::set<DeviceHandle> handles;
    DeviceHandle nextHandle = 1;
};

Devices& TheDevices() {
    static Devices* devices = new Devices;
    return *devices;
}

thread_local uint32_t lastError = kErrorSuccess;

bool Fail(uint32_t error) {
    lastError = error;
    return false;
}

}  // namespace

// The driver face.

std::vector<std::string> PresentDeviceInterfaces(const std::string& interfaceClass) {
    if (interfaceClass != kBoardInterfaceClass || !SimulatedBoard::Options().present) return {};
    return {kInterfacePath};
}

DeviceHandle OpenDevice(const std::string& path) {
    const BoardOptions options = SimulatedBoard::Options();
    if (!options.present || (path != kInterfacePath && path != kBoardDeviceName)) {
        lastError = kErrorFileNotFound;
        return kInvalidDeviceHandle;
    }
    Devices& devices = TheDevices();
    std::lock_guard lock(devices.mutex);
    if (!devices.board) devices.board = std::make_unique<Board>(options);
    const DeviceHandle handle = devices.nextHandle++;
    devices.handles.insert(handle);
    lastError = kErrorSuccess;
    return handle;
}

bool DeviceIoControl(DeviceHandle handle, uint32_t code, const void* in, size_t inSize, void* out, size_t outSize,
                     size_t* returned) {
    if (returned) *returned = 0;
    Devices& devices = TheDevices();
    std::unique_lock lock(devices.mutex);
    if (!devices.handles.contains(handle) || !devices.board) return Fail(kErrorInvalidHandle);
    if (!in || inSize < sizeof(int32_t) || !out) return Fail(kErrorInvalidFunction);
    const BoardOptions options = SimulatedBoard::Options();
    const auto reply = [&](const auto& value) {
        if (outSize < sizeof value) return Fail(kErrorInvalidFunction);
        std::memcpy(out, &value, sizeof value);
        if (returned) *returned = sizeof value;
        lastError = kErrorSuccess;
        return true;
    };
    switch (code) {
    case kIoctlOpenCheck: {
        OpenCheckReply check;
        check.status = options.refuseOpenCheck ? 1 : 0;
        return reply(check);
    }
    case kIoctlConfiguration:
        if (options.failControlCalls) return Fail(kErrorGenFailure);
        return reply(ConfigurationReply{});
    case kIoctlRegionAddresses:
        if (options.failControlCalls) return Fail(kErrorGenFailure);
        return reply(devices.board->Addresses());
    case kIoctlRelease:
        if (options.failControlCalls) return Fail(kErrorGenFailure);
        return reply(ReleaseReply{});
    default:
        return Fail(kErrorInvalidFunction);
    }
}

bool LendDeviceTurn() {
    Devices& devices = TheDevices();
    std::lock_guard lock(devices.mutex);
    return devices.board && devices.board->LentTurn();
}

void NotifyDevice() {
    Devices& devices = TheDevices();
    std::lock_guard lock(devices.mutex);
    if (devices.board) devices.board->Wake();
}

bool CloseDevice(DeviceHandle handle) {
    std::unique_ptr<Board> last;
    {
        Devices& devices = TheDevices();
        std::lock_guard lock(devices.mutex);
        if (!devices.handles.erase(handle)) return Fail(kErrorInvalidHandle);
        if (devices.handles.empty()) last = std::move(devices.board);
    }
    lastError = kErrorSuccess;
    return true;  // the last handle's board stops as `last` goes
}

uint32_t LastDeviceError() { return lastError; }

// The test face.

void SimulatedBoard::Configure(const BoardOptions& options) {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    bench.options = options;
    bench.machine.Configure(options);
}

BoardOptions SimulatedBoard::Options() {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    return bench.options;
}

void SimulatedBoard::Reset() {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    bench.options = BoardOptions{};
    bench.machine.Configure(bench.options);
    bench.machine.Reset();
    bench.registers.clear();
    bench.info.fill(0);
    bench.trace.clear();
    bench.flashLog.clear();
    for (auto& fault : bench.faults) fault = 0;
}

void SimulatedBoard::InjectFault(BoardFault fault, int times) { TheBench().faults[static_cast<int>(fault)] += times; }

void SimulatedBoard::SetRegister(uint32_t reg, int index, int32_t value) {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    if (!bench.machine.SetRegister(reg, index, value)) bench.registers[{reg, index}] = value;
}

void SimulatedBoard::SetBoardInfo(const std::array<int32_t, 10>& info) {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    bench.info = info;
}

bool SimulatedBoard::IsOpen() {
    Devices& devices = TheDevices();
    std::lock_guard lock(devices.mutex);
    return devices.board != nullptr;
}

std::vector<TraceRecord> SimulatedBoard::Trace() {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    return bench.trace;
}

void SimulatedBoard::ClearTrace() {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    bench.trace.clear();
    bench.flashLog.clear();
}

void SimulatedBoard::HoldWhen(std::function<bool(const std::vector<TraceRecord>&)> when) {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    bench.machine.HoldWhen(std::move(when));
}

std::vector<uint32_t> SimulatedBoard::FlashLog() {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    return bench.flashLog;
}

LaserState SimulatedBoard::Laser() {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    return bench.machine.Laser();
}

bool SimulatedBoard::Busy() {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    return bench.machine.Busy();
}

bool SimulatedBoard::Moving(int axis) {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    return bench.machine.Moving(axis);
}

std::array<int32_t, 3> SimulatedBoard::Positions() {
    Bench& bench = TheBench();
    std::lock_guard lock(bench.mutex);
    return bench.machine.Positions();
}

uint64_t SimulatedBoard::ThreadTurns() {
    Devices& devices = TheDevices();
    std::lock_guard lock(devices.mutex);
    return devices.board ? devices.board->ThreadTurns() : 0;
}

bool SimulatedBoard::WaitIdle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            Devices& devices = TheDevices();
            std::lock_guard lock(devices.mutex);
            if (!devices.board || devices.board->Idle()) return true;
        }
        std::this_thread::yield();
    }
    return false;
}

}  // namespace drv
