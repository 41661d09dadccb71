// Direct commands through the mailbox of a board that boots at once: the rate at which the
// library and the board's firmware agree on transfers (at least 50,000 commands a second in an
// optimised build).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "controller/BoardChannel.h"
#include "controller/BoardCommand.h"
#include "controller/BoardOpening.h"
#include "controller/LibraryState.h"
#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"

namespace {

bool OpenInstantBoard() {
    drv::BoardOptions options;
    options.bootDelay = std::chrono::milliseconds(0);
    drv::SimulatedBoard::Configure(options);
    show_err(0);
    win::SetClockRate(100.0);  // the reset's waits
    const bool opened = init_board() == 0;
    win::SetClockRate(1.0);
    return opened;
}

void DirectCommands(benchmark::State& state) {
    if (!OpenInstantBoard()) {
        state.SkipWithError("the simulated board did not open");
        return;
    }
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

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmark still runs.
void Batches(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(std::getenv("ORVANE_BENCH_SMOKE") ? 50 : 5000);
}

BENCHMARK(DirectCommands)->Apply(Batches)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
