/*
 * Opens files under flock and swaps in new content by rename. Both LockedFile openers go through
 * OpenRegularFile, LockDescriptor and IsSameFile in that order, since the comparison with the path
 * tells something lasting only once the lock is held. Replace hands the resolved path to
 * ReplaceFileContent and takes over the descriptor that comes back. Most system errors become
 * storage errors through CodeOfErrno, while FileDescriptor reports its own read faults.
 */
#include "platform/storage/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win/AtomicFile.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

// How often an opening retries when the file was replaced between its open and its lock.
constexpr int kLockAttempts = 5;

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

Errc CodeOfErrno(int error, const fs::path& path) {
    switch (error) {
    case ENOENT: {
        std::error_code ec;
        const fs::path parent = path.parent_path();
        // ENOENT alone does not say which part is missing, so the parent is looked up. A bare file
        // name has no parent path and counts as FileNotFound.
        return !parent.empty() && !fs::is_directory(parent, ec) ? Errc::PathNotFound : Errc::FileNotFound;
    }
    case ENOTDIR:
        return Errc::PathNotFound;
    case EEXIST:
        return Errc::FileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Errc::MediumFull;
    case EIO:
        return Errc::WriteFault;
    default:
        return Errc::AccessDenied;
    }
}

Error ErrorFromErrno(int error, const fs::path& path, const std::string& action) {
    return MakeError(CodeOfErrno(error, path), action + " " + Quoted(path) + ": " + std::strerror(error));
}

// Device and inode together identify a file. stat follows symbolic links, so a link compares by
// its target. A name that no longer exists gives false.
bool IsSameFile(int fd, const fs::path& path) {
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens without blocking (a FIFO would otherwise hang the open) and refuses what is not a regular
// file.
Result<std::shared_ptr<FileDescriptor>> OpenRegularFile(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return ErrorFromErrno(errno, path, "cannot open");
    // Owns fd from here on, so the error returns below close it.
    auto descriptor = std::make_shared<FileDescriptor>(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) return ErrorFromErrno(errno, path, "cannot examine");
    if (!S_ISREG(info.st_mode)) {
        return MakeError(Errc::AccessDenied, Quoted(path) + " is not a regular file");
    }
    // Only the open needed O_NONBLOCK; the other status flags are read back and kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

Status LockDescriptor(const FileDescriptor& descriptor, LockKind kind, const fs::path& path) {
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for its holder.
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (flock(descriptor.Get(), operation) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            return MakeError(Errc::ShareViolation, Quoted(path) + " is open elsewhere");
        }
        return ErrorFromErrno(errno, path, "cannot lock");
    }
    return {};
}

fs::path ResolvedPath(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (ec) resolved = fs::absolute(path, ec);
    return resolved;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Status FileDescriptor::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        // pread leaves the descriptor's file offset alone, so readers that share it do not disturb
        // each other. A short read is continued: after 1000 of 4096 bytes, 3096 are left to read
        // at offset + 1000.
        const ssize_t got = pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            return MakeError(Errc::ReadFault, std::string("cannot read the file: ") + std::strerror(errno));
        }
        if (got == 0) {
            return MakeError(Errc::Corrupt, "the file ends before offset " + std::to_string(offset + out.size()));
        }
        done += static_cast<std::size_t>(got);
    }
    return {};
}

Result<std::uint64_t> FileDescriptor::FileSize() const {
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        return MakeError(Errc::ReadFault, std::string("cannot examine the file: ") + std::strerror(errno));
    }
    return static_cast<std::uint64_t>(info.st_size);
}

Result<LockedFile> LockedFile::OpenExisting(const fs::path& path, bool writable, LockKind lock) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        auto descriptor = OpenRegularFile(path, writable ? O_RDWR : O_RDONLY);
        if (!descriptor) return descriptor.error();
        if (Status locked = LockDescriptor(**descriptor, lock, path); !locked) return locked.error();
        // If the file was replaced between open and lock, the lock sits on a file that the path no
        // longer names. The descriptor is then dropped, which releases that lock, and the loop
        // starts over.
        if (IsSameFile((*descriptor)->Get(), path)) {
            return LockedFile(std::move(*descriptor), ResolvedPath(path), false);
        }
    }
    return MakeError(Errc::ShareViolation, Quoted(path) + " keeps being replaced by another program");
}

Result<LockedFile> LockedFile::OpenForCreate(const fs::path& path, bool failIfExists) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        bool created = true;
        // With O_EXCL the open succeeds only if it makes the file, so created stays true just in
        // that case.
        auto descriptor = OpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL);
        if (!descriptor && descriptor.error().code == Errc::FileAlreadyExists) {
            if (failIfExists) return descriptor.error();
            created = false;
            descriptor = OpenRegularFile(path, O_RDWR);
            // The file vanished between the two opens, so the next attempt may create it.
            if (!descriptor && descriptor.error().code == Errc::FileNotFound) continue;
        }
        if (!descriptor) return descriptor.error();
        if (Status locked = LockDescriptor(**descriptor, LockKind::Exclusive, path); !locked) {
            return locked.error();
        }
        if (IsSameFile((*descriptor)->Get(), path)) {
            return LockedFile(std::move(*descriptor), ResolvedPath(path), created);
        }
    }
    return MakeError(Errc::ShareViolation, Quoted(path) + " keeps being replaced by another program");
}

Result<std::shared_ptr<FileDescriptor>> ReplaceFileContent(const fs::path& path,
                                                           const std::function<Status(int fd)>& writeContent) {
    Status written;
    const win::ReplaceResult replaced = win::ReplaceFileAtomically(
        path,
        [&](int fd) {
            // The lambda can hand back only an errno value, so the full Status is kept in written
            // and reported first; EIO just signals that the writing failed.
            written = writeContent(fd);
            return written ? 0 : EIO;
        },
        true);
    if (!written) return written.error();
    if (!replaced) return MakeError(CodeOfErrno(replaced.error, path), replaced.message);
    return std::make_shared<FileDescriptor>(replaced.descriptor);
}

Status LockedFile::Replace(const std::function<Status(int fd)>& writeContent) {
    auto replacement = ReplaceFileContent(path_, writeContent);
    // On failure descriptor_ is untouched, so the old file stays open and locked.
    if (!replacement) return replacement.error();
    // The new file is locked already, so letting the old one go lets no other opening in.
    descriptor_ = std::move(*replacement);
    return {};
}

void LockedFile::RemoveFromDisk() {
    // A file that another program has already put under this name is left alone.
    if (IsSameFile(descriptor_->Get(), path_)) ::unlink(path_.c_str());
}

}  // namespace storage
