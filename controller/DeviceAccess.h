#pragma once
// The board behind the PCI controller's kernel driver: opening it, the addresses of its memory
// regions, its release, the soft reset of its processor, and the holder of board 0, the one
// board the library drives.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/drivers/BoardLock.h"

namespace kmx {

constexpr int kMaxBoardIndex = 16;

// Device-layer results.
constexpr int kDeviceDone = 0;
constexpr int kNoDeviceObject = -5;
constexpr int kNoDriverHandle = -7;
constexpr int kBadBoardIndex = -8;
constexpr int kControlCallFailed = -10;

using BoardRegions = std::array<uint64_t, 4>;

int open_board_device(int index);
// The four region addresses of an opened board; -8 for an index above 16 or a board whose
// addresses were never obtained.
int board_addresses(int index, BoardRegions& regions);
void close_board_device(int index);
// The release control call: its status, -7 without a handle, -8 for a bad index, -10 when the
// call failed.
int release_board_device(int index);
// 0 the board answered, 1 no addresses, 2 no answer within 3 seconds (reported as 0x10002).
int reset_board(int index);

// The text of a driver error code.
std::string DriverErrorText(int code);

// Board 0, as the library holds it.
class DeviceHolder {
public:
    // Opens, maps and resets the board and attaches the mailbox: 0 done, 1 no device or a board
    // another program holds (reported as 0x10001), 2 no addresses, 3 no answer to the reset.
    int open();
    // Releases and closes the board, whatever the release answered.
    void release();
    bool is_open() const { return open_; }

private:
    std::atomic<bool> open_{false};
    // Held while the board is open: no other program (the version tool's reset) touches it.
    drv::BoardLock lock_;
};

DeviceHolder& BoardHolder();

}  // namespace kmx
