#pragma once
// The debug text of get_debug_info and the debug window: the ten board information words, then
// the ten library counters, in fixed-width columns with CR LF line ends.
#include <array>
#include <cstdint>
#include <string>

#include "controller/LibraryState.h"

namespace kmx {

std::string FormatDebugText(const std::array<int32_t, kBoardInfoWords>& boardInfo,
                            const std::array<double, kLibraryCounterCount>& counters);

// From the board information block as last read and the counters; never talks to the board.
std::string BuildDebugText();

}  // namespace kmx
