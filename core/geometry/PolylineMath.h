#pragma once
// The polyline's own computations on its vertex list: lengths, the cached box and signed area,
// and the vertex-index parameter (vertex i has parameter i; i + f lies at the fraction f along
// the segment from vertex i to vertex i + 1).
#include <optional>
#include <span>
#include <vector>

#include "core/geometry/UxGeBound2d.h"
#include "platform/ge/Point2d.h"

namespace ux::polyline {

using Points = std::span<const ge::Point2d>;

// The sum of the segment lengths; 0 with fewer than two points.
double Length(Points points);

// Σ (y_i − y_(i+1)) · (x_(i+1) + x_i) / 2 over the segments: positive for a clockwise chain and
// negative for a counter-clockwise one (y up); the enclosed area when the chain is closed.
double SignedArea(Points points);

// The box of the points and their signed area, as the polyline caches them. Needs a point.
struct Cache {
    Box box;
    double area = 0.0;
};
Cache RebuildCache(Points points);

// The point at the parameter, snapped to the ends within 1e-6; nothing outside the range or for
// an empty list.
std::optional<ge::Point2d> PointAt(Points points, double param);

// The direction angle of the segment that holds the parameter (the last segment at the end
// parameter), snapped as PointAt; nothing outside the range or without a segment.
std::optional<double> TangentAt(Points points, double param);

// The parameter of a point within `tol` of the chain: the first segment that has it, its ends
// before its inside; −1 when none has it. `box` is the box of the points.
double ParamOf(Points points, const Box& box, ge::Point2d point, double tol);

// The parameter at the arc length from the start; −1 for a negative length, one beyond the end
// (by more than 1e-6), or a chain without length.
double ParamAtLength(Points points, double length);

// The two vertex lists that cutting at a parameter strictly inside the range gives: at a vertex
// k, vertices 0..k and k..last (an empty piece is left out); inside a segment i, 0..i and the
// cut point, then the cut point and i+1..last.
std::vector<std::vector<ge::Point2d>> PiecesAt(Points points, double param);

}  // namespace ux::polyline
