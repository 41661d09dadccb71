#pragma once
// An open POSIX file descriptor owned by one object, and the write that hands all of a buffer to
// one: the two things every raw file writer of the system needs.
#include <cstdint>
#include <span>
#include <string_view>

namespace win {

// Closes the descriptor when it goes; a negative descriptor (a failed open) owns nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Hands the descriptor to the caller, who closes it.
    int Release();
    // Closes it now: true when the close succeeded, since a delayed write error shows there only.
    bool Close();

private:
    int fd_;
};

// Writes all the bytes, again after an interrupted call: 0, or the errno of the failure (EIO when
// the file takes nothing more).
int WriteAll(int fd, std::string_view bytes);
int WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace win
