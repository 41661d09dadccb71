/*
 * Works out by how much the speed of each move must be scaled when X and Y pulses differ in
 * length. MoveSpeedFactor handles one move; PathSpeedFactors walks a whole path, gathers moves
 * into runs between corners and gives each run the smallest factor found in it.
 */
#include "app/machine/coords/PathSpeedFactors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace machine {

namespace {

// A move in millimetres.
struct MoveVector {
    double x = 0.0, y = 0.0;
    double Length() const { return std::hypot(x, y); }
};

bool TurnsAtCorner(const MoveVector& before, const MoveVector& after) {
    // The cosine falls as the turn grows, so a smaller cosine means a sharper turn. Both moves
    // must have a length, or this divides by zero.
    const double cosine = (before.x * after.x + before.y * after.y) / (before.Length() * after.Length());
    return cosine < std::cos(kCornerTurnDegrees * std::numbers::pi / 180.0);
}

}  // namespace

double MoveSpeedFactor(PulseLengths lengths, std::int64_t dx, std::int64_t dy) {
    // A move without length has to leave here, since the division below would be 0 / 0.
    if (lengths.x == lengths.y || (dx == 0 && dy == 0)) return 1.0;
    const auto px = static_cast<double>(dx), py = static_cast<double>(dy);
    // With an X pulse of 0.005 and a Y pulse of 0.01, 100 pulses along Y give 0.005 * 100 / 1 =
    // 0.5.
    return lengths.x * std::hypot(px, py) / std::hypot(px * lengths.x, py * lengths.y);
}

std::vector<double> PathSpeedFactors(PulseLengths lengths, PulsePoint from, const std::vector<PulsePoint>& targets) {
    std::vector<double> factors(targets.size(), 1.0);
    if (lengths.x == lengths.y) return factors;
    std::size_t runStart = 0;
    double runFactor = 0.0;  // 0: no move of length in the run yet
    MoveVector last;
    const auto closeRun = [&](std::size_t end) {
        std::fill(factors.begin() + static_cast<std::ptrdiff_t>(runStart),
                  factors.begin() + static_cast<std::ptrdiff_t>(end), runFactor > 0.0 ? runFactor : 1.0);
        runStart = end;
        runFactor = 0.0;
    };
    for (std::size_t n = 0; n < targets.size(); ++n) {
        const std::int64_t dx = static_cast<std::int64_t>(targets[n][0]) - from[0];
        const std::int64_t dy = static_cast<std::int64_t>(targets[n][1]) - from[1];
        from = targets[n];
        // Neither ends the run nor replaces the last direction, so a repeated point cannot hide a
        // corner.
        if (dx == 0 && dy == 0) continue;
        const MoveVector move{static_cast<double>(dx) * lengths.x, static_cast<double>(dy) * lengths.y};
        // The run ends before move n, which then starts the next run with its own factor.
        if (runFactor > 0.0 && TurnsAtCorner(last, move)) closeRun(n);
        const double factor = MoveSpeedFactor(lengths, dx, dy);
        runFactor = runFactor > 0.0 ? std::min(runFactor, factor) : factor;
        last = move;
    }
    closeRun(targets.size());
    return factors;
}

}  // namespace machine
