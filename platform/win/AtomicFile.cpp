#include "platform/win/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

namespace win::detail {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes now, reporting the error that a deferred write may only show here.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The file a write must replace: the target of a symbolic link rather than the link itself.
std::filesystem::path ResolveLinks(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error)) return file;
    const std::filesystem::path target = std::filesystem::weakly_canonical(file, error);
    return error ? file : target;
}

// A fresh, exclusively created file beside the target; its name starts with a dot so that folder
// listings do not show it while it exists.
std::optional<std::filesystem::path> CreateTemporaryBeside(const std::filesystem::path& target,
                                                           int& fd) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = target;
        candidate.replace_filename("." + target.filename().string() + ".tmp-" +
                                   std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return candidate;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool WriteTemporary(FileDescriptor& fd, const std::optional<struct stat>& original,
                    std::string_view bytes) {
    if (original) {
        if (::fchmod(fd.get(), original->st_mode & 07777) != 0) return false;
        // Only a privileged process can hand the file back to another owner; otherwise the
        // owner is this process's user anyway.
        if (original->st_uid != ::geteuid() || original->st_gid != ::getegid()) {
            if (::fchown(fd.get(), original->st_uid, original->st_gid) != 0) {
                // The new file stays this user's; its content and mode are still right.
            }
        }
    }
    return WriteAll(fd.get(), bytes) && ::fdatasync(fd.get()) == 0 && fd.Close();
}

}  // namespace

FileRead ReadWholeFile(const std::filesystem::path& file) {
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

bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path target = ResolveLinks(file);
    std::optional<struct stat> original;
    if (struct stat info{}; ::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || ::access(target.c_str(), W_OK) != 0) return false;
        original = info;
    }
    int rawFd = -1;
    const auto temporary = CreateTemporaryBeside(target, rawFd);
    if (!temporary) return false;
    FileDescriptor fd(rawFd);
    if (WriteTemporary(fd, original, bytes) && ::rename(temporary->c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temporary->c_str());
    return false;
}

}  // namespace win::detail
