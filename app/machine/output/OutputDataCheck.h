#pragma once
// What the laser output module accepts of an output data list before anything of its file reaches
// the machine: a known output mode, and values a card can run. A power is a percentage within
// 0..100; a speed is positive, except a path's travel marker -10000 (the coordinate system's
// travel speed); a delay is not negative; a coordinate or length is finite and within
// kMaxOutputLength of the origin, so that its pulse count always fits the card's 32 bits; every
// other number the module derives a move from is finite.
//
// Numbers are read as the module reads them when it sends (a text that is no number counts as 0),
// from the stored parameters only: checking never adds a default to a list.
#include <string>
#include <string_view>

#include "app/technics/records/OutputRecordList.h"

namespace machine {

// The stored value of a parameter, names upper-case as GetParam stores them; none when missing.
// Unlike GetParam it leaves the list as it is.
const std::string* StoredParam(const technics::ParamList& params, std::string_view group, std::string_view key);

// No machine table is a kilometre long; a coordinate beyond that is a damaged file.
inline constexpr double kMaxOutputLength = 1.0e6;

enum class OutputListCheck {
    Accepted,
    // An output mode other than tracking and scanning.
    UnknownMode,
    // A power, speed, delay or coordinate the machine cannot run.
    BadValue,
};

OutputListCheck CheckOutputList(const technics::OutputRecordList& list);

}  // namespace machine
