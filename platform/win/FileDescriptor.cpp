/*
 * Closes an owned descriptor at most once, with -1 marking nothing owned, and loops over partial
 * writes until a buffer is out.
 */
#include "platform/win/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace win {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::Release() { return std::exchange(fd_, -1); }

bool FileDescriptor::Close() {
    // Ownership goes first, so the destructor cannot close the number again, even if this close
    // fails.
    const int fd = Release();
    return fd >= 0 && ::close(fd) == 0;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        // A write may be short: after 3 of 10 bytes, the next pass offers the other 7.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    return WriteAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace win
