#pragma once
// Page faults and system time over the timed parts of a benchmark loop: on a virtual machine
// every page of fresh memory costs a fault that takes longer than reading the bytes put into it,
// so that a row's time tells little without them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>

namespace bench_support {

class KernelWatch {
public:
    void Start() { getrusage(RUSAGE_SELF, &start_); }
    void Stop() {
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        faults_ += static_cast<double>(now.ru_minflt - start_.ru_minflt);
        systemMs_ += Milliseconds(now.ru_stime) - Milliseconds(start_.ru_stime);
    }
    // faults and sys_ms per run of the loop.
    void Report(benchmark::State& state) const {
        const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["faults"] = faults_ / runs;
        state.counters["sys_ms"] = systemMs_ / runs;
    }

private:
    static double Milliseconds(const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
    }

    rusage start_{};
    double faults_ = 0, systemMs_ = 0;
};

}  // namespace bench_support
