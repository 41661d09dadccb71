/*
 * Keeps a board to one holder with a non-blocking exclusive flock on a file named after its index;
 * the lock lives as long as the descriptor in fd_, until Release or the destructor closes it.
 */
#include "platform/drivers/BoardLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/win/DataFolder.h"

namespace drv {

std::filesystem::path BoardLockFile(int boardIndex) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool tests = std::getenv("ORVANE_DATA_DIR") && *std::getenv("ORVANE_DATA_DIR");
    const std::filesystem::path folder =
        !tests && runtime && *runtime == '/' ? std::filesystem::path(runtime) : win::UserConfigFolder();
    return folder / ("orvane-pci-board-" + std::to_string(boardIndex) + ".lock");
}

BoardLock::~BoardLock() { Release(); }

bool BoardLock::Acquire(int boardIndex) {
    Release();
    const std::filesystem::path file = BoardLockFile(boardIndex);
    // A folder that cannot be made shows as a failing open below; the error code keeps
    // create_directories from throwing.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void BoardLock::Release() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

}  // namespace drv
