#pragma once
// Arcs from angles or from a bulge, and the tangent lead arcs that run into a contour point.
#include <cstdint>
#include <memory>

#include "commands/base/geometry/GeometryTypes.h"
#include "platform/ge/CircArc2d.h"

namespace kestrix {

// The counter-clockwise arc about (cx, cy) from the start angle to the end angle (degrees). An
// end angle not above the start angle wraps through 0 degrees (350 to 10 passes 0); equal
// angles give the full circle. Null for a radius that is not positive or non-finite input.
std::unique_ptr<ge::CircArc2d> MakeArcFromAngles(double cx, double cy, double radius, double startAngleDeg,
                                                 double endAngleDeg);

// The arc from start to end whose bulge is the tangent of a quarter of its included angle, as
// drawing files store it: a positive bulge runs counter-clockwise from start to end, a negative
// one clockwise. The arc is returned counter-clockwise (for a negative bulge it starts at `end`).
// Null for a zero or non-finite bulge and for coincident points.
std::unique_ptr<ge::CircArc2d> MakeArcFromBulge(const ge::Point2d& start, const ge::Point2d& end, double bulge);

// Appends the 46 points of the quarter circle of the given radius that ends at A, arriving along
// the direction from A to B: turning left (counter-clockwise) for side 1, right for any other
// side. Returns false, appending nothing, for a radius that is not positive or non-finite input.
bool AppendQuarterArcPoints(double ax, double ay, double bx, double by, double radius, int16_t side,
                            PointArray& points);

// As AppendQuarterArcPoints, but the arc stops shortAngleDeg degrees before A (points every 2
// degrees while the arc angle stays within 90 - shortAngleDeg; 0 gives the quarter arc, 30 gives
// 31 points). A negative angle lengthens the arc; angles that would make it longer than a whole
// turn are refused like a bad radius.
bool AppendTangentArcPoints(double ax, double ay, double bx, double by, double radius, int16_t side, PointArray& points,
                            double shortAngleDeg);

}  // namespace kestrix
