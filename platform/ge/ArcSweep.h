#pragma once
// How the arc classes (CircArc2d, CircArc3d, EllipArc2d) keep their angles, in one place so that
// the three agree on where an arc starts and how far it turns.
#include <cmath>

#include "platform/ge/detail/Numeric.h"

namespace ge {

// The sweep from a start angle to an end angle: end moved up by whole turns to lie at or above
// the start; a whole turn or more gives the full circle.
inline double SweepBetween(double startAng, double endAng) {
    double sweep = endAng - startAng;
    if (sweep >= detail::kTwoPi) return detail::kTwoPi;
    if (sweep < 0.0) {
        sweep = std::fmod(sweep, detail::kTwoPi) + detail::kTwoPi;
        if (sweep >= detail::kTwoPi) sweep = 0.0;
    }
    return sweep;
}

// An arc's angles as kept: the start brought into [0, 2π), the end the start plus the sweep.
struct ArcAngles {
    double start;
    double end;
};

inline ArcAngles KeptArcAngles(double startAng, double endAng) {
    const double sweep = SweepBetween(startAng, endAng);
    const double start = detail::NormalizeAngle(startAng);
    return {start, start + sweep};
}

}  // namespace ge
