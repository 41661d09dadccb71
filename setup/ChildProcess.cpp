/*
 * Starts a program, then alternates between polling for its end and dispatching the installer's
 * events. The result begins as not started and without an exit status, and each way out fills in
 * only what is known by then.
 */
#include "setup/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "shell/settings/MessagePump.h"

extern char** environ;

namespace setup {
namespace {

using Clock = std::chrono::steady_clock;

// Often enough that the windows repaint smoothly and a quick program costs no noticeable wait.
constexpr std::chrono::milliseconds kChildPollInterval{20};

void KillAndReap(pid_t child) {
    int status = 0;
    ::kill(child, SIGKILL);
    // A signal may interrupt the wait, so it is repeated; a killed child that nobody waits for
    // stays a zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

ProgramEnd RunProgramAndWait(const std::vector<std::string>& arguments,
                             std::optional<std::chrono::milliseconds> bound) {
    ProgramEnd end;
    if (arguments.empty()) return end;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return end;
    end.started = true;
    // Without a bound the deadline is the clock's largest value, which the check in the loop does
    // not reach.
    const Clock::time_point deadline = bound ? Clock::now() + *bound : Clock::time_point::max();
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs, which leads on to the deadline check and the
        // event pump.
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
            return end;
        }
        if (ended < 0 && errno != EINTR) return end;
        if (Clock::now() >= deadline) {
            KillAndReap(child);
            return end;
        }
        shell::PumpWaitingMessages();
        std::this_thread::sleep_for(kChildPollInterval);
    }
}

}  // namespace setup
