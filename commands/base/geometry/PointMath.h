#pragma once
// Small computations on points and vectors that the offset, discretisation, lead-line and
// reader code share. Angles are radians unless a name or comment says degrees.
#include <cstdint>

#include "commands/base/geometry/GeometryTypes.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Vector2d.h"

namespace kestrix {

double PointDistance(double x1, double y1, double x2, double y2);

// atan2(y2 - y1, x2 - x1): the direction from the first point to the second, in (-pi, pi].
double DirectionAngle(double x1, double y1, double x2, double y2);

// The same direction in degrees, from 0 up to (not including) 360.
double AngleDegrees(double x1, double y1, double x2, double y2);

// The vector turned counter-clockwise by the angle.
ge::Vector2d RotateVector(double vx, double vy, double angle);

// The point turned counter-clockwise about the centre by the angle.
ge::Point2d RotatePointAbout(double cx, double cy, double px, double py, double angle);

// How far Q lies from the line through P1 and P2: the signed distance across the line, or,
// when Q lies beyond the segment in x and in y alike, its distance to the nearer end.
double PointLineDeviation(double x1, double y1, double x2, double y2, double px, double py);

// Where the point at `distance` along the line through A and B lies:
//   side 0  from A towards B,
//   side -1 beyond A, away from B,
//   side 1  beyond B, away from A.
// Returns false, leaving `point` as it was, for any other side and for A equal to B (the line
// then has no direction).
bool PointOnLineAtDistance(double ax, double ay, double bx, double by, double distance, int32_t side,
                           ge::Point2d& point);

// Removes every point that lies within the tolerance of its predecessor in the list, in x and in
// y, as a walk from the end towards the start does: the first point of such a run stays.
void RemoveRepeatedPoints(PointArray& points, double tolerance);

}  // namespace kestrix
