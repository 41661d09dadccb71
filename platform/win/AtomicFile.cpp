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
// A fresh file's name until its writer has locked it (see CreateTemporary).
constexpr std::string_view kUnlockedSuffix = ".new";
// An unlocked fresh file stays this long: its writer takes the lock within microseconds, so one
// older than this was left by a writer killed before it could.
constexpr time_t kUnlockedLeftoverSeconds = 60;
constexpr std::size_t kRandomDigits = 16;
// Names are random, so a clash means something is badly wrong; give up rather than spin.
constexpr int kCreateAttempts = 16;

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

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

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

std::string TemporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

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

// The name of the file whose save left `name` behind (".<file>.<16 hex digits><suffix>"); empty
// when `name` is no such leftover.
std::string_view SavedFileOfLeftover(std::string_view name, std::string_view suffix) {
    if (!name.starts_with('.') || !name.ends_with(suffix)) return {};
    name.remove_prefix(1);
    name.remove_suffix(suffix.size());
    if (name.size() < kRandomDigits + 2) return {};
    const std::string_view digits = name.substr(name.size() - kRandomDigits);
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return {};
    name.remove_suffix(kRandomDigits);
    if (!name.ends_with('.')) return {};
    name.remove_suffix(1);
    return name;
}

// A leftover is removed only when its writer is gone. A file under the temporary name is locked
// by its writer from before it had that name until the writer ends, so one that can be locked has
// none. A fresh file not yet locked is removed only once it is too old to have a live writer.
void RemoveIfAbandoned(const fs::path& candidate, bool locked, const timespec& now) {
    FileDescriptor fd(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) return;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    if (!locked && opened.st_mtim.tv_sec > now.tv_sec - kUnlockedLeftoverSeconds) return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    // The name may have been given to another file since it was opened.
    struct stat named {};
    if (::lstat(candidate.c_str(), &named) != 0) return;
    if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) ::unlink(candidate.c_str());
}

// The leftovers in `folder` of the saves of `file`, or of every file when `file` is empty.
void RemoveLeftoversIn(const fs::path& folder, std::string_view file) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ofThisSave = [file](std::string_view saved) {
        return !saved.empty() && (file.empty() || saved == file);
    };
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (ofThisSave(SavedFileOfLeftover(name, kTemporarySuffix))) RemoveIfAbandoned(entry->path(), true, now);
        if (ofThisSave(SavedFileOfLeftover(name, kUnlockedSuffix))) RemoveIfAbandoned(entry->path(), false, now);
    }
}

void RemoveLeftovers(const fs::path& target) { RemoveLeftoversIn(FolderOf(target), target.filename().string()); }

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

// Another save of the same file clears away the temporary files it finds unlocked, so a file must
// never carry the temporary name before it is locked. Where the file system can make a file
// without a name (O_TMPFILE), the file is locked first and then linked under the temporary name,
// and a writer killed before that leaves nothing. Elsewhere it is made under a name of its own,
// locked, and only then renamed (the lock goes with it).
//
// One that replaces a file stays private to this user until it is written; a new file gets the
// usual mode at once.
ReplaceResult CreateTemporary(const fs::path& target, bool replacesAFile, fs::path& temporary, int& fd) {
    const mode_t mode = replacesAFile ? 0600 : 0666;
    const fs::path folder = FolderOf(target);
    if (FileDescriptor unnamed(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode)); unnamed.IsOpen()) {
        // Nobody else can reach the file, so this cannot block.
        ::flock(unnamed.get(), LOCK_EX);
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
        for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
            temporary = folder / (TemporaryPrefix(target) + RandomDigits() + std::string(kTemporarySuffix));
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                fd = unnamed.Release();
                return {};
            }
            if (errno != EEXIST) break;  // no /proc to link from: the named way below
        }
    }
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string stem = TemporaryPrefix(target) + RandomDigits();
        const fs::path fresh = folder / (stem + std::string(kUnlockedSuffix));
        temporary = folder / (stem + std::string(kTemporarySuffix));
        FileDescriptor created(::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!created.IsOpen()) {
            if (errno == EEXIST) continue;
            return FailureFromErrno(errno, "cannot create a file in", folder);
        }
        ::flock(created.get(), LOCK_EX);
        // The name is random and fresh; were it taken, it would be by a save cut short.
        if (::rename(fresh.c_str(), temporary.c_str()) != 0) {
            const int error = errno;
            ::unlink(fresh.c_str());
            return FailureFromErrno(error, "cannot create a file in", folder);
        }
        fd = created.Release();
        return {};
    }
    return FailureFromErrno(EEXIST, "cannot create a file in", folder);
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

}  // namespace

void RemoveAbandonedSaves(const fs::path& folder) { RemoveLeftoversIn(folder, {}); }

// The file gets the old one's owner and mode only once written, so that a save cut short leaves a
// file its writer can open again (and a later save can clear away), readable by nobody else.
FileReplacement::FileReplacement(const fs::path& file) : target_(ResolveLinks(file)) {
    if (ReplaceResult examined = ExamineTarget(target_, original_); !examined) {
        status_ = std::move(examined);
        return;
    }
    RemoveLeftovers(target_);
    status_ = CreateTemporary(target_, original_.has_value(), temporary_, fd_);
}

FileReplacement::~FileReplacement() {
    if (fd_ < 0) return;
    ::unlink(temporary_.c_str());
    ::close(fd_);
}

ReplaceResult FileReplacement::Commit(bool keepOpen) {
    if (fd_ < 0) return status_ ? Failure(EBADF, "the replacement of " + Quoted(target_) + " is over") : status_;
    FileDescriptor fd(std::exchange(fd_, -1));
    ReplaceResult result = PutInPlace(fd.get());
    if (!result) {
        ::unlink(temporary_.c_str());
        return result;
    }
    if (keepOpen) result.descriptor = fd.Release();
    return result;
}

ReplaceResult FileReplacement::PutInPlace(int fd) {
    if (original_) {
        if (const int error = KeepOwnerAndMode(fd, *original_); error != 0) {
            return FailureFromErrno(error, "cannot set the permissions of", temporary_);
        }
    }
    if (::fsync(fd) != 0) return FailureFromErrno(errno, "cannot write", target_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return FailureFromErrno(errno, "cannot replace", target_);
    SyncFolder(FolderOf(target_));
    return {};
}

ReplaceResult ReplaceFileAtomically(const fs::path& file, const WriteContent& write, bool keepOpen) {
    FileReplacement replacement(file);
    if (!replacement.Began()) return replacement.Status();
    if (const int error = write(replacement.Descriptor()); error != 0) {
        return FailureFromErrno(error, "cannot write", replacement.Target());
    }
    return replacement.Commit(keepOpen);
}

ReplaceResult ReplaceFileAtomically(const fs::path& file, std::string_view bytes) {
    return ReplaceFileAtomically(file, [bytes](int fd) { return WriteAll(fd, bytes); });
}

ReplaceResult CheckReplaceable(const fs::path& file) {
    const fs::path target = ResolveLinks(file);
    std::optional<struct stat> original;
    if (ReplaceResult examined = ExamineTarget(target, original); !examined || original) return examined;
    const fs::path folder = FolderOf(target);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return FailureFromErrno(errno, "cannot create a file in", folder);
    if (!S_ISDIR(info.st_mode)) return FailureFromErrno(ENOTDIR, "cannot create a file in", folder);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return FailureFromErrno(errno, "cannot create a file in", folder);
    return {};
}

namespace detail {

FileRead ReadWholeFile(const fs::path& file) {
    FileRead result;
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        result.status = errno == ENOENT || errno == ENOTDIR ? FileRead::Status::Missing : FileRead::Status::Unreadable;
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
