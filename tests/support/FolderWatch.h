#pragma once
// Counts, by file name, the openings of the files of a folder and the files renamed into their
// place (a replacement), by any process, through inotify: the kernel queues the event before the
// call returns, so a count taken after the calls under test holds all of theirs. Closings are
// watched too, though not counted: the kernel folds an event into the one before it when both
// are alike and unread, and with closings watched no opening follows another of the same file.
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

class FolderWatch {
public:
    struct Counts {
        std::map<std::string, int> opened;
        std::map<std::string, int> replaced;

        static int Of(const std::map<std::string, int>& counts, const std::string& name) {
            const auto found = counts.find(name);
            return found == counts.end() ? 0 : found->second;
        }
    };

    explicit FolderWatch(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch_(fd_ < 0 ? -1 : ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE | IN_MOVED_TO)) {}
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool Watching() const { return watch_ >= 0; }

    // What happened since the last call (the folder's own openings left out).
    Counts Take() {
        Counts counts;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR) continue;
            if (length <= 0) break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR)) {
                    if (event->mask & IN_OPEN) ++counts.opened[event->name];
                    if (event->mask & IN_MOVED_TO) ++counts.replaced[event->name];
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return counts;
    }

private:
    int fd_;
    int watch_;
};

}  // namespace testing_support
