#pragma once
// The run of a benchmark whose every row must run (the simulated board's benchmarks): a row that
// ends in an error (the board did not open, a transfer failed) is shown as Google Benchmark shows
// it, and the program then exits 1, where Google Benchmark alone exits 0, so that a smoke run
// cannot pass over a row that never ran.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace bench_support {

// Shows the runs through the display reporter it is given, which it does not own (the library's
// default one lives as long as the program), and counts those that ended in an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    explicit ErrorCountingReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) ++errors_;
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }
    int Errors() const { return errors_; }

private:
    benchmark::BenchmarkReporter* shown_;
    int errors_ = 0;
};

// The program's main: 1 for an unknown argument or a row that ended in an error, else 0.
inline int RunEveryRow(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ErrorCountingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Errors() == 0) return 0;
    std::fprintf(stderr, "%d benchmark run(s) ended in an error.\n", reporter.Errors());
    return 1;
}

}  // namespace bench_support
