/*
 * Evaluates and measures chains of cubic Bezier segments in which neighbours share an end point,
 * and converts them to platform/ge curves. SegmentCount says how many complete segments a point
 * list holds and SegmentAt copies one out; the area and the conversion walk a chain through this
 * pair, so points left over after the last complete segment are ignored. The Segment methods work
 * from the four control points alone, and nothing here keeps state between calls.
 */
#include "core/geometry/BezierMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/CurveOperations.h"
#include "core/geometry/GeometryBridge.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"

namespace ux::bezier {

namespace {

// Two points coincide for the straight-segment test when both coordinates lie this close.
constexpr double kSamePoint = 1e-6;

bool Coincide(ge::Point2d a, ge::Point2d b) {
    return std::fabs(a.x - b.x) < kSamePoint && std::fabs(a.y - b.y) < kSamePoint;
}

ge::Point2d Combine(double a, ge::Point2d p, double b, ge::Point2d q, double c, ge::Point2d r, double d,
                    ge::Point2d s) {
    return {a * p.x + b * q.x + c * r.x + d * s.x, a * p.y + b * q.y + c * r.y + d * s.y};
}

bool IsZero(ge::Point2d v) { return v.x == 0.0 && v.y == 0.0; }

}  // namespace

// The zero case is separate because pointCount - 1 would wrap around. 1 to 3 points give 0
// segments, 4 give 1, 7 to 9 give 2.
size_t SegmentCount(size_t pointCount) { return pointCount == 0 ? 0 : (pointCount - 1) / 3; }

// Unchecked: k must be below SegmentCount, as index 3k + 3 is read.
Segment SegmentAt(Points points, size_t k) {
    return {points[3 * k], points[3 * k + 1], points[3 * k + 2], points[3 * k + 3]};
}

ge::Point2d Segment::PointAt(double t) const {
    // P0 + t·(3P1 − 3P0) + t²·(3P0 − 6P1 + 3P2) + t³·(P3 + 3P1 − P0 − 3P2)
    const ge::Point2d c1 = Combine(-3, p0, 3, p1, 0, p2, 0, p3);
    const ge::Point2d c2 = Combine(3, p0, -6, p1, 3, p2, 0, p3);
    const ge::Point2d c3 = Combine(-1, p0, 3, p1, -3, p2, 1, p3);
    // Horner's scheme. Evenly spaced x values 0, 1, 2, 3 give c1 = 3 and c2 = c3 = 0, so x = 3t.
    return {p0.x + t * (c1.x + t * (c2.x + t * c3.x)), p0.y + t * (c1.y + t * (c2.y + t * c3.y))};
}

ge::Point2d Segment::DerivativeAt(double t) const {
    const ge::Point2d c1 = Combine(-3, p0, 3, p1, 0, p2, 0, p3);
    const ge::Point2d c2 = Combine(3, p0, -6, p1, 3, p2, 0, p3);
    const ge::Point2d c3 = Combine(-1, p0, 3, p1, -3, p2, 1, p3);
    return {c1.x + t * (2 * c2.x + 3 * t * c3.x), c1.y + t * (2 * c2.y + 3 * t * c3.y)};
}

double Segment::TangentAt(double t) const {
    // Handles lying on the end points make the derivative vanish at the ends, so a straight
    // segment takes its chord's direction for any t.
    if (IsStraight(*this)) return std::atan2(p3.y - p0.y, p3.x - p0.x);
    ge::Point2d direction = DerivativeAt(t);
    if (IsZero(direction)) {
        // A handle on its end point: the curve leaves towards the other handle (or arrives from it).
        direction = t < 0.5 ? ge::Point2d{p2.x - p0.x, p2.y - p0.y} : ge::Point2d{p3.x - p1.x, p3.y - p1.y};
    }
    // Last resort when the handle fallback vanishes too. If the chord is also zero, atan2(0, 0)
    // yields 0.
    if (IsZero(direction)) direction = {p3.x - p0.x, p3.y - p0.y};
    return std::atan2(direction.y, direction.x);
}

// The curve stays inside the hull of its control points for t in [0, 1], so this box contains it
// but may be larger than the tightest one.
Box Segment::ControlBox() const {
    return {std::min({p0.x, p1.x, p2.x, p3.x}), std::max({p0.x, p1.x, p2.x, p3.x}), std::min({p0.y, p1.y, p2.y, p3.y}),
            std::max({p0.y, p1.y, p2.y, p3.y})};
}

// An upper bound of the curve's length, equal to it when the control points lie in order on a
// line.
double Segment::ControlPolygonLength() const {
    return DistanceBetween(p0, p1) + DistanceBetween(p1, p2) + DistanceBetween(p2, p3);
}

double Segment::SweptArea() const {
    // x·y′ − y·x′ is a polynomial of degree 5 in t: three Gauss–Legendre nodes integrate it exactly.
    static constexpr double kNodes[] = {0.11270166537925831, 0.5, 0.88729833462074169};
    // The nodes and weights are scaled to [0, 1], so the weights sum to 1. The result is twice the
    // signed area swept as seen from the origin.
    static constexpr double kWeights[] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const ge::Point2d p = PointAt(kNodes[i]), d = DerivativeAt(kNodes[i]);
        sum += kWeights[i] * (p.x * d.y - p.y * d.x);
    }
    return sum;
}

bool IsStraightBezierSegment(ge::Point2d p0, ge::Point2d p1, ge::Point2d p2, ge::Point2d p3) {
    // Handles may sit on their own ends or on the opposite ones. Handles elsewhere on the chord,
    // such as at its thirds, do not count as straight.
    return (Coincide(p1, p0) && Coincide(p2, p3)) || (Coincide(p2, p0) && Coincide(p1, p3));
}

// Gives the point at t on the line from a to b, then the point at t of the quadratic a, b, c. For
// x values 0, 1, 4 and t = 0.5 these are 0.5 and 1.5.
CasteljauPoints DeCasteljauStep(double t, ge::Point2d a, ge::Point2d b, ge::Point2d c) {
    return {{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)},
            {a.x + 2 * t * (b.x - a.x) + t * t * (a.x - 2 * b.x + c.x),
             a.y + 2 * t * (b.y - a.y) + t * t * (a.y - 2 * b.y + c.y)}};
}

double EnclosedArea(Points points) {
    const size_t n = SegmentCount(points.size());
    if (n == 0) return 0.0;
    double swept = 0.0;
    for (size_t k = 0; k < n; ++k) swept += SegmentAt(points, k).SweptArea();
    const ge::Point2d end = points[3 * n], start = points[0];
    swept += end.x * start.y - end.y * start.x;  // the closing chord
    // The halving undoes the doubled area, and the sign makes clockwise outlines positive with y
    // pointing up: a counter-clockwise unit square sweeps 2 and gives -1.
    return -0.5 * swept;
}

std::unique_ptr<ge::Curve2d> ConvertBezierToAcGe(Points points) {
    const size_t n = SegmentCount(points.size());
    std::vector<ge::CurvePtr> curves;
    for (size_t k = 0; k < n; ++k) {
        const Segment s = SegmentAt(points, k);
        if (IsStraight(s)) {
            curves.push_back(std::make_unique<ge::LineSeg2d>(ToAcGePoint(s.p0), ToAcGePoint(s.p3)));
        } else {
            // Four equal knots at each end make the degree 3 spline coincide with the Bezier
            // segment, with the same parameter from 0 to 1.
            const ge::KnotVector knots({0, 0, 0, 0, 1, 1, 1, 1}, 1e-9);
            std::vector<ge::Point2d> control{ToAcGePoint(s.p0), ToAcGePoint(s.p1), ToAcGePoint(s.p2),
                                             ToAcGePoint(s.p3)};
            curves.push_back(std::make_unique<ge::NurbCurve2d>(3, knots, std::move(control), false));
        }
    }
    // Without a complete segment there is no curve; a single one is returned unwrapped, so callers
    // cannot count on a composite.
    if (curves.empty()) return nullptr;
    if (curves.size() == 1) return std::move(curves.front());
    return std::make_unique<ge::CompositeCurve2d>(std::move(curves));
}

}  // namespace ux::bezier
