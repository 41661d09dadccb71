#pragma once
// A disk that refuses what is written to it, for tests of what a full disk leaves behind: a small
// tmpfs mounted on a folder of the test's own where the superuser may mount one; everywhere a
// size limit of the process (RLIMIT_FSIZE), under which a write past the limit fails with EFBIG
// as one to a full disk fails with ENOSPC, so that the failure's path is always taken.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

namespace testing_support {

class FullDisk {
public:
    FullDisk() = default;
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() {
        Lift();
        if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    }

    // Mounts a disk of `room` bytes on `folder` until the object ends. Empty when it is mounted;
    // else why it cannot be.
    std::string Mount(const std::filesystem::path& folder, std::size_t room) {
        if (::geteuid() != 0) return "mounting a small disk needs the superuser";
        const std::string options = "size=" + std::to_string(room);
        if (::mount("orvane-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("the small disk could not be mounted: ") + std::strerror(errno);
        mounted_ = folder;
        return {};
    }

    // Only around the writes that are to fail: the limit holds for every write of the process.
    bool Limit(rlim_t room) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{room, previous_.rlim_max};
        limited_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return limited_;
    }
    void Lift() {
        if (!limited_) return;
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousSignal_);
        limited_ = false;
    }

private:
    std::filesystem::path mounted_;
    rlimit previous_{};
    sighandler_t previousSignal_ = SIG_DFL;
    bool limited_ = false;
};

}  // namespace testing_support
