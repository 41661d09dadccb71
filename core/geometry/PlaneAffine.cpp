/*
 * Builds the linear part of each map and pairs it with the point it keeps fixed.
 */
#include "core/geometry/PlaneAffine.h"

#include <cmath>

namespace ux::plane {

AffineMap Scaling(ge::Point2d about, double xScale, double yScale) { return {xScale, 0.0, 0.0, yScale, about}; }

AffineMap Rotation(ge::Point2d about, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c, -s, s, c, about};
}

AffineMap Reflection(ge::Point2d linePoint1, ge::Point2d linePoint2) {
    const double dx = linePoint2.x - linePoint1.x, dy = linePoint2.y - linePoint1.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0)) return {1.0, 0.0, 0.0, 1.0, linePoint1};
    const double ux = dx / length, uy = dy / length;
    return {2 * ux * ux - 1, 2 * ux * uy, 2 * ux * uy, 2 * uy * uy - 1, linePoint1};
}

}  // namespace ux::plane
