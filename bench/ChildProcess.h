#pragma once
// Whole processes, as a user meets them: a program started only to do one piece of work, timed by
// the CPU seconds (user and system, start-up included) that the child used.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace bench_support {

inline constexpr std::chrono::minutes kChildLimit{10};

// This program's own path, to run it again as a child.
inline std::string OwnProgram() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The CPU seconds of a child process running the program (the first argument: a path, or a name
// looked up in PATH) with the other arguments. Its output goes nowhere, and so do its complaints
// when `quiet` (a yardstick that reports on its error stream). Negative when it could not run or
// failed.
inline double ChildSeconds(const std::vector<std::string>& arguments, bool quiet = false) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1.0;
    if (child == 0) {
        if (const int nowhere = open("/dev/null", O_WRONLY); nowhere >= 0) {
            dup2(nowhere, STDOUT_FILENO);
            if (quiet) dup2(nowhere, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // A child that hangs is killed after a limit far beyond any run's time, so the benchmark ends.
    int status = 0;
    rusage usage{};
    const auto giveUp = std::chrono::steady_clock::now() + kChildLimit;
    pid_t ended = 0;
    while ((ended = wait4(child, &status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(child, SIGKILL);
        wait4(child, &status, 0, &usage);
        return -1.0;
    }
    if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Each iteration one child; the benchmark's time is the child's CPU time (UseManualTime).
inline void TimeChildren(benchmark::State& state, const std::vector<std::string>& arguments, bool quiet = false) {
    for (auto _ : state) {
        const double seconds = ChildSeconds(arguments, quiet);
        if (seconds < 0.0) return state.SkipWithError(("could not run " + arguments.front()).c_str());
        state.SetIterationTime(seconds);
    }
}

}  // namespace bench_support
