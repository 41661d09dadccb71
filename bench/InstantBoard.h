#pragma once
// The controller benchmarks' board: boots at once, runs motion at once and keeps no trace.
#include <benchmark/benchmark.h>

#include <chrono>

#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"

// A board that did not open ends the benchmark's run with an error, and the other runs go on. The
// error is raised inside the timing loop: Google Benchmark 1.7 requires every repetition of a
// benchmark to count the same iterations, and a run that ends before its loop counts none, which
// aborts the whole program.
inline bool BoardOpened(benchmark::State& state, bool opened) {
    if (opened) return true;
    for (auto _ : state) {
        state.SkipWithError("the simulated board did not open");
        break;
    }
    return false;
}

// The board the benchmarks open next: it boots at once, runs motion at once and keeps no trace;
// the library shows no message boxes.
inline void ConfigureInstantBoard() {
    drv::BoardOptions options;
    options.bootDelay = std::chrono::milliseconds(0);
    options.instantMotion = true;
    options.trace = false;
    drv::SimulatedBoard::Configure(options);
    show_err(0);
}

// Opens the board through `open`: the reset's idle waits pass at once; the board holds the clock
// back until it has started.
template <class Open>
bool OpenQuickly(Open&& open) {
    win::SetClockRate(100.0);
    const bool opened = open();
    win::SetClockRate(1.0);
    return opened;
}

inline bool OpenInstantBoard(benchmark::State& state) {
    ConfigureInstantBoard();
    return BoardOpened(state, OpenQuickly([] { return init_board() == 0; }));
}
