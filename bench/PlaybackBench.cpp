// Path playback: described segments of 0.5 mm turning by ±30° fed through the controller
// library's sender to a board that runs motion at once, from the first description to the end of
// the batch, at three sizes so that the segments per second show how the time grows.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/InstantBoard.h"
#include "controller/BoardOpening.h"
#include "controller/CommandQueue.h"
#include "controller/kmx40ls.h"

namespace {

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

void Playback(benchmark::State& state) {
    if (!OpenInstantBoard(state)) return;
    c_set_vector_profile(10, 20000, 200000);
    c_set_max_accel(200000);
    c_set_laser_mode(1);
    for (auto _ : state) {
        c_curve_begin();
        for (int i = 0; i < state.range(0); ++i) c_fast_line2(2, 50, 3, i % 2 == 0 ? 29 : -29);
        c_curve_end();
        c_move_start();
        if (!WaitBatchDone(state)) break;
        state.PauseTiming();
        reset_cmd_counter();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    kmx::StopSenderThread();
    kmx::CloseBoard();
}

void PlaybackSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = Smoke() ? 250 : 1;
    for (const int segments : {12500, 25000, 50000}) benchmark->Arg(segments / divisor);
}

BENCHMARK(Playback)->Apply(PlaybackSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
