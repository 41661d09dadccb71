/*
 * Holds the one state object of the process and the operations on it: the reset, the readiness
 * check and the diagnostic counters. Each field is atomic on its own, so reading several fields
 * gives no common snapshot of them. A counter change is stored first and then noted, and at every
 * 1001st note the registered receiver runs, if there is one.
 */
#include "controller/LibraryState.h"

#include "controller/DebugWindow.h"
#include "controller/ErrorReport.h"

namespace kmx {

namespace {

constexpr double kCounterWrapLimit = 1000000.0;
constexpr unsigned kUpdatesPerDebugText = 1001;

std::atomic<DebugTextReceiver> debugTextReceiver{nullptr};

bool IsCounterIndex(int index) { return index >= 0 && index < kLibraryCounterCount; }

// The debug window shows the text only now and then: building it for every update would cost
// more than the work being counted.
void NoteCounterUpdate() {
    // fetch_add returns the old count, so adding 1 gives each update its own number, and of
    // several threads only one lands on a given multiple of 1001.
    const unsigned updates = State().counter_updates.fetch_add(1) + 1;
    if (updates % kUpdatesPerDebugText != 0) return;
    if (const DebugTextReceiver receiver = debugTextReceiver.load()) receiver();
}

}  // namespace

LibraryState& State() {
    static LibraryState state;
    return state;
}

void ResetLibraryState() {
    LibraryState& state = State();
    state.board_open = 0;
    state.messages_on = 1;
    state.batch_flag = false;
    state.senddata_flag = 2;
    state.sender_state = kSenderIdle;
    state.stop_request = 0;
    state.send_failed = false;
    state.batch_counter = 0;
    state.direct_counter = 0;
    state.trigger_latch = 1;
    state.cut_packing = false;
    state.vector_conspeed = 2000.0;
    // The struct itself starts these three at zero; the usable start, maximum and acceleration
    // come from here.
    state.vector_profile[0] = 2000.0;
    state.vector_profile[1] = 8000.0;
    state.vector_profile[2] = 80000.0;
    state.output_shadow = 0;
    state.extended_output_shadow = 0;
    state.laser_held = false;
    state.paused_laser_mode = 0;
    for (auto& word : state.board_info) word = 0;
    for (auto& counter : state.counters) counter = 0.0;
    state.counter_updates = 0;
    ClearErrorHistory();
}

int check_axis(int axis) {
    NoteLibraryCall();
    const LibraryState& state = State();
    // The order decides the answer: with the board closed, axis 7 gives -1, not -2.
    if (!state.board_open) return -1;
    if (axis < 2 || axis > 4) return -2;
    if (state.send_failed) return -1;
    return 0;
}

void SetCounter(int index, double value) {
    if (!IsCounterIndex(index)) return;
    State().counters[index] = value;
    NoteCounterUpdate();
}

void CountCounter(int index) {
    if (!IsCounterIndex(index)) return;
    std::atomic<double>& counter = State().counters[index];
    double value = counter.load();
    // A failed exchange reloads value, so the sum is worked out afresh. 1000000 still becomes
    // 1000001; the next count gives 1.
    while (!counter.compare_exchange_weak(value, (value > kCounterWrapLimit ? 0.0 : value) + 1.0)) {}
    NoteCounterUpdate();
}

std::array<double, kLibraryCounterCount> CounterValues() {
    std::array<double, kLibraryCounterCount> values{};
    for (int i = 0; i < kLibraryCounterCount; ++i) values[i] = State().counters[i].load();
    return values;
}

void SetDebugTextReceiver(DebugTextReceiver receiver) { debugTextReceiver = receiver; }

}  // namespace kmx
