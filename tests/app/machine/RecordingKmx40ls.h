#pragma once
// A recording kmx40ls for the Step40 card, linked in place of the library: every export the card
// calls logs "name(arguments)" (doubles as %g prints them) and answers what the test set (0 unless
// set). get_abs_pos writes the answer "position_<axis>"; write_data_block logs its count and the
// number of set bits it was handed, write_power_data its count and the sum of its bytes,
// write_power_tab its entries.
#include <string>
#include <vector>

namespace kmx40ls_recording {

const std::vector<std::string>& Log();
void ClearLog();
void SetAnswer(const std::string& entry, int value);
// Empties the log and the answers; logging on.
void Reset();
// Off: calls are only counted (benchmarks of the card's own cost).
void SetLogging(bool on);
long long CallCount();

}  // namespace kmx40ls_recording
