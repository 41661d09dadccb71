// The registration tool as the installer runs it: "uxregsvr /s library" in a process of its own
// for each component library the installer registers, into a fresh registry store (Fresh) and
// into a store that already holds all three libraries (Again, as an install over an older one).
// The iteration's time is the child's wall-clock time, which is what the installer waits for;
// cpu_s is its CPU time (user and system, start-up and the library's loading included). A smoke
// run (ORVANE_BENCH_SMOKE) registers each library once, into a fresh store only.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "bench/ChildProcess.h"
#include "platform/win/DataFolder.h"

namespace {

constexpr const char* kLibraries[] = {"libUx.so", "libKestrix.so", "libMarrowby.so"};

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

std::string ProgramFile(const char* name) { return (win::ProgramFolder() / name).string(); }

void ForgetStore() {
    std::error_code ignored;
    std::filesystem::remove(win::DataFolder() / "registry.ini", ignored);
}

// The registration of one library, its wall-clock seconds; negative when it failed.
double Register(const char* library, double& cpuSeconds) {
    const auto start = std::chrono::steady_clock::now();
    cpuSeconds = bench_support::ChildSeconds({ProgramFile("uxregsvr"), "/s", ProgramFile(library)});
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return cpuSeconds < 0.0 ? -1.0 : wall.count();
}

void TimeRegistration(benchmark::State& state, bool intoAFullStore) {
    const char* library = kLibraries[state.range(0)];
    state.SetLabel(library);
    double cpu = 0.0;
    for (auto _ : state) {
        ForgetStore();
        double ignored = 0.0;
        if (intoAFullStore)
            for (const char* other : kLibraries)
                if (Register(other, ignored) < 0.0) return state.SkipWithError("a registration failed");
        double cpuSeconds = 0.0;
        const double seconds = Register(library, cpuSeconds);
        if (seconds < 0.0) return state.SkipWithError("the registration failed");
        state.SetIterationTime(seconds);
        cpu += cpuSeconds;
    }
    ForgetStore();
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

void Fresh(benchmark::State& state) { TimeRegistration(state, false); }
void Again(benchmark::State& state) {
    if (Smoke()) return state.SkipWithError("skipped in a smoke run");
    TimeRegistration(state, true);
}

BENCHMARK(Fresh)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Smoke() ? 1 : 3);
BENCHMARK(Again)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane-registration-bench"); }
