/*
 * Opens board 0 through the kernel driver, restarts its processor and exchanges words with it
 * through mapped memory. The free functions keep handles and windows in one table shared by the
 * process, and CPciBoard takes its window 0 pointer, base_, from there. Open must succeed before
 * the mailbox and window methods are used, since these go straight through base_. A mailbox
 * transfer claims the arbitration word, moves the mail and then writes 0 to release it.
 */
#include "tools/Ostrel/CPciBoard.h"

#include <QCoreApplication>

#include <array>
#include <atomic>
#include <thread>

#include "platform/drivers/DeviceIo.h"
#include "platform/win/Clock.h"

namespace ostrel {

namespace {

constexpr int kBoards = 17;
// These are indexes of 32-bit words from base_, not byte offsets: word 304 lies at byte 1216.
constexpr int kArbitration = 304;
constexpr int kResetControl = 312;
constexpr int kResetMask = 313;
constexpr int kHostMail = 314;
constexpr int kStart = 317;
constexpr int kBoardMail = 318;
constexpr int kResetParameter = 319;
constexpr uint32_t kResetStepMilliseconds = 250;
constexpr int64_t kBootSeconds = 3;
constexpr uint32_t kBoardAlive = 0x5555;

// What the tool keeps of an opened board: the driver's handle and the windows it mapped.
struct BoardRecord {
    drv::DeviceHandle handle = drv::kInvalidDeviceHandle;
    std::array<uint32_t*, 4> bars{};
    bool mapped = false;
};

// Built at the first call and shared by all callers, so two CPciBoard objects would work on the
// same record 0.
std::array<BoardRecord, kBoards>& Boards() {
    static std::array<BoardRecord, kBoards> boards;
    return boards;
}

bool GoodIndex(int index) { return index >= 0 && index < kBoards; }

// True means that the driver took the request; whether it granted it stands in the reply's own
// status, which callers look at separately.
template <class Reply>
bool Ask(drv::DeviceHandle handle, uint32_t code, int index, Reply& reply) {
    const int32_t board = index;
    size_t returned = 0;
    return drv::DeviceIoControl(handle, code, &board, sizeof board, &reply, sizeof reply, &returned);
}

}  // namespace

void LetTheBoardWork() {
    if (!drv::LendDeviceTurn()) std::this_thread::yield();
}

// Gives 0, -8 for a bad index or a refused open check, or -7 when no device can be opened. It
// takes the first interface present; `index` picks the record and goes along with the requests.
int open_board_device(int index) {
    if (!GoodIndex(index)) return -8;
    const std::vector<std::string> interfaces = drv::PresentDeviceInterfaces(drv::kBoardInterfaceClass);
    const drv::DeviceHandle handle =
        interfaces.empty() ? drv::kInvalidDeviceHandle : drv::OpenDevice(interfaces.front());
    if (handle == drv::kInvalidDeviceHandle) return -7;
    drv::OpenCheckReply check;
    if (Ask(handle, drv::kIoctlOpenCheck, index, check) && check.status != 0) {
        drv::CloseDevice(handle);
        return -8;
    }
    BoardRecord& board = Boards()[static_cast<std::size_t>(index)];
    // Drops old windows and the mapped mark, but does not close an earlier handle:
    // close_board_device must have run before a second open.
    board = BoardRecord{handle};
    drv::ConfigurationReply configuration;
    Ask(handle, drv::kIoctlConfiguration, index, configuration);
    drv::RegionAddresses addresses;
    // Missing windows do not fail the open. The record stays unmapped, get_board_bars answers -8,
    // and CPciBoard::Open turns that into kNoWindows.
    if (Ask(handle, drv::kIoctlRegionAddresses, index, addresses) && addresses.status == 0 && addresses.bar[0] != 0) {
        for (std::size_t i = 0; i < board.bars.size(); ++i)
            board.bars[i] = reinterpret_cast<uint32_t*>(addresses.bar[i]);
        board.mapped = true;
    }
    return 0;
}

int get_board_bars(uint32_t* bars[4], int index) {
    if (!GoodIndex(index) || !Boards()[static_cast<std::size_t>(index)].mapped) return -8;
    for (std::size_t i = 0; i < 4; ++i) bars[i] = Boards()[static_cast<std::size_t>(index)].bars[i];
    return 0;
}

// Gives the driver's status, -7 without an open handle, or -10 when the request itself fails. The
// handle stays open, so close_board_device has to follow.
int release_board_device(int index) {
    if (!GoodIndex(index)) return -8;
    const BoardRecord& board = Boards()[static_cast<std::size_t>(index)];
    if (board.handle == drv::kInvalidDeviceHandle) return -7;
    drv::ReleaseReply reply;
    return Ask(board.handle, drv::kIoctlRelease, index, reply) ? reply.status : -10;
}

int close_board_device(int index) {
    if (!GoodIndex(index)) return -8;
    BoardRecord& board = Boards()[static_cast<std::size_t>(index)];
    if (board.handle != drv::kInvalidDeviceHandle) drv::CloseDevice(board.handle);
    board = BoardRecord{};
    return 0;
}

CPciBoard::~CPciBoard() {
    // The handle is closed whatever the release answers: the board is of no use to a tool that
    // is ending.
    if (opened_ || base_) {
        release_board_device(0);
        close_board_device(0);
    }
}

// Neither accessor tests base_, so it must be set. Atomic access in the default order keeps a mail
// ahead of the arbitration write that releases it.
uint32_t CPciBoard::Word(int word) const { return std::atomic_ref<uint32_t>(base_[word]).load(); }
void CPciBoard::SetWord(int word, uint32_t value) const { std::atomic_ref<uint32_t>(base_[word]).store(value); }

int CPciBoard::Open(const std::function<void()>& resetMessage) {
    // A lock already held is kept, so the second open that OpenBoard makes for the KMX40-RA leaves
    // no gap for another program.
    if (!lock_.Held() && !lock_.Acquire(0)) return kBoardBusy;
    // Opened again: the earlier handle goes first.
    if (opened_ || base_) {
        release_board_device(0);
        close_board_device(0);
        opened_ = false;
        base_ = nullptr;
    }
    if (open_board_device(0) != 0) return kNoDevice;
    uint32_t* bars[4] = {};
    if (get_board_bars(bars, 0) != 0) return kNoWindows;
    base_ = bars[0];
    // The reset already writes through base_, so the window must be known by now; opened_ waits
    // until the processor has answered.
    if (dsp_soft_reset(resetMessage) != 0) return kNoReset;
    opened_ = true;
    if (get_board_bars(bars, 0) != 0) return kNoWindows;
    base_ = bars[0];
    return kOpened;
}

// Steps the control word through 3, 1 and 0, waiting 250 ms after each, then leaves start values
// in the mail and window words and waits for the board's answer. Returns 0, or 1 when no answer
// comes.
int CPciBoard::dsp_soft_reset(const std::function<void()>& resetMessage) const {
    SetWord(kResetControl, 3);
    drv::NotifyDevice();
    win::Sleep(kResetStepMilliseconds);
    SetWord(kResetControl, 1);
    SetWord(kResetMask, 1023);
    SetWord(kResetParameter, 100881);
    drv::NotifyDevice();
    win::Sleep(kResetStepMilliseconds);
    SetWord(kResetControl, 0);
    drv::NotifyDevice();
    win::Sleep(kResetStepMilliseconds);
    SetWord(kHostMail, 0xBBBB);
    SetWord(kWindowBase + 1, 0x5555);
    SetWord(kWindowBase + 2, 0xAAAA);
    SetWord(kWindowBase + 3, 0xFFFF);
    if (resetMessage) resetMessage();
    // Taken after the message returns, so the time an operator leaves it open does not count
    // against the board.
    const int64_t start = win::CalendarSeconds();
    while ((Word(kBoardMail) & 0xFFFF) != kBoardAlive) {
        QCoreApplication::processEvents();
        // In whole seconds the difference must reach 4, so the wait lasts between just over 3 and
        // 4 seconds. The mail is read again because the board may have answered while window
        // events were handled.
        if (win::CalendarSeconds() - start > kBootSeconds && (Word(kBoardMail) & 0xFFFF) != kBoardAlive) return 1;
        LetTheBoardWork();
    }
    SetWord(kHostMail, 0xAAAA);
    SetWord(kStart, 1023);
    drv::NotifyDevice();
    return 0;
}

// The limit is a count of 65535 looks, not a time.
bool CPciBoard::WaitClear(uint32_t bits) const {
    for (int poll = 0; poll < kMailboxPolls; ++poll) {
        if ((Word(kArbitration) & bits) == 0) return true;
        LetTheBoardWork();
    }
    return false;
}

// The request is written anew on each pass, and the claim counts only once the granted bit reads
// back.
bool CPciBoard::Claim(uint32_t request, uint32_t granted) const {
    for (int write = 0; write < kMailboxPolls; ++write) {
        SetWord(kArbitration, request);
        if (Word(kArbitration) & granted) return true;
        LetTheBoardWork();
    }
    return false;
}

int CPciBoard::mailbox_send(uint32_t mail) const {
    if (!WaitClear(0x2) || !Claim(1, 0x1)) return 1;
    // The mail goes in before the release, so the word is complete when the arbitration word turns
    // 0.
    SetWord(kHostMail, mail);
    SetWord(kArbitration, 0);
    return 0;
}

uint32_t CPciBoard::mailbox_receive() const {
    if (!WaitClear(0x200) || !Claim(0x100, 0x100)) return kNoMail;
    // Copied while the claim still holds; after the release the word may change.
    const uint32_t mail = Word(kBoardMail);
    SetWord(kArbitration, 0);
    return mail;
}

// Unlike mailbox_send it claims without waiting for bit 0x2 to clear, and it checks the mail by
// reading it back. The arbitration word is released even when the mail did not take.
int CPciBoard::exchange_send(uint32_t mail) const {
    if (!Claim(1, 0x1)) return 1;
    bool written = false;
    for (int write = 0; write < kExchangeWrites && !written; ++write) {
        SetWord(kHostMail, mail);
        written = Word(kHostMail) == mail;
    }
    SetWord(kArbitration, 0);
    return written ? 0 : 1;
}

// `index` counts from kWindowBase, so index 3 is word 4099. With `tries` at 0 nothing is written
// and the result is false.
bool CPciBoard::WriteWindow(int index, uint32_t value, int tries) const {
    for (int attempt = 0; attempt < tries; ++attempt) {
        SetWord(kWindowBase + index, value);
        if (ReadWindow(index) == value) return true;
    }
    return false;
}

}  // namespace ostrel
