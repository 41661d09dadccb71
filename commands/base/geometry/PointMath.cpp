/*
 * Plane geometry on bare coordinates, with no state between calls. Directions come from atan2 and
 * vectors are turned with one sine and cosine pair; the deviation of a point from a sloped line
 * combines the two, while placing a point along a line needs only lengths and signs. The list
 * cleaner compacts its array in place.
 */
#include "commands/base/geometry/PointMath.h"
#include "platform/base/Angles.h"

#include <algorithm>
#include <cmath>

namespace kestrix {

namespace {
using platform::kDegreesPerRadian;
}

double PointDistance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

double DirectionAngle(double x1, double y1, double x2, double y2) { return std::atan2(y2 - y1, x2 - x1); }

double AngleDegrees(double x1, double y1, double x2, double y2) {
    const double degrees = DirectionAngle(x1, y1, x2, y2) * kDegreesPerRadian;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

ge::Vector2d RotateVector(double vx, double vy, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {vx * c - vy * s, vx * s + vy * c};
}

ge::Point2d RotatePointAbout(double cx, double cy, double px, double py, double angle) {
    const ge::Vector2d turned = RotateVector(px - cx, py - cy, angle);
    return {cx + turned.x, cy + turned.y};
}

double PointLineDeviation(double x1, double y1, double x2, double y2, double px, double py) {
    double deviation;
    if (x1 != x2) {
        if (y1 != y2) {
            // In the frame where the line runs along x through P1, the deviation is the y.
            deviation = RotateVector(px - x1, py - y1, -DirectionAngle(x2, y2, x1, y1)).y;
        } else {
            deviation = py - y1;
        }
    } else {
        deviation = px - x1;
    }
    // A point level with an end counts as outside in that axis. On a horizontal line the y product
    // is a square, so x alone decides: for the line (0, 0) to (10, 0), the point (13, 4) gives 5,
    // its distance to (10, 0), and not 4.
    const bool outsideInX = (px - x1) * (px - x2) >= 0.0;
    const bool outsideInY = (py - y1) * (py - y2) >= 0.0;
    if (outsideInX && outsideInY) return std::min(PointDistance(px, py, x1, y1), PointDistance(px, py, x2, y2));
    return deviation;
}

bool PointOnLineAtDistance(double ax, double ay, double bx, double by, double distance, int32_t side,
                           ge::Point2d& point) {
    const double length = PointDistance(ax, ay, bx, by);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    // Sizes only; the signs below give the direction. A (0, 0), B (3, 4) and distance 10 give
    // offsets 6 and 8, so side 1 lands on (9, 12).
    const double ox = distance * std::fabs(bx - ax) / length;
    const double oy = distance * std::fabs(by - ay) / length;
    // +1 when B lies towards increasing x (or y) from A, else -1.
    const double sx = bx > ax ? 1.0 : -1.0;
    const double sy = by > ay ? 1.0 : -1.0;
    switch (side) {
    case 0:
        point.set(ax + sx * ox, ay + sy * oy);
        return true;
    case -1:
        point.set(ax - sx * ox, ay - sy * oy);
        return true;
    case 1:
        point.set(bx + sx * ox, by + sy * oy);
        return true;
    default:
        return false;
    }
}

void RemoveRepeatedPoints(PointArray& points, double tolerance) {
    if (points.size() < 2) return;
    // In place: each point is compared with the one before it in the list as given.
    ge::Point2d before = points.front();
    size_t kept = 1;
    for (size_t i = 1; i < points.size(); ++i) {
        const ge::Point2d p = points[i];
        if (std::fabs(p.x - before.x) > tolerance || std::fabs(p.y - before.y) > tolerance) points[kept++] = p;
        // The predecessor moves on even when p was dropped, so a slow drift collapses: x values 0,
        // 0.9, 1.8 at equal y with tolerance 1 leave only 0.
        before = p;
    }
    points.resize(kept);
}

}  // namespace kestrix
