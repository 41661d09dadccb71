/*
 * Builds a list of udevadm command lines, one that reloads the rules and one per distinct vendor
 * that replays the add event, and runs them one after another. Each call is spawned as a child
 * process and polled until it ends or its bound passes, and its wait status is then turned into
 * words. The reload has to come first, so that the triggered devices are matched against the new
 * rules. The first failure ends the sequence.
 */
#include "tools/SetupKmx40/UdevReload.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace setupkmx {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUdevadm = "udevadm";
// Often enough that a quick call costs no noticeable wait.
constexpr std::chrono::milliseconds kPollInterval{10};

struct CallEnd {
    bool notInstalled = false;
    std::string failure;  // empty when the call ended with status 0
};

std::string CommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
    return line;
}

// The exit status, or nothing when the bound passed first (the call is then killed and reaped).
std::optional<int> AwaitWithin(pid_t child, std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    int status = 0;
    for (;;) {
        // WNOHANG makes waitpid answer 0 while the child still runs, which falls through to the
        // deadline check. As the poll comes first, even a bound of zero looks at the child once.
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    ::kill(child, SIGKILL);
    // The killed child still has to be collected, or it would stay behind as a zombie; an
    // interrupted wait is simply started again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return std::nullopt;
}

std::string DescribeEnd(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? "" : "ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was ended by signal ") + std::to_string(WTERMSIG(status));
    return "ended abnormally";
}

// The arguments go to the program as they are: no shell reads them.
CallEnd Run(const std::vector<std::string>& arguments, std::chrono::milliseconds bound) {
    // The pointers borrow the strings of `arguments`, which outlive the spawn call, and the
    // closing null ends the list as exec requires.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself and does not report through errno. ENOENT is
    // kept apart because a system without udevadm is no failure here.
    if (error == ENOENT) return {true, {}};
    if (error != 0) return {false, CommandLine(arguments) + ": " + std::strerror(error)};
    const std::optional<int> status = AwaitWithin(child, bound);
    if (!status) {
        return {false, CommandLine(arguments) + " did not end within " +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound).count()) + " s"};
    }
    const std::string end = DescribeEnd(*status);
    // Exit status 1 of the first call, for example, reads "udevadm control --reload-rules ended
    // with status 1".
    return {false, end.empty() ? end : CommandLine(arguments) + " " + end};
}

std::vector<std::vector<std::string>> Calls(const std::vector<UsbHardwareId>& ids) {
    std::vector<std::vector<std::string>> calls = {{kUdevadm, "control", "--reload-rules"}};
    std::vector<std::string> vendors;
    for (const UsbHardwareId& id : ids) {
        // The trigger matches on the vendor alone, so 04b4:8613 and 04b4:1004 share one trigger,
        // giving two calls in all.
        if (std::find(vendors.begin(), vendors.end(), id.vendor) != vendors.end()) continue;
        vendors.push_back(id.vendor);
        calls.push_back(
            {kUdevadm, "trigger", "--action=add", "--subsystem-match=usb", "--attr-match=idVendor=" + id.vendor});
    }
    return calls;
}

}  // namespace

std::string ReloadUdevRules(const std::vector<UsbHardwareId>& ids, std::chrono::milliseconds bound) {
    // The bound holds per call, not for the sequence: two vendors make three calls, which may take
    // up to about 90 s with the default of 30 s.
    for (const auto& call : Calls(ids)) {
        const CallEnd end = Run(call, bound);
        if (end.notInstalled) return {};
        if (!end.failure.empty()) return end.failure;
    }
    return {};
}

}  // namespace setupkmx
