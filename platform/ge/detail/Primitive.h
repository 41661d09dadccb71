#pragma once
// Line and circular-arc pieces: the working form of the offset and of curve-to-curve distance.
// An arc keeps its centre, radius, start angle and signed sweep (positive counter-clockwise);
// both kinds keep their exact end points so that chains of pieces join without gaps.
#include <cmath>
#include <vector>

#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Vector2d.h"

namespace ge::detail {

struct Primitive {
    Point2d start;
    Point2d end;
    bool isArc = false;
    Point2d center;
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;

    static Primitive Line(const Point2d& a, const Point2d& b);
    static Primitive Arc(const Point2d& center, double radius, double startAngle, double sweep);
    // The arc that leaves `from` along the unit tangent and ends at `to`; a line when the
    // tangent points (within `straightTol` of sagitta) at `to`.
    static Primitive FromTangent(const Point2d& from, const Vector2d& tangent, const Point2d& to, double straightTol);
    // The round corner of an offset by `distance` (positive: left) about `vertex`, from a to b,
    // both at the distance from it: it turns the way the chain turns round the vertex, away from
    // the offset's side, and keeps a and b exactly as its ends.
    static Primitive CornerArc(const Point2d& a, const Point2d& b, const Point2d& vertex, double distance);

    // Inline, with Point2d::distanceTo's arithmetic: the offset asks for lengths all the time.
    double length() const {
        if (isArc) return radius * std::fabs(sweep);
        const double dx = start.x - end.x, dy = start.y - end.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    // u runs from 0 at the start to 1 at the end.
    Point2d pointAt(double u) const;
    Vector2d tangentAt(double u) const;  // unit, along the direction of travel
    Vector2d startTangent() const { return tangentAt(0.0); }
    Vector2d endTangent() const { return tangentAt(1.0); }
    BoundBlock2d bounds() const;
    // The piece between two fractions (u0 < u1); the shared ends stay exact.
    Primitive sub(double u0, double u1) const;
    Primitive reversed() const;
    // The fraction of the nearest point (clamped to [0, 1]).
    double closestFraction(const Point2d& p) const;
    double distanceTo(const Point2d& p) const;
    // The fraction of a point that lies on the arc's circle: in [0, 1] when inside the sweep,
    // else the nearer of the two continuations (negative before the start, above 1 after the
    // end).
    double arcFractionOf(const Point2d& p) const;
};

struct Hit {
    Point2d point;
    double ua = 0.0;
    double ub = 0.0;
};

// Intersections of two pieces within eps (touching counts; overlapping collinear or co-circular
// pieces report the ends of their overlap). Returns the number of hits written (0 to 2).
int Intersect(const Primitive& a, const Primitive& b, double eps, Hit hits[2]);

// Shortest distance between two pieces (0 when they meet).
double Distance(const Primitive& a, const Primitive& b, double eps);

// The axis directions of a ray, a quarter turn apart counter-clockwise.
enum class RayDirection { kPlusX, kPlusY, kMinusX, kMinusY };

// Turns by whole quarter turns, exactly: the ray's direction becomes +x.
inline Point2d IntoRayFrame(const Point2d& p, RayDirection direction) {
    switch (direction) {
    case RayDirection::kPlusY:
        return {p.y, -p.x};
    case RayDirection::kMinusX:
        return {-p.x, -p.y};
    case RayDirection::kMinusY:
        return {-p.y, p.x};
    case RayDirection::kPlusX:
    default:
        return p;
    }
}

// Of an arc: as RayCrossings.
int ArcRayCrossings(const Primitive& arc, const Point2d& p, RayDirection direction);

// Crossings of the ray from p in `direction` with the piece, +1 where the piece crosses it from
// its right to its left and −1 the other way (a piece's start counts, its end does not): summed
// over a closed chain, the winding number of the chain round p, whichever the direction. Worked
// out in the frame turned so that the ray runs towards +x; a turn keeps every crossing's sense.
// Inline: a winding count asks it of a line millions of times.
inline int RayCrossings(const Primitive& piece, const Point2d& point, RayDirection direction = RayDirection::kPlusX) {
    if (piece.isArc) return ArcRayCrossings(piece, point, direction);
    const Point2d p = IntoRayFrame(point, direction);
    const Point2d a = IntoRayFrame(piece.start, direction), b = IntoRayFrame(piece.end, direction);
    const double side = (b - a).crossProduct(p - a);
    if (a.y <= p.y && b.y > p.y && side > 0.0) return 1;
    if (b.y <= p.y && a.y > p.y && side < 0.0) return -1;
    return 0;
}

}  // namespace ge::detail
