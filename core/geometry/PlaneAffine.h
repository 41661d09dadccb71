#pragma once
// Affine maps of the plane that keep one point fixed: scaling by axis, rotation and reflection,
// as the elliptical arc applies them to itself.
#include "core/geometry/PlaneMath.h"

namespace ux::plane {

struct AffineMap {
    // The linear part: (x, y) → (xx·x + xy·y, yx·x + yy·y).
    double xx = 1.0, xy = 0.0, yx = 0.0, yy = 1.0;
    // The point that stays where it is.
    Xy about{0.0, 0.0};

    Xy Vector(Xy v) const { return {xx * v.x + xy * v.y, yx * v.x + yy * v.y}; }
    Xy Point(Xy p) const {
        const Xy moved = Vector({p.x - about.x, p.y - about.y});
        return {about.x + moved.x, about.y + moved.y};
    }
};

AffineMap Scaling(Xy about, double xScale, double yScale);
// Counter-clockwise for a positive angle (radians).
AffineMap Rotation(Xy about, double angle);
// Reflection in the infinite line through the two points; coinciding points give the identity.
AffineMap Reflection(Xy linePoint1, Xy linePoint2);

}  // namespace ux::plane
