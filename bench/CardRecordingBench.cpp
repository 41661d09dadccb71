// The Step40 card's own cost: 1,000,000 MoveLine2 vertices into the recording kmx40ls linked in
// place of the library, with its log off (well under a second of host time in an optimised
// build).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/machine/cards/Step40Card.h"
#include "bench/BenchDataFolder.h"
#include "tests/app/machine/RecordingKmx40ls.h"

namespace {

void MillionVertices(benchmark::State& state) {
    bench_support::BenchDataFolder data("card-recording-bench");
    const int vertices = std::getenv("ORVANE_BENCH_SMOKE") ? 1000 : 1000000;
    kmx40ls_recording::Reset();
    machine::Step40Card card;
    card.Init(0);
    card.Open();
    kmx40ls_recording::SetLogging(false);
    int x = 0;
    for (auto _ : state) {
        for (int i = 0; i < vertices; ++i) {
            x += 7;
            card.MoveLine2(2, x, 3, i % 2 == 0 ? 29 : -29);
        }
    }
    state.SetItemsProcessed(state.iterations() * vertices);
    state.counters["calls"] = static_cast<double>(kmx40ls_recording::CallCount());
}

BENCHMARK(MillionVertices)->Unit(benchmark::kMillisecond);

}  // namespace
