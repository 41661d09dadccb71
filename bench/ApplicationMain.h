#pragma once
// The main of the benchmarks that need an application object (a progress window, dialogs, the
// program's frame): on the offscreen platform unless the caller named another, so that they run
// the same with a display or without one.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <stdlib.h>

#include <cstdlib>

namespace bench_support {

inline int RunInApplication(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
