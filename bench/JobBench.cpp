// The host's cost of a job: 10,000 cells of a part of 100 vertices through the machine-side
// application's StartJob, the output module, the hardware list and the Step40 card into the
// recording kmx40ls linked in place of the library, its log off. The target: 2 s or less for the
// whole job in an optimised build. A smoke run (ORVANE_BENCH_SMOKE) runs 4 cells.
#include "bench/JobBench.h"

#include "tests/app/machine/RecordingKmx40ls.h"

namespace {

void TenThousandCells(benchmark::State& state) {
    job_bench::JobSetting setting("job-bench");
    const int side = job_bench::Smoke() ? 2 : 100;
    if (!setting.Write(side, side)) state.SkipWithError("the job was not written");
    kmx40ls_recording::Reset();
    job_bench::RunJobs(state, setting, side * side, [](machine::Machine& machine) {
        const bool opened = machine.Hardware().InitAll() == 1;
        kmx40ls_recording::SetLogging(false);
        return opened;
    });
    state.counters["calls"] = static_cast<double>(kmx40ls_recording::CallCount());
}

BENCHMARK(TenThousandCells)->Unit(benchmark::kMillisecond);

}  // namespace
