// A benchmark whose board does not open on some of its repetitions: those runs are errors, the
// others are measured, and the program goes on.
#include "bench/InstantBoard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the runs of the repetitions, not the aggregates.
class RunRecorder : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) errors_.push_back(run.error_occurred);
    }
    const std::vector<bool>& Errors() const { return errors_; }

private:
    std::vector<bool> errors_;
};

TEST(InstantBoard, BoardThatDidNotOpenIsAnErrorOfItsRunOnly) {
    // Two measured runs and a failed one: the benchmark library then compares their iterations.
    int runs = 0;
    const auto failsOnTheSecondRun = [&runs](benchmark::State& state) {
        if (!BoardOpened(state, ++runs != 2)) return;
        for (auto _ : state) benchmark::DoNotOptimize(runs);
    };
    benchmark::RegisterBenchmark("FailsOnTheSecondRun", failsOnTheSecondRun)->Repetitions(3)->MinTime(1e-9);
    RunRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::ClearRegisteredBenchmarks();
    EXPECT_EQ(recorder.Errors(), (std::vector<bool>{false, true, false}));
}

}  // namespace
