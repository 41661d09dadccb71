// Direct commands through the mailbox of a board that boots at once: the rate at which the
// library and the board's firmware agree on transfers (at least 50,000 commands a second in an
// optimised build). Queued lines: fast_line2 through the host queue and the sender thread to a
// board that runs motion at once, until the board reports the batch done (at least 50,000 lines
// a second), with the process's peak memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench/InstantBoard.h"
#include "bench/PeakMemory.h"
#include "controller/BoardChannel.h"
#include "controller/BoardCommand.h"
#include "controller/BoardOpening.h"
#include "controller/CommandQueue.h"
#include "controller/LibraryState.h"
#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"

namespace {

void DirectCommands(benchmark::State& state) {
    if (!OpenInstantBoard(state)) return;
    const auto frame = kmx::pack_command(kmx::MakeBoardCommand(kmx::kOpConPmove, {2, 100}), false);
    kmx::BoardChannel& channel = kmx::Channel(kmx::kDirectChannel);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            channel.append(frame->view());
            if (channel.send() != kmx::kChannelSent) {
                state.SkipWithError("a transfer failed");
                break;
            }
        }
        // The trace would grow without bound over a long run.
        state.PauseTiming();
        drv::SimulatedBoard::ClearTrace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    kmx::CloseBoard();
}

void QueuedLines(benchmark::State& state) {
    if (!OpenInstantBoard(state)) return;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            if (fast_line2(2, 10, 3, -10) != 0) {
                state.SkipWithError("a line was refused");
                break;
            }
        // Polled as a caller would: now and then, leaving the sender and the board the processor.
        // A transfer the starved board thread leaves unanswered (a heavily loaded machine) ends the
        // sending for good, so the wait has a bound rather than hanging the run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (check_batch_done() != 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (check_batch_done() != 0) {
            state.SkipWithError("the board did not finish the queued lines");
            break;
        }
        state.PauseTiming();
        // The next round starts from counters the board agrees with.
        reset_cmd_counter();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["peak_kB"] = bench_support::PeakMemoryKb();
    kmx::StopSenderThread();
    kmx::CloseBoard();
}

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmark still runs.
void Batches(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(std::getenv("ORVANE_BENCH_SMOKE") ? 50 : 5000);
}

void QueuedBatches(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(std::getenv("ORVANE_BENCH_SMOKE") ? 200 : 100000);
}

BENCHMARK(DirectCommands)->Apply(Batches)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(QueuedLines)->Apply(QueuedBatches)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
