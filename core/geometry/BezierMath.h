#pragma once
// The cubic segments of a Bezier chain: segment k has the control points P(3k) … P(3k+3), and the
// chain's parameter p lies in segment floor(p) at the local parameter p − floor(p).
#include <cstddef>
#include <memory>
#include <span>

#include "core/geometry/UxGeBound2d.h"
#include "platform/ge/Curve2d.h"
#include "platform/ge/Point2d.h"

namespace ux::bezier {

using Points = std::span<const ge::Point2d>;

// floor((count − 1) / 3): the complete segments; 0 for an empty chain.
size_t SegmentCount(size_t pointCount);

struct Segment {
    ge::Point2d p0, p1, p2, p3;

    // B(t), the cubic Bernstein form written in powers of t.
    ge::Point2d PointAt(double t) const;
    ge::Point2d DerivativeAt(double t) const;
    // The direction angle of travel at t, in (−π, π]: the chord's for a straight segment; where
    // the derivative vanishes (a handle lying on its end point), the direction the curve leaves
    // or enters by.
    double TangentAt(double t) const;
    // The smallest and largest x and y of the four control points.
    Box ControlBox() const;
    // P0P1 + P1P2 + P2P3: never shorter than the curve.
    double ControlPolygonLength() const;
    // ∫ (x·y′ − y·x′) dt over [0, 1]: twice the signed area swept from the origin.
    double SweptArea() const;
};

Segment SegmentAt(Points points, size_t k);

// P1 on P0 and P2 on P3, or P2 on P0 and P1 on P3 (both coordinates within 1e-6): the segment is
// the line from P0 to P3.
bool IsStraightBezierSegment(ge::Point2d p0, ge::Point2d p1, ge::Point2d p2, ge::Point2d p3);
inline bool IsStraight(const Segment& s) { return IsStraightBezierSegment(s.p0, s.p1, s.p2, s.p3); }

// One step of de Casteljau's construction at t on the first three control points A, B, C:
// L = A + t(B − A) and Q = A + 2t(B − A) + t²(A − 2B + C).
struct CasteljauPoints {
    ge::Point2d l, q;
};
CasteljauPoints DeCasteljauStep(double t, ge::Point2d a, ge::Point2d b, ge::Point2d c);

// The area enclosed by the chain's complete segments, closed by the chord from the last segment's
// end back to the start; positive for a chain that runs clockwise (y up), as the polyline's.
// Exact: the integrand is a polynomial that three-point Gauss–Legendre integrates exactly.
double EnclosedArea(Points points);

// The chain as a platform/ge curve for point tests: a straight segment as a line segment, a
// curved one as a cubic NURBS curve with the knots 0, 0, 0, 0, 1, 1, 1, 1; several segments as
// a composite curve. Null without a segment.
std::unique_ptr<ge::Curve2d> ConvertBezierToAcGe(Points points);

}  // namespace ux::bezier
