// The exports that open the board and read its identity.
#include <cstring>

#include "controller/BoardChannel.h"
#include "controller/BoardCommand.h"
#include "controller/BoardMailbox.h"
#include "controller/BoardOpening.h"
#include "controller/CommandQueue.h"
#include "controller/DeviceAccess.h"
#include "controller/ErrorReport.h"
#include "controller/LibraryState.h"
#include "controller/PausedLaser.h"
#include "controller/kmx40ls.h"

using namespace kmx;

namespace {

constexpr uint32_t kVersionMask = 0xFFFFFF00;
constexpr uint32_t kMatchingVersion = 0x03000400;
constexpr int kSerialBytes = 16;
constexpr int kFlashInfoWords = 8;

// The settings every axis and the vector start with after opening, sent at once whatever an
// earlier opening left the batch flag at: held in the batch FIFO, the first stop would drop them.
void SendDefaults() {
    for (int axis = 2; axis <= 4; ++axis) {
        SendDirect(MakeBoardCommand(kOpSetMaxspeed, {axis}, {7500000.0}));
        SendDirect(MakeBoardCommand(kOpSetOutmode, {axis, 1, 0}));
        SendDirect(MakeBoardCommand(kOpSetHomeMode, {axis, 0}));
        SendDirect(MakeBoardCommand(kOpSetConspeed, {axis}, {2000.0}));
        SendDirect(MakeBoardCommand(kOpSetProfile, {axis}, {2000.0, 8000.0, 80000.0}));
        SendDirect(MakeBoardCommand(kOpSetSCurve, {axis, 0}));
    }
    SendDirect(MakeBoardCommand(kOpSetVectorConspeed, {}, {2000.0}));
    SendDirect(MakeBoardCommand(kOpSetVectorProfile, {}, {2000.0, 8000.0, 80000.0}));
    SendDirect(MakeBoardCommand(kOpSetLaserMode, {0}));
}

void RefreshRegisterCache() {
    for (int axis = 2; axis <= 4; ++axis)
        for (const int reg : {kRegAbsolutePosition, kRegRate, kRegStatus, kRegRelativePosition, kRegEncoder})
            refresh_board_register(reg, axis);
    refresh_board_register(kRegCommandCounter, 1);
    refresh_board_register(kRegCommandCounter, 0);
    refresh_board_register(kRegDataWord, 0);
    refresh_board_register(kRegInputs, 0);
    refresh_board_register(kRegExtendedInputs, 0);
    refresh_board_register(kRegFifoRoom, 1);
    refresh_board_register(kRegFifoRoom, 0);
    refresh_board_info();
}

// The flash information block, or nothing when a word could not be read.
bool ReadFlashInfo(uint32_t (&block)[kFlashInfoWords]) {
    for (int i = 0; i < kFlashInfoWords; ++i) {
        const auto word = ReadFlashWord(kFlashInfoAddress + i);
        if (!word) return false;
        block[i] = *word;
    }
    return true;
}

}  // namespace

namespace kmx {

void CloseBoard() {
    State().board_open = 0;
    if (BoardHolder().is_open() || Mailbox().Attached()) BoardHolder().release();
}

}  // namespace kmx

extern "C" {

int init_board(void) {
    // The sender thread talks to the board that is about to be closed and reset.
    StopSenderThread();
    // A second opening starts from a closed board rather than stacking handles.
    CloseBoard();
    if (BoardHolder().open() != 0) return -1;
    // The reset zeroed the board's command counters. The library's start again with them, or a
    // board opened a second time would never be seen done.
    State().batch_counter = 0;
    State().direct_counter = 0;
    // The reset switched the laser off: a resume after it has no laser to switch on again, and
    // nothing queued before it runs.
    ForgetQueuedLaser();
    ClearRegisterCache();
    const auto version = ReadFlashWord(kFlashVersionAddress);
    if (!version || (*version & kVersionMask) != kMatchingVersion) {
        report_version_mismatch(version.value_or(0));
        CloseBoard();
        return -1;
    }
    State().board_open = 1;
    // The defaults go to the board at once and the batch flag comes on only afterwards: queued,
    // they would wait in the host queue until the first stop flushed them.
    SendDefaults();
    State().batch_flag = true;
    RefreshRegisterCache();
    return 0;
}

int get_board_ver(void) {
    if (!State().board_open) return -1;
    const auto version = ReadFlashWord(kFlashVersionAddress);
    return version ? static_cast<int>(*version) : -1;
}

int get_sn(char* sn) {
    if (!sn) return -1;
    std::memset(sn, 0, kSerialBytes);
    uint32_t block[kFlashInfoWords];
    if (!State().board_open || !ReadFlashInfo(block)) return -1;
    unsigned char bytes[sizeof block];
    std::memcpy(bytes, block, sizeof block);
    std::memcpy(sn, bytes, 4);
    std::memcpy(sn + 4, bytes + 20, 4);
    std::memcpy(sn + 8, bytes + 8, 8);
    return 0;
}

int get_board_info(int* info) {
    if (!info) return -1;
    std::memset(info, 0, sizeof(int) * kBoardInfoWords);
    if (!State().board_open) return -1;
    const auto block = read_board_info();
    std::memcpy(info, block.data(), sizeof(int) * kBoardInfoWords);
    return 0;
}

}  // extern "C"
