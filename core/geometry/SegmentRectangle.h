#pragma once
// Whether straight segments meet each other or a closed axis-aligned rectangle: the tests behind
// window selection. Touching counts as meeting, as it does for two boxes.
#include "core/geometry/UxGeBound2d.h"
#include "platform/ge/Point2d.h"

namespace ux {

// Whether the closed segments A–B and C–D share a point: each segment's ends lie on both sides
// of the other's line (or on it), and for segments on one line, their boxes overlap. A segment
// whose ends coincide is the point itself.
bool SegmentsIntersect(ge::Point2d a, ge::Point2d b, ge::Point2d c, ge::Point2d d);

// Whether the segment from p1 to p2 meets the closed rectangle: its box misses the rectangle's
// (no), an end lies strictly inside (yes), or it meets one of the edges, tested in the order
// left, top, right, bottom.
bool SegmentIntersectsRect(const Box& rect, ge::Point2d p1, ge::Point2d p2);

}  // namespace ux
