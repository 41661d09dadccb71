#pragma once
// The machine behind the simulated PCI board, as the settings describe it. A real board drives a
// table whose switches stand where its installer put them; the simulated one takes the switches of
// the main two-axis table on the card axes the settings bind: a home switch at the datum corner,
// the origin offset beyond each datum point, where the datum run finds it, and limit switches at
// the table's ends (on the datum side at the home switch, which lies beyond the table).
//
// Settings section "SimulatedBoard": `TableSwitches` 1 gives the board those switches (default 0:
// bare axes, as the board is made); `PowerOnX` and `PowerOnY` say where on the table the head
// stands when the program starts (mm, taken into the table; default the middle of the factory
// table).
#include <optional>

#include "platform/drivers/SimulatedBoard.h"

namespace machine {

class Machine;

inline constexpr const char* kSimulatedBoardSection = "SimulatedBoard";

// `board` with the switches of the machine's table, in pulses of travel from where the head
// stands at the start; none when the settings do not ask for them or the main coordinate system is
// no two-axis table on the axes 2 to 4 of a Step40 card.
std::optional<drv::BoardOptions> WithTableSwitches(const Machine& machine, drv::BoardOptions board);

}  // namespace machine
