#pragma once
// The PCI board as the version tool reaches it: its own copy of the controller library's board
// access through the kernel driver (open_board_device, get_board_bars, release_board_device,
// close_board_device; the tool does not link the controller library), the soft reset of the
// board's processor, and a plain mailbox over the board's first memory window. The board's lock
// (drv::BoardLock) is held while it is open, so the reset never hits a board that another
// program drives.
#include <cstdint>
#include <functional>

#include "platform/drivers/BoardLock.h"

namespace ostrel {

int open_board_device(int index);
// The four memory windows' bases of an opened board; -8 for a bad index or no windows.
int get_board_bars(uint32_t* bars[4], int index);
int release_board_device(int index);
int close_board_device(int index);

// Between two looks at the board: the simulated board takes its turn on the waiting thread, a
// real one gets the processor.
void LetTheBoardWork();

// Polls of a mailbox wait before it gives up.
constexpr int kMailboxPolls = 0xFFFF;
// Writes of a word of the exchange transfers until it reads back.
constexpr int kExchangeWrites = 255;
constexpr uint32_t kNoMail = 0xFFFF;

class CPciBoard {
public:
    // How an open ended.
    enum OpenResult { kOpened = 0, kNoDevice = 1, kNoWindows = 2, kNoReset = 3, kBoardBusy = 4 };

    CPciBoard() = default;
    ~CPciBoard();
    CPciBoard(const CPciBoard&) = delete;
    CPciBoard& operator=(const CPciBoard&) = delete;

    // Opens board 0 and resets its processor; `resetMessage` shows the operator the reset
    // message and returns when it is closed. A board held by another program is refused
    // before any board word is written.
    int Open(const std::function<void()>& resetMessage);
    bool IsOpen() const { return opened_; }

    uint32_t Word(int word) const;
    void SetWord(int word, uint32_t value) const;

    // 0, or 1 when the board never gave the mailbox free.
    int mailbox_send(uint32_t mail) const;
    // The board's mail, or kNoMail.
    uint32_t mailbox_receive() const;
    // The host mail of the exchange transfers: written until it reads back, at most
    // kExchangeWrites times. 0, or 1 when the mailbox or the mail word would not take it.
    int exchange_send(uint32_t mail) const;
    // Writes a data window word until it reads back, at most `tries` times.
    bool WriteWindow(int index, uint32_t value, int tries = kMailboxPolls) const;
    uint32_t ReadWindow(int index) const { return Word(kWindowBase + index); }

    static constexpr int kWindowBase = 4096;

private:
    int dsp_soft_reset(const std::function<void()>& resetMessage) const;
    // Waits until the bits of the arbitration word are clear; false after kMailboxPolls looks.
    bool WaitClear(uint32_t bits) const;
    // Writes the request to the arbitration word until the bit reads back set.
    bool Claim(uint32_t request, uint32_t granted) const;

    uint32_t* base_ = nullptr;
    bool opened_ = false;
    drv::BoardLock lock_;
};

}  // namespace ostrel
