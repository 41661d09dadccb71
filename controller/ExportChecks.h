#pragma once
// What the motion, status, laser and cut-packing exports share: the axis checks in argument order,
// the checks of double arguments, the post of a record built from its arguments, and the card's
// extended output word and power range.
#include <cmath>
#include <initializer_list>

#include "controller/BoardCommand.h"
#include "controller/CommandQueue.h"
#include "controller/LibraryState.h"

namespace kmx {

inline constexpr int kExtendedOutputPort = 0xC00090;
// Output words carry 16 bits.
inline constexpr int kWordMask = 0xFFFF;
// Laser power in hundredths of a percent.
inline constexpr int kMaxPower = 10000;

// True when every axis passes the check; the first failure decides.
inline bool AxesUsable(std::initializer_list<int> axes) {
    for (const int axis : axes)
        if (check_axis(axis) != 0) return false;
    return true;
}

// A speed the board can run: finite and not negative.
inline bool UsableSpeed(double speed) { return std::isfinite(speed) && speed >= 0; }
// A maximum speed or an acceleration: finite and above 0.
inline bool UsableLimit(double value) { return std::isfinite(value) && value > 0; }
inline bool UsableProfile(double start, double maximum, double acceleration) {
    return UsableSpeed(start) && UsableLimit(maximum) && UsableLimit(acceleration);
}

// Builds the record (integers from w8, doubles from D1) and posts it: 0 sent or queued, -1 not.
inline int PostCommand(board_opcode opcode, std::initializer_list<int32_t> integers,
                       std::initializer_list<double> doubles = {}) {
    const board_command command = MakeBoardCommand(opcode, integers, doubles);
    return post_command(&command);
}

}  // namespace kmx
