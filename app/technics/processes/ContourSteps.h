#pragma once
// Steps on the point list of one outline that the process types share: the outline of an item,
// points along a line,
// restarting a closed outline at a vertex or at the foot of a point, its signed area, the circle
// speed row of a radius, and tracing a closed outline past its start or stopping short of it.
//
// A closed list repeats its first point at the end. Functions that cannot work on a list too
// short for them leave it as it was.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/technics/processes/TechnicsSettingsStore.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "commands/formats/model/ImportItems.h"

namespace technics {

// Marks an unset point (no approach point, no logic origin, no tool position).
inline constexpr double kUnsetCoordinate = -9999999.0;

inline bool IsUnsetPoint(const ge::Point2d& p) { return p.x == kUnsetCoordinate || p.y == kUnsetCoordinate; }

// The one outline of an item, discretised by step with at least minPoints points, reversed for
// direction kReversed (a new start, code 2, keeps the stored direction). 0 when the item does not
// give exactly one polyline, or gives one with a point that is not finite or lies beyond
// kestrix::kLargestCoordinate.
int ItemOutline(kestrix::GeoEntity& item, double step, std::int32_t minPoints, std::int16_t direction,
                kestrix::PointArray& points);

// The point at distance d from a toward b (side 0), before a (side -1) or beyond b (side 1);
// a itself when a and b coincide and the line has no direction.
ge::Point2d AlongLine(const ge::Point2d& a, const ge::Point2d& b, double d, std::int32_t side);

// A closed list restarted at index n: p(n) .. p(m-1), p(1) .. p(n).
void RotateClosed(kestrix::PointArray& points, std::size_t n);

// Index of the point nearest to (farthest from, when farthest) p; the first of equals.
std::size_t ExtremeIndex(const kestrix::PointArray& points, const ge::Point2d& p, bool farthest);

// Signed area (positive counter-clockwise, y up) and perimeter, with the closing segment when
// the ends lie more than 0.001 apart.
void AreaAndPerimeter(const kestrix::PointArray& points, double& area, double& perimeter);

// The speed of the first row with minR <= r < maxR; false, speed untouched, when none has it.
bool CircleRowSpeed(const std::vector<CircleSpeedRow>& rows, double r, double& speed);

// A closed list restarted at the point of the outline nearest to start: the foot, the points
// after its segment, those before it, the foot again; then, walking backwards, every point
// closer than 0.001 on both axes to the one before it is dropped.
void RestartAtFoot(kestrix::PointArray& points, const ge::Point2d& start);

// gap > 0: the outline is traced that far past its start (its points from the start appended,
// the last interpolated; the walk ends when less than 0.01 is left or the points run out).
// gap < 0: the list is cut to its length plus gap from its start, when that is positive.
void TraceCloseGap(kestrix::PointArray& points, double gap);

}  // namespace technics
