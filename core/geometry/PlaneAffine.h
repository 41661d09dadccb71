#pragma once
// Affine maps of the plane that keep one point fixed: scaling by axis, rotation and reflection,
// as the elliptical arc applies them to itself. Written out rather than taken from ge::Matrix2d
// so that the fixed point maps to itself exactly: the matrix folds it into a translation that
// rounds.
#include "platform/ge/Point2d.h"

namespace ux::plane {

struct AffineMap {
    // The linear part: (x, y) → (xx·x + xy·y, yx·x + yy·y).
    double xx = 1.0, xy = 0.0, yx = 0.0, yy = 1.0;
    // The point that stays where it is.
    ge::Point2d about{0.0, 0.0};

    ge::Point2d Vector(ge::Point2d v) const { return {xx * v.x + xy * v.y, yx * v.x + yy * v.y}; }
    ge::Point2d Point(ge::Point2d p) const {
        const ge::Point2d moved = Vector({p.x - about.x, p.y - about.y});
        return {about.x + moved.x, about.y + moved.y};
    }
};

AffineMap Scaling(ge::Point2d about, double xScale, double yScale);
// Counter-clockwise for a positive angle (radians).
AffineMap Rotation(ge::Point2d about, double angle);
// Reflection in the infinite line through the two points; coinciding points give the identity.
AffineMap Reflection(ge::Point2d linePoint1, ge::Point2d linePoint2);

}  // namespace ux::plane
