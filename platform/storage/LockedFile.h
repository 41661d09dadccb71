#pragma once
// The file under a compound file, opened and locked so that no second opening (in this process or
// another) can use it at the same time. Locks are flock locks: they belong to one opening, so two
// openings of the same file in one process exclude each other as two processes do.
//
// New content never overwrites the file in place: it goes to a locked temporary file beside it,
// which is flushed and renamed over the file (win::ReplaceFileAtomically). A crash or a full disk
// while saving leaves the old file as it was, and the lock passes to the new file before the old
// one is let go, so no other opening can slip in between.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "platform/storage/StorageError.h"

namespace storage {

// One open file descriptor, closed when the last owner lets go. Readers of stored streams share
// it, so a descriptor is never used after it was closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }

    // Fills the whole of `out` from `offset`; Corrupt when the file ends first.
    Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
    Result<std::uint64_t> FileSize() const;

private:
    int fd_;
};

enum class LockKind { Exclusive, Shared };

class LockedFile {
public:
    // An existing regular file. FileNotFound, PathNotFound, AccessDenied, ShareViolation.
    static Result<LockedFile> OpenExisting(const std::filesystem::path& path, bool writable, LockKind lock);
    // The file to be (re)written, created empty when missing and locked exclusively; an existing
    // file is left as it is until Replace. FileAlreadyExists when failIfExists and the file exists.
    static Result<LockedFile> OpenForCreate(const std::filesystem::path& path, bool failIfExists);

    LockedFile(LockedFile&&) noexcept = default;
    LockedFile& operator=(LockedFile&&) noexcept = default;
    ~LockedFile() = default;

    const std::shared_ptr<FileDescriptor>& Descriptor() const { return descriptor_; }
    // The file's own path, with symbolic links resolved (so a save replaces the target, not the
    // link).
    const std::filesystem::path& Path() const { return path_; }
    // True when OpenForCreate made the file (it did not exist before).
    bool WasCreated() const { return wasCreated_; }

    // Writes new content through `writeContent` into a temporary file and renames it over the
    // file; on failure the file keeps its old content and the temporary file is removed. A file
    // marked read-only is not replaced (AccessDenied).
    Status Replace(const std::function<Status(int fd)>& writeContent);

    // Removes the file from its folder (used when a create failed before anything was written).
    void RemoveFromDisk();

private:
    LockedFile(std::shared_ptr<FileDescriptor> descriptor, std::filesystem::path path, bool created)
        : descriptor_(std::move(descriptor)), path_(std::move(path)), wasCreated_(created) {}

    std::shared_ptr<FileDescriptor> descriptor_;
    std::filesystem::path path_;
    bool wasCreated_ = false;
};

// Replaces the file at `path` whole with what `writeContent` writes into an empty file, as
// LockedFile::Replace does but without an opening of the file before; the new file comes back open
// and locked exclusively. AccessDenied (also for a read-only file), PathNotFound, MediumFull,
// WriteFault, or the error of writeContent.
Result<std::shared_ptr<FileDescriptor>> ReplaceFileContent(const std::filesystem::path& path,
                                                           const std::function<Status(int fd)>& writeContent);

}  // namespace storage
