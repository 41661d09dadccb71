#pragma once
// Questions about closed contours and vertex lists: is a point inside, which point of a segment
// or of a list lies nearest, and restarting a closed contour at a given place.
#include <cstdint>

#include "commands/base/geometry/GeometryTypes.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

// Answers of PointInPolygonTest.
inline constexpr int32_t kPointInside = 1;
inline constexpr int32_t kPointOutside = -1;
inline constexpr int32_t kPointOnBoundary = 0;

// How close a point must come to a contour edge to count as lying on it; also how close the
// last vertex must come to the first to be taken as the closing repeat.
inline constexpr double kPolygonEdgeTolerance = 1e-6;

// Whether the point lies inside the closed contour through the polyline's vertices (the
// closing edge is implied; a repeated first vertex at the end is ignored): kPointInside,
// kPointOutside, or kPointOnBoundary when it lies within kPolygonEdgeTolerance of an edge or
// when fewer than three vertices remain (no area to be inside of).
int32_t PointInPolygonTest(const ge::Polyline2d& polyline, double px, double py);

// The distance from P to the nearest point of segment A-B (to A when the segment has no length).
double DistanceToSegment(const ge::Point2d& p, const ge::Point2d& a, const ge::Point2d& b);

// The point of segment A-B nearest to P, written to `nearest` (x and y of the foot, zeros in
// the other fields; an end vertex is copied whole). Returns the distance, or minus the distance
// when the perpendicular foot falls outside the segment and the nearer end is the answer.
double NearestPointOnSegment(double px, double py, const Vertex& a, const Vertex& b, Vertex& nearest);

// Modes of NearestPointOnPolyline.
inline constexpr int32_t kNearestVertex = 1;
inline constexpr int32_t kNearestOnSegments = 0;

// Returned when the list holds no vertex.
inline constexpr double kNoNearestDistance = 1e8;

// The point of the vertex list nearest to P. With kNearestVertex only vertices count: `index`
// is the vertex's position. Otherwise the segments count: `index` is -10 - (segment index),
// or 0 when the list holds one vertex (which is then the answer). Returns the distance
// (kNoNearestDistance for an empty list, which leaves `nearest` as it was).
double NearestPointOnPolyline(double px, double py, const VertexArray& vertices, Vertex& nearest, int32_t mode,
                              int32_t& index);

// Restarts a closed contour (first point repeated at the end) at its point nearest to `point`:
// the list then starts and ends at that foot point, with no two neighbours within 1e-8 of each
// other, and `point` receives the foot. A list without its closing repeat is closed first. Lists
// of fewer than two points, and a non-finite point, leave everything as it was.
void RestartClosedPointListAt(PointArray& contour, ge::Point2d& point);

// The same for the other list type of the original interfaces; both are PointArray here.
inline void RestartClosedPointArrayAt(PointArray& contour, ge::Point2d& point) {
    RestartClosedPointListAt(contour, point);
}

}  // namespace kestrix
