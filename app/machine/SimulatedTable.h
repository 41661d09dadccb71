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
//
// The board's trace of every frame, query and command it took is what tests read back; the running
// program polls the board's status several times a second, so a trace kept for the life of the
// process only grows. The program's board keeps none unless the environment variable
// ORVANE_BOARD_TRACE is set (non-empty, not "0"), as the tests that start the program and read what
// the board did set it.
#include <optional>

#include "platform/drivers/SimulatedBoard.h"

namespace machine {

class Machine;

inline constexpr const char* kSimulatedBoardSection = "SimulatedBoard";
inline constexpr const char* kBoardTraceVariable = "ORVANE_BOARD_TRACE";

// `board` with the switches of the machine's table, in pulses of travel from where the head
// stands at the start; none when the settings do not ask for them or the main coordinate system is
// no two-axis table on the axes 2 to 4 of a Step40 card.
std::optional<drv::BoardOptions> WithTableSwitches(const Machine& machine, drv::BoardOptions board);

// `board` as the program opens it: the table's switches when the settings ask for them, and the
// trace only when the environment asks for it.
drv::BoardOptions ProgramBoardOptions(const Machine& machine, drv::BoardOptions board);

}  // namespace machine
