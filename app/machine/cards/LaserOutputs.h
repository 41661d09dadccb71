#pragma once
// The outputs that the operator's buttons switch by hand, outside any job: the laser, its power
// record, the gas and the shutter. Each is an output command record whose code is the output's
// number, written through the hardware list.
#include <cstdint>
#include <string>

namespace machine {

class HardwareList;

inline constexpr std::int16_t kPowerOutputId = 1;
inline constexpr std::int16_t kGasOutputId = 2;
// Active low: 0 opens the shutter.
inline constexpr std::int16_t kShutterOutputId = 7;

// The power record to output 1: code 1, value 1 and the work power as the text gives it.
int SendLaserPower(HardwareList& hardware, const std::string& powerText);
// Output n to the value with the code n.
int SwitchOwnOutput(HardwareList& hardware, std::int16_t outputId, std::int32_t value);

}  // namespace machine
