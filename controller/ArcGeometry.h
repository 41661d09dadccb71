#pragma once
// The arc through a relative end point with a given radius, turned into the centre and sweep
// that the board's centre-arc command takes.
#include <optional>

namespace kmx {

struct ArcCentre {
    int centreA = 0;
    int centreB = 0;
    double sweepDegrees = 0.0;
};

// Nothing for a radius below half the chord, a zero chord (no arc to draw) or a direction other
// than 1 or -1. Centre coordinates round half away from zero, so negative centres land right.
std::optional<ArcCentre> ArcCentreFromEnd(int endA, int endB, int radius, int direction);

}  // namespace kmx
