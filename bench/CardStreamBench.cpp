// Lines streamed through the Step40 card over the controller library on a board that runs motion
// at once, per move mode, beside the library's own exports for the same lines measured in the
// same run: the card's rate should stay within 80 % of the library's (queued fast_line2 about
// 206,000 lines a second; planner playback about 10,000 segments a second).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <utility>

#include "app/machine/cards/Step40Card.h"
#include "app/machine/cards/Step40Family.h"
#include "app/technics/records/OutputRecords.h"
#include "bench/BenchDataFolder.h"
#include "bench/InstantBoard.h"
#include "controller/BoardOpening.h"
#include "controller/CommandQueue.h"
#include "controller/kmx40ls.h"

namespace {

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }
int Lines() { return Smoke() ? 200 : 50000; }

// Until the board has run everything; the counters start again for the next round, as the
// library's own playback benchmark does. False when the board did not finish (the run's error).
bool WaitDone(benchmark::State& state) {
    if (!WaitBatchDone(state)) return false;
    state.PauseTiming();
    // The segments the board ran: the same work in both runs.
    state.counters["segments"] = get_cmd_counter();
    reset_cmd_counter();
    state.ResumeTiming();
    return true;
}

void CloseInstantBoard() {
    kmx::StopSenderThread();
    kmx::CloseBoard();
}

// The library's own exports for the lines of a mode: 0 constant speed, 1 queued trapezoid lines,
// 2 a continuous path played back.
void LibraryLines(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    if (!OpenInstantBoard(state)) return;
    set_vector_profile(1000, 20000, 200000);
    c_set_vector_profile(1000, 20000, 200000);
    c_set_max_accel(200000);
    set_senddata_flag(1);
    reset_cmd_counter();
    for (auto _ : state) {
        if (mode == 2) c_curve_begin();
        for (int i = 0; i < Lines(); ++i) {
            const int dy = i % 2 == 0 ? 29 : -29;
            if (mode == 0) con_line2(2, 50, 3, dy);
            if (mode == 1) fast_line2(2, 50, 3, dy);
            if (mode == 2) c_fast_line2(2, 50, 3, dy);
        }
        if (mode == 2) {
            c_curve_end();
            c_move_start();
        }
        if (!WaitDone(state)) break;
    }
    state.SetItemsProcessed(state.iterations() * Lines());
    CloseInstantBoard();
}

// A job's speed-change record with the library run's corner acceleration and the travel profile
// the library starts with (the library run sets none): the planner's corner speeds, and so the
// segments it plays back, follow them, and both runs must play back the same segments.
void SendSpeedChangeSettings(machine::Step40Card& card) {
    technics::OutputIntRecord process;
    process.value = technics::kSpeedChangeSet;
    for (const auto& [key, value] : {std::pair{"CHANGSPEED_CFG_STARTSPEED", "2000"},
                                     {"CHANGSPEED_CFG_MAXSPACESPEED", "8000"},
                                     {"CHANGSPEED_CFG_WORKACC", "80000"},
                                     {"CHANGSPEED_CFG_GWACC", "200000"}})
        process.params.SetParam(machine::kLaserParamGroup, key, value);
    card.BeginProcess(process);
}

// The same lines as absolute positions through the card.
void CardLines(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    bench_support::BenchDataFolder data("card-stream-bench");
    machine::Step40Card card;
    card.Init(0);
    ConfigureInstantBoard();
    if (!BoardOpened(state, OpenQuickly([&] { return card.Open() == 1; }))) return;
    card.SetMoveMode(mode);
    if (mode == 2) SendSpeedChangeSettings(card);
    card.SetVectorProfile(1000, 20000, 200000);
    card.StartSending();
    set_senddata_flag(1);
    reset_cmd_counter();
    int x = 0, y = 0;
    for (auto _ : state) {
        if (mode == 2) card.SetVectorProfile(1000, 20000, 200000);
        for (int i = 0; i < Lines(); ++i) {
            x += 50;
            y += i % 2 == 0 ? 29 : -29;
            card.MoveLine2(2, x, 3, y);
        }
        card.FinishPath();
        card.StartMove();
        if (!WaitDone(state)) break;
    }
    state.SetItemsProcessed(state.iterations() * Lines());
    CloseInstantBoard();
}

BENCHMARK(LibraryLines)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CardLines)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
