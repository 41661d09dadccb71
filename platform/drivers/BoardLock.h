#pragma once
// One program at a time on a PCI board: an exclusive flock on a lock file of the board, held
// while the board is open. The version tool resets the board's processor, which must never
// happen under the main program driving it, and the controller library holds the same lock.
//
// The lock files live in the user's runtime folder ($XDG_RUNTIME_DIR), or in the registry
// store's folder; whenever ORVANE_DATA_DIR is set (tests) in the data folder, so that parallel
// test processes, each with a simulated board of its own, never refuse each other.
#include <filesystem>

namespace drv {

std::filesystem::path BoardLockFile(int boardIndex);

class BoardLock {
public:
    BoardLock() = default;
    ~BoardLock();
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

    // False when another holder has the board (or no lock file can be made).
    bool Acquire(int boardIndex);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace drv
