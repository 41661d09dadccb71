#pragma once
// The controller benchmarks' board: boots at once, runs motion at once and keeps no trace.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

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

// Waits, polling as a caller would, until the board has run everything sent. A board that has not
// finished within the limit, or a library that stopped answering, ends the benchmark's run with
// an error rather than hanging the program; false then, and the caller leaves its loop.
inline bool WaitBatchDone(benchmark::State& state, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    int answer = check_batch_done();
    while (answer == 1 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        answer = check_batch_done();
    }
    if (answer == 0) return true;
    state.SkipWithError(answer == 1 ? "the board did not finish the batch"
                                    : "the controller library stopped answering");
    return false;
}
