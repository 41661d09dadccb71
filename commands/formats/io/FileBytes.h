#pragma once
// A reader's file taken into memory without clearing the memory first, and the open file it is
// read through. Plots and drawings run to tens of megabytes: clearing the memory before the read
// overwrote cost a third of an import, and the first touch of each 4 KiB page as much again, so
// a large file goes to memory the kernel may back with 2 MiB pages.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix {

// An open file, closed when this goes.
class FileDescriptor {
public:
    explicit FileDescriptor(const std::string& path);
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Up to `count` bytes; 0 at the end, -1 on failure.
    ssize_t Read(char* into, size_t count) const;
    // The size of a regular file; nothing for anything else (a pipe, a device).
    std::optional<size_t> RegularSize() const;

private:
    int fd_;
};

// A file's bytes.
class FileBytes {
public:
    FileBytes() = default;
    // Room for `capacity` bytes, not cleared; size 0.
    explicit FileBytes(size_t capacity);

    char* Data() const { return data_; }
    std::string_view View() const { return {data_, size}; }

    size_t size = 0;

private:
    struct Unmap {
        size_t length;
        void operator()(void* base) const;
    };

    std::unique_ptr<void, Unmap> mapped_;
    std::unique_ptr<char[]> heap_;
    char* data_ = nullptr;
};

// The whole file in one read of its size (a file that grows meanwhile is taken as far as its size
// was; one without a size, a pipe, to its end); nothing when it cannot be opened or read.
std::optional<FileBytes> ReadFileBytes(const std::string& path);

}  // namespace kestrix
