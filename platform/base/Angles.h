#pragma once
// π and the factors between degrees and radians, defined once for every layer: a constant written
// out by hand in several files drifts (a digit short here, M_PI there) and the drawings then
// disagree in their last bits.
#include <numbers>

namespace platform {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

}  // namespace platform
