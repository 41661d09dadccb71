#pragma once
// The controller benchmarks' board: boots at once, runs motion at once and keeps no trace.
#include <chrono>

#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"

inline bool OpenInstantBoard() {
    drv::BoardOptions options;
    options.bootDelay = std::chrono::milliseconds(0);
    options.instantMotion = true;
    options.trace = false;
    drv::SimulatedBoard::Configure(options);
    show_err(0);
    win::SetClockRate(100.0);  // the reset's waits
    const bool opened = init_board() == 0;
    win::SetClockRate(1.0);
    return opened;
}
