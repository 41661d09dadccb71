/*
 * Reads a whole file into memory that is not cleared first. ReadFileBytes opens the path and asks
 * for a regular size; with one it fills a buffer of that size, without one it copies the string
 * that ReadWholeFile returns. Buffers of 2 MiB and more come from an anonymous mapping, smaller
 * ones, or those whose mapping fails, from the heap.
 */
#include "commands/formats/io/FileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "commands/formats/model/ImportModel.h"

namespace kestrix {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

FileDescriptor::FileDescriptor(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

ssize_t FileDescriptor::Read(char* into, size_t count) const {
    ssize_t got;
    // A signal that interrupts the read before any byte arrives is no failure, so the read is
    // tried again.
    do got = ::read(fd_, into, count);
    while (got < 0 && errno == EINTR);
    return got;
}

std::optional<size_t> FileDescriptor::RegularSize() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<size_t>(info.st_size);
}

FileBytes::FileBytes(size_t capacity) {
    if (capacity >= kHugePage) {
        // One huge page more than needed, so that the bytes can start on a huge page's boundary.
        const size_t length = (capacity + 2 * kHugePage - 1) / kHugePage * kHugePage;
        // A capacity of 3 MiB gives a length of 6 MiB: rounding the start up skips less than 2
        // MiB, so more than 4 MiB remain.
        void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            // The mapping is released by its own base and length, because data_ may point further
            // in.
            mapped_ = std::unique_ptr<void, Unmap>(base, Unmap{length});
            const auto address = reinterpret_cast<std::uintptr_t>(base);
            data_ = reinterpret_cast<char*>((address + kHugePage - 1) / kHugePage * kHugePage);
            // Only advice: without huge pages the mapping works as any other memory.
            ::madvise(data_, capacity, MADV_HUGEPAGE);
            return;
        }
    }
    heap_ = std::make_unique_for_overwrite<char[]>(capacity);
    data_ = heap_.get();
}

void FileBytes::Unmap::operator()(void* base) const { ::munmap(base, length); }

std::optional<FileBytes> ReadFileBytes(const std::string& path) {
    const FileDescriptor file(path);
    if (!file.IsOpen()) return std::nullopt;
    const std::optional<size_t> size = file.RegularSize();
    if (!size) {
        std::optional<std::string> bytes = ReadWholeFile(path);
        if (!bytes) return std::nullopt;
        FileBytes text(bytes->size());
        text.size = bytes->size();
        std::copy(bytes->begin(), bytes->end(), text.Data());
        return text;
    }
    FileBytes text(*size);
    while (text.size < *size) {
        const ssize_t got = file.Read(text.Data() + text.size, *size - text.size);
        if (got < 0) return std::nullopt;
        // The file ended before its stated size, so size keeps the count that really arrived.
        if (got == 0) break;
        text.size += static_cast<size_t>(got);
    }
    return text;
}

}  // namespace kestrix
