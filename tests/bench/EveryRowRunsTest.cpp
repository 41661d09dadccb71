// The main of the simulated board's benchmarks: a row that ended in an error fails the program,
// which Google Benchmark alone would end with 0.
#include "bench/EveryRowRuns.h"

#include <gtest/gtest.h>

#include "bench/InstantBoard.h"

namespace {

TEST(EveryRowRuns, ARowThatEndedInAnErrorFailsTheProgram) {
    struct Case {
        const char* name;
        bool boardOpens;
        int exitCode;
    };
    for (const Case& c : {Case{"EveryRowRan", true, 0}, Case{"TheBoardDidNotOpen", false, 1}}) {
        SCOPED_TRACE(c.name);
        const bool opens = c.boardOpens;
        benchmark::RegisterBenchmark("Row", [opens](benchmark::State& state) {
            if (!BoardOpened(state, opens)) return;
            for (auto _ : state) benchmark::DoNotOptimize(opens);
        });
        benchmark::RegisterBenchmark("AnotherRow", [](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
        });
        char program[] = "bench_board";
        char smoke[] = "--benchmark_min_time=0";
        char* arguments[] = {program, smoke, nullptr};
        EXPECT_EQ(bench_support::RunEveryRow(2, arguments), c.exitCode);
        benchmark::ClearRegisteredBenchmarks();
    }
}

}  // namespace
