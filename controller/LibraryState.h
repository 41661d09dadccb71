#pragma once
// The library-wide state of kmx40ls: one instance per process, shared by the caller's thread and
// the sender thread, so every flag, counter and latch is an atomic.
#include <array>
#include <atomic>
#include <cstdint>

namespace kmx {

constexpr int kLibraryCounterCount = 10;
constexpr int kBoardInfoWords = 10;

// What the sender thread is doing.
enum SenderState : int { kSenderIdle = 0, kSenderRunning = 1, kSenderStopAsked = 2, kSenderEnded = -1 };

struct LibraryState {
    std::atomic<int> board_open{0};
    std::atomic<int> messages_on{1};
    std::atomic<bool> batch_flag{false};
    // 0: the sender thread holds its frames; 1 or 2: it sends them.
    std::atomic<int> senddata_flag{2};
    std::atomic<int> sender_state{kSenderIdle};
    // 2 once the library unloads: the sender thread ends at its next turn.
    std::atomic<int> stop_request{0};
    // Set when the sender thread gives up on a frame; the library then refuses all work until it
    // is loaded again.
    std::atomic<bool> send_failed{false};
    // Motion commands posted while the batch flag was on (cut-packing lines too), and while it
    // was off; the board counts the same as its counters 0 and 1.
    std::atomic<int> batch_counter{0};
    std::atomic<int> direct_counter{0};
    // 2 after a trigger command: the next command goes on the trigger channel too.
    std::atomic<int> trigger_latch{1};
    // Between mc_begin_cut and mc_end_cut.
    std::atomic<bool> cut_packing{false};
    // Sent before every con_line2 and fast_line2.
    std::atomic<double> vector_conspeed{2000.0};
    std::array<std::atomic<double>, 3> vector_profile{};
    // The 16-bit shadows of the outputs and the extended outputs.
    std::atomic<int> output_shadow{0};
    std::atomic<int> extended_output_shadow{0};
    // A pause holds the laser dark until the resume; the mode the resume switches on again, 0 for
    // none.
    std::atomic<bool> laser_held{false};
    std::atomic<int> paused_laser_mode{0};
    // The "DEBUGWIN=" switch of software.ini, read at load for the debug window.
    std::atomic<int> debug_switch{0};
    // The board information block (register 0x10000) as last read from the board.
    std::array<std::atomic<int32_t>, kBoardInfoWords> board_info{};
    std::array<std::atomic<double>, kLibraryCounterCount> counters{};
    // Counter updates since load; every 1001st hands the debug window its text.
    std::atomic<unsigned> counter_updates{0};
};

LibraryState& State();

// Back to the values of a freshly loaded library (the debug switch is left as read); the error
// history and the counters are cleared too.
void ResetLibraryState();

// The check nearly every export runs first: -1 for a closed board, -2 for an axis outside 2..4,
// -1 once sending has failed for good, else 0.
int check_axis(int axis);

// The ten diagnostic counters. "Set" overwrites a counter; "count" adds 1, first starting again
// from 0 once the counter has passed 1000000.
void SetCounter(int index, double value);
void CountCounter(int index);
std::array<double, kLibraryCounterCount> CounterValues();

// The debug window (when there is one) takes the debug text every 1001st counter update. The
// receiver runs on the thread that updated the counter and must not talk to the board.
using DebugTextReceiver = void (*)();
void SetDebugTextReceiver(DebugTextReceiver receiver);

}  // namespace kmx
