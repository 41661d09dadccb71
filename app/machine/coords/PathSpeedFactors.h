#pragma once
// Speeds reach the card as X pulses per second, and the card runs a line at that pulse rate along
// its vector of pulses. Where the X and Y pulse lengths differ, a pulse along Y covers another
// length than one along X, so the same pulse rate is another speed in millimetres. A move's speed
// factor is the pulse rate it needs for a speed over the X pulse rate of that speed:
//
//     xPulse × |move in pulses| / |move in millimetres|
//
// 1 along X, xPulse / yPulse along Y, and exactly 1 for every move when the lengths are equal (or
// the move has no length).
#include <array>
#include <cstdint>
#include <vector>

namespace machine {

struct PulseLengths {
    double x = 0.0;
    double y = 0.0;
};

using PulsePoint = std::array<std::int32_t, 2>;

double MoveSpeedFactor(PulseLengths lengths, std::int64_t dx, std::int64_t dy);

// A continuous path runs on one profile from corner to corner: its stretches between two turns
// sharper than this share one factor.
inline constexpr double kCornerTurnDegrees = 30.0;

// The factor each move of a path from `from` through the targets (pulses) is to run at: the
// smallest factor of the moves between the corners around it, so that no move runs above its
// speed and a straight side runs exactly at it. Moves of no length take their run's factor.
std::vector<double> PathSpeedFactors(PulseLengths lengths, PulsePoint from, const std::vector<PulsePoint>& targets);

}  // namespace machine
