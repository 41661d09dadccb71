// The exports that steer the host queue and report the progress of the board's work.
#include "controller/BoardChannel.h"
#include "controller/ExportChecks.h"
#include "controller/PathPlayback.h"
#include "controller/kmx40ls.h"

using namespace kmx;

namespace {

constexpr uint32_t kMovingBits = 0x40000000;
constexpr int kSendDataHold = 0;
constexpr int kSendDataOn = 1;
constexpr int kSendDataDefault = 2;

bool AxisMoving(int axis) { return (static_cast<uint32_t>(read_board_register(kRegStatus, axis)) & kMovingBits) != 0; }

}  // namespace

extern "C" {

// Any nonzero flag stores true, so 1 and -5 mean the same. No board check is made here, unlike in
// the other exports of the queue.
int set_batch_flag(int flag) {
    State().batch_flag = flag != 0;
    return 0;
}

int set_senddata_flag(int flag) {
    if (check_axis(2) != 0) return -1;
    if (flag == kSendDataHold || flag == kSendDataDefault) {
        State().senddata_flag = flag;
        return 0;
    }
    // Whatever is neither 0 nor 2 ends up as 1, so 7 acts as 1. Only this path starts the sender
    // thread; 0 and 2 merely change the flag.
    State().senddata_flag = kSendDataOn;
    StartSenderThread();
    return 0;
}

int check_batch_done(void) {
    if (check_axis(2) != 0) return -2;
    if (PathCurveActive()) return 1;
    if (read_board_register(kRegCommandCounter, 0) != State().batch_counter) return 1;
    // Equal counters do not suffice for a 0: an axis still moving keeps the answer at 1. The
    // described run is therefore ended only by a poll that finds everything at rest.
    for (int axis = 2; axis <= 4; ++axis)
        if (AxisMoving(axis)) return 1;
    EndDescribedRun();
    return 0;
}

int check_done(int axis) {
    // Only axes 2..4 have a status to look at.
    if (check_axis(2) != 0 || check_axis(axis) != 0) return -2;
    // The direct counter is not kept per axis, so an unfinished direct motion on axis 3 also gives
    // -1 for axis 2.
    if (read_board_register(kRegCommandCounter, 1) != State().direct_counter || AxisMoving(axis)) return -1;
    return 0;
}

int check_buffer(int index) {
    if (check_axis(2) != 0 || (index != 0 && index != 1)) return -1;
    return read_board_register(kRegFifoRoom, index);
}

int get_cmd_counter(void) {
    if (check_axis(2) != 0) return -1;
    return read_board_register(kRegCommandCounter, 0);
}

int set_cmd_counter(int index, int value) {
    if (check_axis(2) != 0 || (index != 0 && index != 1)) return -1;
    return PostCommand(kOpSetCmdCounter, {index, value});
}

int reset_cmd_counter(void) {
    if (check_axis(2) != 0) return -1;
    // If this first post fails, index 0 is left alone.
    if (set_cmd_counter(1, 0) != 0) return -1;
    return set_cmd_counter(0, 0);
}

}  // extern "C"
