#pragma once
// The steps that carry a block member to its insert: place (translate, and mirror for a negative
// scale), rotate about the insertion point, then, for an insert seen from below, mirror on the Y
// axis. Each step answers a new curve and leaves the one it was given untouched; null for a null
// curve or one the step cannot carry. Circular arcs come back counter-clockwise, so a mirrored
// arc from 10 to 100 degrees runs from 80 to 170; members of a composite keep their direction so
// that the chain stays joined. NURBS curves keep their weights.
#include <memory>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/Curve2d.h"
#include "platform/ge/Matrix2d.h"

namespace kestrix {

// Which axes the place step mirrors, about lines through the insertion point.
struct InsertMirror {
    bool vertical = false;    // x' = 2X - x (negative x scale)
    bool horizontal = false;  // y' = 2Y - y (negative y scale)
};

// Moves the block's base point to the insertion point.
std::unique_ptr<ge::Curve2d> PlaceCurve(const ge::Curve2d* curve, const ge::Point2d& base, const ge::Point2d& at,
                                        InsertMirror mirror);
std::unique_ptr<ge::Curve2d> RotateCurve(const ge::Curve2d* curve, double angle, const ge::Point2d& centre);
std::unique_ptr<ge::Curve2d> MirrorCurveOnYAxis(const ge::Curve2d* curve);

// The circular arc under the matrix, rebuilt counter-clockwise; a full circle (start equals end
// within gTol) stays a full circle.
std::unique_ptr<ge::CircArc2d> TransformCircArc(const ge::CircArc2d& arc, const ge::Matrix2d& xform);

}  // namespace kestrix
