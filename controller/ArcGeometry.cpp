/*
 * Computes the centre and signed sweep of the shorter arc from the origin to a relative end point.
 */
#include "controller/ArcGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kmx {

std::optional<ArcCentre> ArcCentreFromEnd(int endA, int endB, int radius, int direction) {
    if (direction != 1 && direction != -1) return std::nullopt;
    const double x = endA;
    const double y = endB;
    const double r = radius;
    const double chord = std::sqrt(x * x + y * y);
    if (chord == 0.0 || r < chord / 2) return std::nullopt;
    // For end (80, 0), radius 50 and direction 1, the chord is 80 and h is 30, which gives centre
    // (40, -30) and a sweep of about 106.26 degrees.
    const double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
    const double sweep = h == 0.0 ? std::numbers::pi : 2 * std::atan((chord / 2) / h);
    const double offsetA = y * h / chord;
    const double offsetB = x * h / chord;
    const double centreA = x / 2 + direction * offsetA;
    const double centreB = y / 2 - direction * offsetB;
    return ArcCentre{static_cast<int>(std::lround(centreA)), static_cast<int>(std::lround(centreB)),
                     direction * sweep * 180.0 / std::numbers::pi};
}

}  // namespace kmx
