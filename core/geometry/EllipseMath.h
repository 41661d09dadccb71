#pragma once
// The elliptical arc's own computations on its values: points and tangents at a parametric
// angle, the parameter of a point on it, and its image under an affine map.
#include <optional>

#include "core/geometry/ArcCommon.h"
#include "core/geometry/PlaneAffine.h"
#include "platform/com/Types.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The values that describe an elliptical arc, as it keeps them: the parametric angles as they
// were set and the direction flag (0 counter-clockwise, anything else clockwise). The point at
// angle θ is center + Rot(rotateAngle)·(majorRadius·cos θ, minorRadius·sin θ); nothing requires
// majorRadius ≥ minorRadius, and a negative radius simply runs the other way along its axis.
struct EllipArcValues {
    ge::Point2d center{0.0, 0.0};
    double majorRadius = 1.0;
    double minorRadius = 1.0;
    double startAng = 0.0;
    double endAng = arc::kTwoPi;
    double rotateAngle = 0.0;
    LONG clockwise = 0;

    arc::Extent Extent() const { return arc::NormalizeAngles(startAng, endAng, clockwise != 0); }
    // The rotation actually applied: one of 1e-8 or less counts as none.
    double AppliedRotation() const;
    ge::Point2d PointAt(double angle) const;
    // The direction angle of travel at the angle: along increasing angles for a counter-clockwise
    // arc, along decreasing ones for a clockwise arc. Not reduced to [0, 2π).
    double TangentAt(double angle) const;
};

// The parameter (0 to 1 along the extent) of a point within `tol` of the arc: 0 within tol of
// the start, else 1 within tol of the end; otherwise the point is turned into the ellipse's own
// frame, its nearest angle found from atan2 and a few Newton steps, and its distance checked.
std::optional<double> EllipseParamOf(const EllipArcValues& values, ge::Point2d point, double tol);

// The same arc after the map: every point of the arc goes to its image, the start to the start
// and the direction with it. The axes of the image are its principal axes, named so that an arc
// whose axes the map keeps apart (scaling along the arc's own axes) keeps the names of its radii;
// a map that reverses the orientation turns the angles round and flips the flag.
EllipArcValues AffineImage(const EllipArcValues& values, const plane::AffineMap& map);

}  // namespace ux
