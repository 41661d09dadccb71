/*
 * Runs a make-believe USB controller inside the process. A bulk write goes from
 * SimulatedEnd::Control through Session::Write into a socket pair, the session's own thread hands
 * the record to its ControllerLink, and the answers travel back to Session::Read. One UsbBench
 * holds the options, faults, scripted answers, files and trace shared by the sessions, and its
 * mutex also guards the end's handle and session maps. Code that blocks or joins a thread must do
 * so without that mutex, because the controller thread takes it for each record it handles.
 */
#include "platform/drivers/SimulatedUsbController.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "platform/drivers/UsbEnd.h"
#include "platform/drivers/UsbLinkWire.h"
#include "platform/win/Clock.h"

namespace drv {
namespace {

using Bytes = std::vector<uint8_t>;

using namespace usblink;

// Size of the controller thread's receive buffer. SOCK_SEQPACKET cuts a longer record to the
// buffer and drops the rest, so the host's records must stay within it.
constexpr size_t kLargestRecord = 4096;
constexpr uint8_t kRefused = 1;

// The sum wraps modulo 256, which the frame check relies on: bytes 200, 50 and 6 add up to 256 and
// give 0, the mark of a good frame.
uint8_t ByteSum(const uint8_t* bytes, size_t count) {
    return static_cast<uint8_t>(std::accumulate(bytes, bytes + count, 0u));
}

// The file being downloaded: pages go into it until its announced size has arrived.
struct IncomingFile {
    StoredUsbFile file;
};

// State shared by the callers' threads and the controller threads. Its methods do not lock, so
// their callers must already hold `mutex`.
struct UsbBench {
    std::mutex mutex;
    UsbControllerOptions options;
    std::map<UsbFault, int> faults;
    std::map<uint8_t, std::deque<uint8_t>> statuses;
    std::deque<Bytes> replies;
    std::vector<UsbTraceRecord> trace;
    std::vector<StoredUsbFile> files;
    std::optional<IncomingFile> incoming;
    bool unplugged = false;

    // Consumes one occurrence of a fault.
    bool Take(UsbFault fault) {
        // operator[] creates a missing fault with count 0, so one that was never injected reads as
        // used up.
        int& left = faults[fault];
        if (left <= 0) return false;
        --left;
        return true;
    }
    void Record(UsbTraceKind kind, const std::string& device, uint32_t value, Bytes bytes = {}) {
        trace.push_back({kind, device, value, std::move(bytes), win::GetTickCount()});
    }
};

UsbBench& TheUsbBench() {
    static UsbBench bench;
    return bench;
}

// An eventfd that stands for one condition a blocked transfer waits for besides its socket.
class Signal {
public:
    Signal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Signal() {
        if (fd_ >= 0) close(fd_);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    int fd() const { return fd_; }
    // An eventfd counter adds up, so raising twice before a wait still leaves a single wake, which
    // one Drain clears.
    void Raise() const {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
    }
    // The descriptor is non-blocking, so draining a signal that was not raised returns at once.
    void Drain() const {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(fd_, &count, sizeof count);
    }

private:
    int fd_;
};

enum class Wake { Ready, Aborted, Gone };

// Waits until `fd` can be read (or, with fd -1, only for the abort or the unplug).
Wake WaitFor(int fd, const Signal& abort, const Signal& gone) {
    pollfd fds[3] = {{gone.fd(), POLLIN, 0}, {abort.fd(), POLLIN, 0}, {fd, POLLIN, 0}};
    const nfds_t count = fd >= 0 ? 3 : 2;
    while (poll(fds, count, -1) < 0) {
        // An interrupted poll is no reason to end the wait; another failure is treated like an
        // unplug.
        if (errno != EINTR) return Wake::Gone;
    }
    // Unplug wins over abort and abort over data, so a record that arrived along with an abort
    // stays in the socket for the next read. `gone` is left raised because an unplug has to end
    // later waits too, while an abort is used up by the wait it ends.
    if (fds[0].revents) return Wake::Gone;
    if (fds[1].revents) {
        abort.Drain();
        return Wake::Aborted;
    }
    return Wake::Ready;
}

// The controller's side of the link: takes the host's records one at a time and gives the
// records it answers with.
class ControllerLink {
public:
    // Runs one step of the handshake: from Idle, ENQ is answered with EOT, a good frame with ACK
    // and ENQ, the host's EOT with the reply, and the host's ACK leads back to Idle. The mutex is
    // held for the whole step, so a change to the bench falls between records, not within one.
    std::vector<Bytes> Take(const Bytes& record) {
        UsbBench& bench = TheUsbBench();
        std::lock_guard lock(bench.mutex);
        // This comes before any look at the record, so a swallowed record leaves the stage as it
        // was.
        if (bench.Take(UsbFault::Silence)) return {};
        // Pages are looked for only in Idle, yet before the control codes: while bytes are due,
        // even an ENQ counts as file data.
        if (stage_ == Stage::Idle && TakePage(bench, record)) return {};
        switch (stage_) {
        case Stage::Idle:
            return IsControl(record, kEnq) ? Answer(Stage::Frame, kEot) : std::vector<Bytes>{};
        case Stage::Frame:
            return TakeFramePiece(bench, record);
        case Stage::AwaitEot:
            return IsControl(record, kEot) ? SendReply(bench, Stage::AwaitAck) : Ignore();
        case Stage::AwaitAck:
            // The stored reply is sent again without running the request again, so the request's
            // effect on the files happens once.
            if (IsControl(record, kNak)) return SendReply(bench, Stage::AwaitAck);
            stage_ = Stage::Idle;
            return IsControl(record, kAck) ? std::vector<Bytes>{} : StartOver(record);
        }
        return {};
    }

private:
    enum class Stage { Idle, Frame, AwaitEot, AwaitAck };

    static bool IsControl(const Bytes& record, uint8_t code) {
        // The host's control codes carry a length byte of 1 in front, whereas the controller
        // answers with the bare code.
        return record.size() == 2 && record[0] == 1 && record[1] == code;
    }
    std::vector<Bytes> Answer(Stage next, uint8_t code) {
        stage_ = next;
        // Pieces gathered so far must go, or the next frame would be appended to them and its sum
        // would cover both.
        frame_.clear();
        return {Bytes{code}};
    }
    std::vector<Bytes> Ignore() { return {}; }
    // A record out of turn: the host starts over.
    std::vector<Bytes> StartOver(const Bytes& record) {
        return IsControl(record, kEnq) ? Answer(Stage::Frame, kEot) : std::vector<Bytes>{};
    }

    // A message shorter than 255 bytes comes with its length in front.
    static bool Prefixed(const Bytes& record) { return record.size() <= 255 && record[0] + 1u == record.size(); }

    // Pieces of at most a bulk packet make one frame; a full packet whose bytes do not yet add
    // up to zero is followed by another piece.
    std::vector<Bytes> TakeFramePiece(UsbBench& bench, const Bytes& record) {
        if (frame_.empty() && Prefixed(record))
            frame_.assign(record.begin() + 1, record.end());
        else
            frame_.insert(frame_.end(), record.begin(), record.end());
        // A first full packet whose bytes sum to 10 is held back, and the next piece has to bring
        // the sum to a multiple of 256. A shorter record ends the frame whatever its sum.
        if (record.size() == kUsbBulkPacket && ByteSum(frame_.data(), frame_.size()) != 0) return {};
        // Two leading bytes, the type and the checksum are the least a frame can have; cutting out
        // the payload below needs these four bytes to stay in range.
        const bool good = frame_.size() >= 4 && ByteSum(frame_.data(), frame_.size()) == 0;
        // The order of the test matters: a frame that is bad anyway does not use up an injected
        // NakAfterFrame.
        if (!good || bench.Take(UsbFault::NakAfterFrame)) return Answer(Stage::Idle, kNak);
        // The request takes effect here, before the ACK leaves, and the finished reply waits in
        // reply_ for the host's EOT.
        reply_ = Serve(bench, frame_[2], Bytes(frame_.begin() + 3, frame_.end() - 1));
        badChecksumPending_ = bench.Take(UsbFault::BadReplyChecksum);
        std::vector<Bytes> out = Answer(Stage::AwaitEot, kAck);
        out.push_back(Bytes{kEnq});
        return out;
    }

    std::vector<Bytes> SendReply(UsbBench&, Stage next) {
        stage_ = next;
        // The copy alone gets the wrong checksum, so a resend after NAK carries the right one.
        Bytes frame = reply_;
        // A reply frame is never empty; the test also keeps GCC's -O3 from reasoning about a
        // write before the start of an empty copy.
        if (badChecksumPending_ && !frame.empty()) {
            frame.back() ^= 0x5A;
            badChecksumPending_ = false;
        }
        std::vector<Bytes> records;
        for (size_t at = 0; at < frame.size(); at += kUsbBulkPacket)
            records.emplace_back(frame.begin() + at, frame.begin() + std::min(frame.size(), at + kUsbBulkPacket));
        return records;
    }

    // File pages arrive raw while a created file still lacks bytes; a page shorter than 255
    // bytes keeps the transport's length byte, which is not part of the file. A 255-byte record
    // that would also read as a prefixed 254-byte page is taken raw unless only 254 bytes are due.
    static bool TakePage(UsbBench& bench, const Bytes& record) {
        if (!bench.incoming || record.empty()) return false;
        StoredUsbFile& file = bench.incoming->file;
        // `take` below is at most `due`, so the bytes never outgrow the size and this difference
        // cannot wrap below zero.
        const size_t due = file.size - file.bytes.size();
        if (due == 0) return false;
        // With 100 bytes due, a 101-byte record that starts with 100 loses its first byte. With 60
        // due the same record is taken raw, since 100 bytes would be too many, and its first 60
        // bytes are kept.
        const bool prefixed =
            Prefixed(record) && record.size() - 1 <= due && !(record.size() == 255 && due >= record.size());
        const size_t skip = prefixed ? 1 : 0;
        const size_t take = std::min(due, record.size() - skip);
        file.bytes.insert(file.bytes.end(), record.begin() + skip, record.begin() + skip + take);
        return true;
    }

    static Bytes ReplyFrame(uint8_t type, Bytes payload, uint8_t status) {
        if (payload.size() > 254) payload.resize(kLongestPayload);
        // Sized once and filled in place: growing a three-byte vector by the payload made GCC's
        // -O3 warn of a copy past its end that cannot happen.
        Bytes frame(3 + payload.size() + 2);
        // The length byte counts the payload alone: a 15-byte answer gives 15 here and a frame of
        // 20 bytes.
        frame[0] = static_cast<uint8_t>(std::min<size_t>(payload.size(), 255));
        frame[1] = kStation;
        frame[2] = type;
        std::copy(payload.begin(), payload.end(), frame.begin() + 3);
        const size_t statusAt = frame.size() - 2;
        frame[statusAt] = status;
        // The checksum is the negated sum of everything before it: if that sum is 300, or 44
        // modulo 256, the byte is 212 and the whole frame sums to 0.
        frame[statusAt + 1] = static_cast<uint8_t>(-ByteSum(frame.data(), statusAt + 1));
        return frame;
    }

    static Bytes Serve(UsbBench& bench, uint8_t type, const Bytes& payload) {
        auto set = bench.statuses.find(type);
        // A used-up queue stays in the map, hence the check for empty before front().
        if (set != bench.statuses.end() && !set->second.empty()) {
            const uint8_t status = set->second.front();
            set->second.pop_front();
            return ReplyFrame(type, {}, status);
        }
        Bytes answer;
        const uint8_t status = Effect(bench, type, payload, answer);
        return ReplyFrame(type, std::move(answer), status);
    }

    // Carries out a request and returns its status, 0 for success. The host decides the payload's
    // length, so the cases that need payload bytes check it before reading them.
    static uint8_t Effect(UsbBench& bench, uint8_t type, const Bytes& payload, Bytes& answer) {
        switch (type) {
        case kCommand:
            if (!bench.replies.empty()) {
                answer = std::move(bench.replies.front());
                bench.replies.pop_front();
            }
            return 0;
        case kCreateFile:
            return CreateFile(bench, payload);
        case kFileSum:
            if (!bench.incoming || payload.size() < 4) return kRefused;
            // The download stays open after this check, whatever the result; kFinishFile is what
            // moves it into the store.
            return Le32(payload.data()) == Sum(bench.incoming->file.bytes) ? 0 : kRefused;
        case kFinishFile:
            return FinishFile(bench);
        case kFileCount:
            answer = {static_cast<uint8_t>(bench.files.size()),
                      static_cast<uint8_t>(bench.options.fileCapacity - bench.files.size())};
            return 0;
        case kOpenFile:
            return OpenFile(bench, payload, answer);
        case kDeleteFile: {
            // Files are numbered from 1, and an empty payload becomes 0, which is refused.
            // Deleting file 2 of 3 makes the old file 3 the new file 2.
            const size_t index = payload.empty() ? 0 : payload[0];
            if (index < 1 || index > bench.files.size()) return kRefused;
            bench.files.erase(bench.files.begin() + static_cast<std::ptrdiff_t>(index - 1));
            return 0;
        }
        case kDeleteAll:
            bench.files.clear();
            return 0;
        default:
            return kRefused;
        }
    }

    // Unlike ByteSum this keeps 32 bits: bytes 200 and 100 give 300, not 44.
    static uint32_t Sum(const Bytes& bytes) { return std::accumulate(bytes.begin(), bytes.end(), 0u); }

    static uint8_t CreateFile(UsbBench& bench, const Bytes& payload) {
        if (payload.size() < kNameFieldSize + 4) return kRefused;
        // Finished files alone count towards the capacity. A request that passes both checks
        // replaces a download still under way.
        if (bench.files.size() >= bench.options.fileCapacity) return kStatusStoreFull;
        IncomingFile incoming;
        std::copy_n(payload.begin(), kNameFieldSize, incoming.file.nameField.begin());
        incoming.file.size = Le32(payload.data() + kNameFieldSize);
        bench.incoming = std::move(incoming);
        return 0;
    }

    static uint8_t FinishFile(UsbBench& bench) {
        // Taken out before the check, so a finish request ends the download even when bytes are
        // missing, and the partial file is dropped. Moving from an optional leaves it engaged,
        // hence the reset.
        std::optional<IncomingFile> incoming = std::move(bench.incoming);
        bench.incoming.reset();
        if (!incoming || incoming->file.bytes.size() != incoming->file.size) return kRefused;
        bench.files.push_back(std::move(incoming->file));
        return 0;
    }

    static uint8_t OpenFile(UsbBench& bench, const Bytes& payload, Bytes& answer) {
        const size_t index = payload.empty() ? 0 : payload[0];
        if (index < 1 || index > bench.files.size()) return kRefused;
        const StoredUsbFile& file = bench.files[index - 1];
        // The answer describes the file by its name field and size; the contents are not sent.
        answer.assign(file.nameField.begin(), file.nameField.end());
        PutLe32(answer, file.size);
        return 0;
    }

    Stage stage_ = Stage::Idle;
    Bytes frame_;
    Bytes reply_;
    bool badChecksumPending_ = false;
};

// One open device: the socket pair, the signals that wake blocked transfers and the controller's
// thread. Handles opened on the same name share it.
class Session {
public:
    explicit Session(std::string name) : name_(std::move(name)) {
        // A failed socketpair leaves both ends at -1, which poll skips, so the session still
        // exists but its sends fail.
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds_) != 0) fds_[0] = fds_[1] = -1;
        // Started last, since Run uses the sockets and signals from its first step.
        thread_ = std::thread([this] { Run(); });
    }
    // The thread must have ended before the descriptors it polls are closed. It may be waiting for
    // the bench mutex, so whoever destroys a session must not hold that mutex.
    ~Session() {
        stop_.Raise();
        thread_.join();
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& name() const { return name_; }
    // Handles that share this session, counted under the bench mutex.
    int refs = 0;

    // A true result can leave *taken untouched, after an abort or a refused write, so the caller
    // must pass it in as zero.
    bool Write(const uint8_t* bytes, size_t count, size_t* taken) {
        UsbBench& bench = TheUsbBench();
        bool hang = false;
        size_t take = count;
        {
            std::lock_guard lock(bench.mutex);
            if (bench.unplugged) return false;
            bench.Record(UsbTraceKind::Write, name_, kUsbWritePipe, Bytes(bytes, bytes + count));
            // Checked before the faults are consumed, so the write refused after a ShortPage uses
            // up none of them.
            if (refuseNextWrite_) {
                refuseNextWrite_ = false;
                return true;
            }
            hang = bench.Take(UsbFault::HangTransfer);
            if (bench.Take(UsbFault::ShortPage)) {
                // Of 255 bytes 127 go out, while the trace entry above holds all 255.
                take = count / 2;
                refuseNextWrite_ = true;
            }
        }
        // An abort raised before this write must not end it.
        abortWrite_.Drain();
        if (hang) return WaitFor(-1, abortWrite_, gone_) == Wake::Aborted;
        if (send(fds_[0], bytes, take, MSG_NOSIGNAL) != static_cast<ssize_t>(take)) return false;
        *taken = take;
        return true;
    }

    bool Read(uint8_t* bytes, size_t capacity, size_t* got) {
        abortRead_.Drain();
        // The wait is done without the bench mutex: the controller thread needs it to produce the
        // very record awaited here.
        const Wake wake = WaitFor(fds_[0], abortRead_, gone_);
        // An abort counts as success with no bytes, an unplug as failure.
        if (wake != Wake::Ready) return wake == Wake::Aborted;
        const ssize_t count = recv(fds_[0], bytes, capacity, MSG_DONTWAIT);
        if (count < 0) return false;
        *got = static_cast<size_t>(count);
        UsbBench& bench = TheUsbBench();
        std::lock_guard lock(bench.mutex);
        bench.Record(UsbTraceKind::Read, name_, kUsbReadPipe, Bytes(bytes, bytes + count));
        return true;
    }

    // A request that never answers: it returns, empty, when the read pipe is aborted.
    bool HangUntilAborted() {
        abortRead_.Drain();
        return WaitFor(-1, abortRead_, gone_) == Wake::Aborted;
    }

    void Abort(uint32_t pipe) {
        if (pipe == kUsbReadPipe) abortRead_.Raise();
        if (pipe == kUsbWritePipe) abortWrite_.Raise();
    }
    // Nothing drains gone_, so this session's later waits also return at once; a fresh signal
    // comes only with a new session.
    void Unplug() { gone_.Raise(); }

private:
    // The controller: one record in, its answers out, until the device closes.
    void Run() {
        // The link lives as long as the thread, so handles that share a session also share one
        // handshake.
        ControllerLink link;
        Bytes record(kLargestRecord);
        for (;;) {
            pollfd fds[2] = {{stop_.fd(), POLLIN, 0}, {fds_[1], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno == EINTR) continue;
            if (fds[0].revents || (fds[1].revents & (POLLHUP | POLLERR))) return;
            const ssize_t count = recv(fds_[1], record.data(), record.size(), MSG_DONTWAIT);
            // An empty record is dropped here, which lets ControllerLink read record[0] without a
            // check.
            if (count <= 0) continue;
            for (const Bytes& answer : link.Take(Bytes(record.begin(), record.begin() + count)))
                send(fds_[1], answer.data(), answer.size(), MSG_NOSIGNAL);
        }
    }

    std::string name_;
    int fds_[2] = {-1, -1};  // host end, controller end
    Signal abortRead_, abortWrite_, gone_, stop_;
    std::atomic<bool> refuseNextWrite_ = false;
    std::thread thread_;
};

class SimulatedEnd final : public detail::UsbEnd {
public:
    std::vector<UsbDeviceEntry> Present() override {
        UsbBench& bench = TheUsbBench();
        std::lock_guard lock(bench.mutex);
        std::vector<UsbDeviceEntry> present;
        if (bench.unplugged) return present;
        for (const SimulatedUsbDevice& device : bench.options.devices)
            present.push_back({device.description, device.hasNode});
        return present;
    }

    bool Restart(size_t index) override {
        UsbBench& bench = TheUsbBench();
        std::lock_guard lock(bench.mutex);
        if (bench.unplugged || index >= bench.options.devices.size() || !bench.options.devices[index].hasNode)
            return false;
        bench.Record(UsbTraceKind::Restart, bench.options.devices[index].description, 0);
        // The controller starts over: a download it had not finished is gone.
        bench.incoming.reset();
        return true;
    }

    intptr_t Open(const std::string& name) override {
        UsbBench& bench = TheUsbBench();
        std::lock_guard lock(bench.mutex);
        const bool known = !bench.unplugged && std::any_of(bench.options.devices.begin(), bench.options.devices.end(),
                                                           [&](const SimulatedUsbDevice& d) { return d.name == name; });
        bench.Record(UsbTraceKind::Open, name, known ? 1 : 0);
        if (!known || name.empty()) return -1;
        std::shared_ptr<Session>& session = sessions_[name];
        // The first handle on a name starts a session and discards an unfinished download; a
        // further handle joins the running session and leaves the download alone.
        if (!session) {
            bench.incoming.reset();
            session = std::make_shared<Session>(name);
        }
        ++session->refs;
        // Numbers go up from 1 and are not reused, so a closed handle cannot come to mean a later
        // device.
        handles_[next_] = session;
        return next_++;
    }

    bool Control(intptr_t handle, uint32_t code, const void* in, size_t inSize, void* out, size_t outSize,
                 size_t* returned) override {
        // The shared pointer keeps the session alive through a blocking transfer even if another
        // thread closes the handle meanwhile.
        std::shared_ptr<Session> session = Find(handle);
        if (!session) return false;
        switch (code) {
        case kIoctlUsbBulkWrite:
            // Both bulk directions use `out` for the data, here as the source; `in` carries the
            // pipe number.
            return detail::PipeOf(in, inSize) == kUsbWritePipe &&
                   session->Write(static_cast<const uint8_t*>(out), outSize, returned);
        case kIoctlUsbBulkRead:
            return detail::PipeOf(in, inSize) == kUsbReadPipe &&
                   session->Read(static_cast<uint8_t*>(out), std::min(outSize, kUsbBulkPacket), returned);
        case kIoctlUsbAbortPipe:
            return Abort(*session, detail::PipeOf(in, inSize));
        case kIoctlUsbVendorRequest:
        case kIoctlUsbDriverVersion:
            return VendorRequest(*session, code, in, inSize, out, outSize, returned);
        default:
            return false;
        }
    }

    // The last handle's session ends, its thread joined, when `last` goes, outside the lock.
    void Close(intptr_t handle) override {
        // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
        // free again when ~Session joins a thread that may need it.
        std::shared_ptr<Session> last;
        std::lock_guard lock(TheUsbBench().mutex);
        const auto found = handles_.find(handle);
        if (found == handles_.end()) return;
        last = std::move(found->second);
        handles_.erase(found);
        // With other handles left, sessions_ still holds the session, so the reset below cannot
        // run its destructor under the mutex.
        if (--last->refs == 0)
            sessions_.erase(last->name());
        else
            last.reset();
    }

    // The caller must hold the bench mutex, here and for Count; std::mutex is not recursive, so
    // neither may lock it again.
    void UnplugAll() {
        for (auto& [name, session] : sessions_) session->Unplug();
    }

    // Counts sessions, so two handles on one name make one.
    int Count() const { return static_cast<int>(sessions_.size()); }

private:
    std::shared_ptr<Session> Find(intptr_t handle) {
        std::lock_guard lock(TheUsbBench().mutex);
        const auto found = handles_.find(handle);
        return found == handles_.end() ? nullptr : found->second;
    }

    // A number that is neither bulk pipe is traced and reported as done, but wakes nothing.
    static bool Abort(Session& session, uint32_t pipe) {
        UsbBench& bench = TheUsbBench();
        {
            std::lock_guard lock(bench.mutex);
            if (bench.unplugged) return false;
            bench.Record(UsbTraceKind::Abort, session.name(), pipe);
        }
        session.Abort(pipe);
        return true;
    }

    static bool VendorRequest(Session& session, uint32_t code, const void* in, size_t inSize, void* out, size_t outSize,
                              size_t* returned) {
        UsbVendorRequestBlock block;
        if (!in || inSize < sizeof block || !out) return false;
        std::memcpy(&block, in, sizeof block);
        UsbBench& bench = TheUsbBench();
        std::unique_lock lock(bench.mutex);
        if (bench.unplugged) return false;
        bench.Record(UsbTraceKind::VendorRequest, session.name(), code);
        if (bench.Take(UsbFault::HangVersionRequest)) {
            // The mutex must be free during the hang, because Abort takes it to write its trace
            // entry before raising the signal that ends this wait.
            lock.unlock();
            *returned = 0;
            return session.HangUntilAborted();
        }
        if (code == kIoctlUsbVendorRequest && block.request != kUsbFirmwareVersionRequest) return false;
        // A short output buffer gets the leading bytes: with outSize 2, two of the four are copied
        // and reported.
        const std::array<uint8_t, 4>& version =
            code == kIoctlUsbVendorRequest ? bench.options.firmwareVersion : bench.options.driverVersion;
        *returned = std::min(outSize, version.size());
        std::memcpy(out, version.data(), *returned);
        return true;
    }

    std::map<std::string, std::shared_ptr<Session>> sessions_;
    std::map<intptr_t, std::shared_ptr<Session>> handles_;
    intptr_t next_ = 1;
};

SimulatedEnd& TheEnd() {
    static SimulatedEnd end;
    return end;
}

}  // namespace

namespace detail {
UsbEnd& SimulatedUsbEnd() { return TheEnd(); }
}  // namespace detail

// Plugs the devices back in but leaves faults, queued answers, files and trace as they are.
void SimulatedUsbController::Configure(const UsbControllerOptions& options) {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    bench.options = options;
    bench.unplugged = false;
}

void SimulatedUsbController::Reset() {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    bench.options = {};
    bench.faults.clear();
    bench.statuses.clear();
    bench.replies.clear();
    bench.trace.clear();
    bench.files.clear();
    bench.incoming.reset();
    bench.unplugged = false;
}

void SimulatedUsbController::InjectFault(UsbFault fault, int times) {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    // An unplug is a lasting state, not a count, so `times` is ignored. The flag and the signals
    // change under one lock, so no Open can slip in between.
    if (fault == UsbFault::Unplug) {
        bench.unplugged = true;
        TheEnd().UnplugAll();
        return;
    }
    // Repeated calls add up: 2 and then 1 leave three occurrences.
    bench.faults[fault] += times;
}

void SimulatedUsbController::SetStatus(uint8_t type, uint8_t status, int times) {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    // Statuses queue behind earlier ones: 5 twice and then 0 once answers 5, 5, 0.
    for (int i = 0; i < times; ++i) bench.statuses[type].push_back(status);
}

void SimulatedUsbController::QueueReply(std::vector<uint8_t> payload) {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    bench.replies.push_back(std::move(payload));
}

// Gives a copy made under the lock, so the caller can read it while transfers go on.
std::vector<UsbTraceRecord> SimulatedUsbController::Trace() {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    return bench.trace;
}

void SimulatedUsbController::ClearTrace() {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    bench.trace.clear();
}

std::vector<StoredUsbFile> SimulatedUsbController::Files() {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    return bench.files;
}

// Replaces the finished files; a download in progress goes on and is appended when it finishes.
void SimulatedUsbController::SetFiles(std::vector<StoredUsbFile> files) {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    bench.files = std::move(files);
}

int SimulatedUsbController::OpenDevices() {
    UsbBench& bench = TheUsbBench();
    std::lock_guard lock(bench.mutex);
    return TheEnd().Count();
}

}  // namespace drv
