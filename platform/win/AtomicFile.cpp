#include "platform/win/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "platform/win/FileDescriptor.h"

namespace win {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporarySuffix = ".saving";
constexpr std::size_t kRandomDigits = 16;
// Names are random, so a clash means something is badly wrong; give up rather than spin.
constexpr int kCreateAttempts = 16;

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

ReplaceResult Failure(int error, std::string message) {
    ReplaceResult result;
    result.error = error == 0 ? EIO : error;
    result.message = std::move(message);
    return result;
}

ReplaceResult FailureFromErrno(int error, const std::string& action, const fs::path& path) {
    return Failure(error, action + " " + Quoted(path) + ": " + std::strerror(error));
}

// The file a write must replace: the target of a symbolic link rather than the link itself.
fs::path ResolveLinks(const fs::path& file) {
    std::error_code error;
    if (!fs::is_symlink(file, error)) return file;
    const fs::path target = fs::weakly_canonical(file, error);
    return error ? file : target;
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

std::string RandomDigits() {
    unsigned char bytes[kRandomDigits / 2];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digits;
    for (const unsigned char byte : bytes) {
        digits += kHex[byte >> 4];
        digits += kHex[byte & 0xf];
    }
    return digits;
}

bool IsLeftoverName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || !name.ends_with(kTemporarySuffix)) return false;
    name.remove_prefix(prefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    return name.size() == kRandomDigits && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool IsBefore(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A leftover is removed only when nobody writes it any more: a live save holds its lock, and a
// file written since this save began may belong to a save that has not locked it yet.
void RemoveIfAbandoned(const fs::path& candidate, const timespec& saveBegan) {
    FileDescriptor fd(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) return;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    if (!IsBefore(opened.st_mtim, saveBegan)) return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    // The name may have been given to another file since it was opened.
    struct stat named {};
    if (::lstat(candidate.c_str(), &named) != 0) return;
    if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) ::unlink(candidate.c_str());
}

void RemoveLeftovers(const fs::path& target, const timespec& saveBegan) {
    const std::string prefix = TemporaryPrefix(target);
    std::error_code error;
    for (fs::directory_iterator entry(FolderOf(target), error), end; !error && entry != end;
         entry.increment(error)) {
        if (IsLeftoverName(entry->path().filename().string(), prefix)) {
            RemoveIfAbandoned(entry->path(), saveBegan);
        }
    }
}

// Root may write any file, so "cannot write" cannot come from the kernel for root: a file without
// any write permission is one a user marked read-only, and is refused as Windows refuses it.
bool UserMayWrite(const fs::path& target, const struct stat& info) {
    if (::geteuid() == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// The file being replaced, when there is one, after checking that it may be replaced.
ReplaceResult ExamineTarget(const fs::path& target, std::optional<struct stat>& original) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return FailureFromErrno(errno, "cannot examine", target);
    }
    if (S_ISDIR(info.st_mode)) return Failure(EISDIR, Quoted(target) + " is a folder, not a file");
    if (!S_ISREG(info.st_mode)) return Failure(EINVAL, Quoted(target) + " is not a regular file");
    if (!UserMayWrite(target, info)) {
        return Failure(EACCES, Quoted(target) + " is read-only; it was left as it is");
    }
    original = info;
    return {};
}

// A fresh file under an unpredictable name. One that replaces a file stays private to this user
// until it is written; a new file gets the usual mode at once.
ReplaceResult CreateTemporary(const fs::path& target, bool replacesAFile, fs::path& temporary, int& fd) {
    const mode_t mode = replacesAFile ? 0600 : 0666;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        temporary = FolderOf(target) / (TemporaryPrefix(target) + RandomDigits() + std::string(kTemporarySuffix));
        fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Nobody else knows the file yet, so this cannot block; it tells a later save that
            // this file is still being written.
            ::flock(fd, LOCK_EX);
            return {};
        }
        if (errno != EEXIST) return FailureFromErrno(errno, "cannot create a file in", FolderOf(target));
    }
    return FailureFromErrno(EEXIST, "cannot create a file in", FolderOf(target));
}

// The owner can be handed on only by the superuser, the group only to a group of this user; a
// file that cannot keep its group still keeps its content and mode.
int KeepOwnerAndMode(int fd, const struct stat& original) {
    const uid_t owner = ::geteuid() == 0 ? original.st_uid : static_cast<uid_t>(-1);
    if (::fchown(fd, owner, original.st_gid) != 0) {
        // Not a member of the file's group: the new file has this user's group.
    }
    // After fchown, which clears the set-ID bits.
    return ::fchmod(fd, original.st_mode & 07777) == 0 ? 0 : errno;
}

// Once the rename is done the file is in place; a folder that refuses to be flushed (some file
// systems do) changes nothing that could still be undone.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file gets the old one's owner and mode only once written, so that a save cut short leaves a
// file its writer can open again (and a later save can clear away), readable by nobody else.
ReplaceResult WriteAndRename(int fd, const std::optional<struct stat>& original, const WriteContent& write,
                             const fs::path& temporary, const fs::path& target) {
    if (const int error = write(fd); error != 0) return FailureFromErrno(error, "cannot write", target);
    if (original) {
        if (const int error = KeepOwnerAndMode(fd, *original); error != 0) {
            return FailureFromErrno(error, "cannot set the permissions of", temporary);
        }
    }
    if (::fsync(fd) != 0) return FailureFromErrno(errno, "cannot write", target);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return FailureFromErrno(errno, "cannot replace", target);
    SyncFolder(FolderOf(target));
    return {};
}

}  // namespace

ReplaceResult ReplaceFileAtomically(const fs::path& file, const WriteContent& write, bool keepOpen) {
    timespec saveBegan{};
    ::clock_gettime(CLOCK_REALTIME, &saveBegan);
    const fs::path target = ResolveLinks(file);
    std::optional<struct stat> original;
    if (ReplaceResult examined = ExamineTarget(target, original); !examined) return examined;
    RemoveLeftovers(target, saveBegan);

    fs::path temporary;
    int rawFd = -1;
    if (ReplaceResult created = CreateTemporary(target, original.has_value(), temporary, rawFd); !created) {
        return created;
    }
    FileDescriptor fd(rawFd);
    ReplaceResult result = WriteAndRename(fd.get(), original, write, temporary, target);
    if (!result) {
        ::unlink(temporary.c_str());
        return result;
    }
    if (keepOpen) result.descriptor = fd.Release();
    return result;
}

ReplaceResult ReplaceFileAtomically(const fs::path& file, std::string_view bytes) {
    return ReplaceFileAtomically(file, [bytes](int fd) { return WriteAll(fd, bytes); });
}

namespace detail {

FileRead ReadWholeFile(const fs::path& file) {
    FileRead result;
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        result.status = errno == ENOENT || errno == ENOTDIR ? FileRead::Status::Missing
                                                            : FileRead::Status::Unreadable;
        return result;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            result.status = FileRead::Status::Unreadable;
            result.bytes.clear();
            return result;
        }
        if (count == 0) break;
        result.bytes.append(buffer, static_cast<size_t>(count));
    }
    result.status = FileRead::Status::Read;
    return result;
}

}  // namespace detail
}  // namespace win
