// A job of 500 cells of a part of 100 vertices (50,000 lines, as many as bench_card_stream's
// CardLines sends) through StartJob, the output module and the Step40 card over the controller
// library on the board that runs motion at once, its trace off: the job's lines a second should
// stay within 80 % of CardLines/2 (the part runs as a continuous path). A smoke run
// (ORVANE_BENCH_SMOKE) runs 2 cells.
#include "bench/InstantBoard.h"
#include "bench/JobBench.h"
#include "controller/BoardOpening.h"
#include "controller/CommandQueue.h"

namespace {

void FiveHundredCells(benchmark::State& state) {
    job_bench::JobSetting setting("job-board-bench");
    const int columns = job_bench::Smoke() ? 2 : 500;
    if (!setting.Write(1, columns)) state.SkipWithError("the job was not written");
    ConfigureInstantBoard();
    job_bench::RunJobs(state, setting, columns, [](machine::Machine& machine) {
        return OpenQuickly([&] { return machine.Hardware().InitAll() == 1; });
    });
    kmx::StopSenderThread();
    kmx::CloseBoard();
}

BENCHMARK(FiveHundredCells)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
