/*
 * Places points on an elliptical arc as centre plus cosine and sine multiples of two perpendicular
 * unit axes, and answers intersection, length, bounds and cutting from that one formula.
 * Constructors and setters pass through the long set(), which checks everything before it writes,
 * so a refused call leaves the arc as it was. transformBy and reverseParam write the fields
 * themselves and must keep the same rules: unit axes at right angles, a start angle brought back
 * into one turn, and an end angle equal to start plus sweep. Direction of travel lives in the side
 * of the minor axis, not in the sign of the sweep.
 */
#include "platform/ge/EllipArc2d.h"

#include <algorithm>
#include <cmath>
#include "platform/ge/ArcSweep.h"

#include "platform/ge/CircArc2d.h"
#include "platform/ge/LinearEnt2d.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/detail/Numeric.h"
#include "platform/ge/detail/PrimitiveChain.h"

namespace ge {

using detail::kPi;
using detail::kTwoPi;

EllipArc2d::EllipArc2d(const CircArc2d& arc) { set(arc); }

EllipArc2d::EllipArc2d(const Point2d& center, const Vector2d& majorAxis, const Vector2d& minorAxis, double majorRadius,
                       double minorRadius, double startAng, double endAng) {
    // The fallback call cannot be refused: its centre is finite, its axes are unit vectors, and
    // set() rejects negative radii but accepts zero.
    if (!set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng)) {
        // Input that describes no ellipse leaves a single point at the centre.
        set(center.isFinite() ? center : Point2d::kOrigin, Vector2d::kXAxis, Vector2d::kYAxis, 0.0, 0.0, 0.0, 0.0);
    }
}

bool EllipArc2d::set(const Point2d& center, const Vector2d& majorAxis, const Vector2d& minorAxis, double majorRadius,
                     double minorRadius, double startAng, double endAng) {
    // The zero tolerance keeps very short but usable axis vectors from being taken for zero.
    const Vector2d major = majorAxis.normal(Tol(0.0, 0.0));
    if (!center.isFinite() || major.isZeroLength(Tol(0.0, 0.0)) || !minorAxis.isFinite() ||
        !std::isfinite(majorRadius) || !std::isfinite(minorRadius) || majorRadius < 0.0 || minorRadius < 0.0 ||
        !std::isfinite(startAng) || !std::isfinite(endAng))
        return false;
    center_ = center;
    majorAxis_ = major;
    // Only the side of the given minor axis counts, not its length or exact angle. With major (1,
    // 0) and minor (3, -2) the cross product is -2, so the stored axis is (0, -1) and the arc runs
    // clockwise.
    minorAxis_ = major.crossProduct(minorAxis) < 0.0 ? -major.perpVector() : major.perpVector();
    majorRadius_ = majorRadius;
    minorRadius_ = minorRadius;
    const ArcAngles angles = KeptArcAngles(startAng, endAng);
    startAng_ = angles.start;
    endAng_ = angles.end;
    return true;
}

bool EllipArc2d::set(const CircArc2d& arc) {
    const Vector2d ref = arc.refVec();
    // The circle's angles are passed on unchanged, so its direction has to be carried by the minor
    // axis.
    const Vector2d minor = arc.isClockWise() ? -ref.perpVector() : ref.perpVector();
    return set(arc.center(), ref, minor, arc.radius(), arc.radius(), arc.startAng(), arc.endAng());
}

bool EllipArc2d::setAngles(double startAng, double endAng) {
    return set(center_, majorAxis_, minorAxis_, majorRadius_, minorRadius_, startAng, endAng);
}

bool EllipArc2d::isCircular(const Tol& tol) const {
    return std::fabs(majorRadius_ - minorRadius_) <= tol.pointTolerance();
}

bool EllipArc2d::isInside(const Point2d& point, const Tol& tol) const {
    // Inside the ellipse shrunk by the tolerance on both radii.
    const double a = majorRadius_ - tol.pointTolerance(), b = minorRadius_ - tol.pointTolerance();
    // An ellipse with a radius no larger than the tolerance has no interior; this also keeps the
    // divisions below away from zero.
    if (!point.isFinite() || !(a > 0.0) || !(b > 0.0)) return false;
    const Vector2d v = point - center_;
    const double x = v.dotProduct(majorAxis_) / a, y = v.dotProduct(minorAxis_) / b;
    return x * x + y * y < 1.0;
}

bool EllipArc2d::intersectWith(const LinearEnt2d& line, int& intn, Point2d& p1, Point2d& p2, const Tol& tol) const {
    intn = 0;
    const Vector2d dir = line.direction();
    if (dir.isZeroLength(Tol(0.0, 0.0)) || !(majorRadius_ > 0.0) || !(minorRadius_ > 0.0)) return false;
    // In the frame where the ellipse is the unit circle the line stays a line.
    const Vector2d o = line.pointOnLine() - center_;
    const Vector2d lo{o.dotProduct(majorAxis_) / majorRadius_, o.dotProduct(minorAxis_) / minorRadius_};
    const Vector2d lv{dir.dotProduct(majorAxis_) / majorRadius_, dir.dotProduct(minorAxis_) / minorRadius_};
    // Putting lo + t·lv into x² + y² = 1 gives a·t² + b·t + c = 0. For the unit circle at the
    // origin and a line from (0, 0) along (2, 0), a = 4, b = 0, c = -1, disc = 16, and t is -0.5
    // and 0.5, giving (-1, 0) and (1, 0).
    const double a = lv.lengthSqrd(), b = 2.0 * lo.dotProduct(lv), c = lo.lengthSqrd() - 1.0;
    const double disc = b * b - 4.0 * a * c;
    // disc equals 4a(1 - d²), with d the line's distance from the centre in the unit-circle frame.
    // A line that just misses gives a small negative value; within the slack it is treated as a
    // tangent with one root.
    const double slack = 4.0 * a * tol.pointTolerance() / std::min(majorRadius_, minorRadius_);
    if (disc < -slack) return false;
    const double root = std::sqrt(std::max(0.0, disc));
    const double ts[2] = {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)};
    const int count = root == 0.0 ? 1 : 2;
    Point2d* out[2] = {&p1, &p2};
    for (int i = 0; i < count; ++i) {
        // Scaling the frame does not change t, so the roots apply directly to the original line.
        const Point2d p = line.pointOnLine() + dir * ts[i];
        // The roots belong to the infinite line and the full ellipse, so each point must also lie
        // on the actual line entity and arc. A single accepted point goes to p1 whichever root it
        // came from, and p2 is then left untouched.
        if (line.isOn(p, tol) && isOn(p, tol)) *out[intn++] = p;
    }
    return intn > 0;
}

bool EllipArc2d::isEqualTo(const Entity2d& other, const Tol& tol) const {
    if (other.type() != EntityId::kEllipArc2d) return false;
    const EllipArc2d& arc = static_cast<const EllipArc2d&>(other);
    if (!center_.isEqualTo(arc.center_, tol)) return false;
    // Points are compared rather than axes and radii, so circular arcs described with different
    // axes can still be equal. Samples are paired by fraction of the sweep, so direction and start
    // point matter too.
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double mine = startAng_ + f * (endAng_ - startAng_),
                     theirs = arc.startAng_ + f * (arc.endAng_ - arc.startAng_);
        if (!evalPoint(mine).isEqualTo(arc.evalPoint(theirs), tol)) return false;
    }
    return true;
}

bool EllipArc2d::transformBy(const Matrix2d& xform) {
    if (!xform.isFinite()) return false;
    // The images of the two semi-axes are conjugate semi-diameters; turn them into principal axes.
    const Vector2d u = xform.transformVector(majorAxis_ * majorRadius_);
    const Vector2d v = xform.transformVector(minorAxis_ * minorRadius_);
    // This angle makes the two combinations below perpendicular, the longer one first. With u =
    // (1, 0) and v = (0, 2), atan2(0, -3) is π, phi is π/2, and the major axis becomes (0, 2) and
    // the minor (-1, 0).
    const double phi = 0.5 * std::atan2(2.0 * u.dotProduct(v), u.lengthSqrd() - v.lengthSqrd());
    Vector2d major = u * std::cos(phi) + v * std::sin(phi);
    Vector2d minor = v * std::cos(phi) - u * std::sin(phi);
    double shift = phi;
    if (major.length() < minor.length()) {
        const Vector2d oldMajor = major;
        major = minor;
        // Negating the old major axis keeps the orientation through the swap, which amounts to a
        // further quarter turn of the parameter.
        minor = -oldMajor;
        shift += 0.5 * kPi;
    }
    const double a = major.length(), b = minor.length();
    // Tested before any field is written, so a map that flattens the ellipse leaves the arc
    // unchanged.
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a + b)) return false;
    const double sweep = endAng_ - startAng_;
    const Point2d centre = xform.transformPoint(center_);
    const Vector2d majorUnit = major / a, minorUnit = minor / b;
    center_ = centre;
    majorAxis_ = majorUnit;
    minorAxis_ = minorUnit;
    majorRadius_ = a;
    minorRadius_ = b;
    // A point at θ on the old axes is at θ - shift on the new ones. The sweep stays as it was even
    // under a reflection, because the minor axis has changed sides instead.
    startAng_ = detail::NormalizeAngle(startAng_ - shift);
    endAng_ = startAng_ + sweep;
    return true;
}

Point2d EllipArc2d::evalPoint(double param) const {
    const double c = std::cos(param), s = std::sin(param);
    return center_ + majorAxis_ * (majorRadius_ * c) + minorAxis_ * (minorRadius_ * s);
}

Vector2d EllipArc2d::evalDerivative(double param) const {
    const double c = std::cos(param), s = std::sin(param);
    return majorAxis_ * (-majorRadius_ * s) + minorAxis_ * (minorRadius_ * c);
}

double EllipArc2d::length(double fromParam, double toParam, double tol) const {
    if (!std::isfinite(fromParam) || !std::isfinite(toParam)) return std::nan("");
    const double lo = std::min(fromParam, toParam), hi = std::max(fromParam, toParam);
    // Quarter turns at the axis ends keep the integrand smooth on every span.
    std::vector<double> bounds{lo};
    // From 0 to 2π this adds π/2, π and 3π/2, making four spans. Past the cap on cuts, the last
    // span simply takes the rest of the range.
    for (double k = std::floor(lo / (0.5 * kPi)) + 1.0; k * 0.5 * kPi < hi && bounds.size() < 4096; k += 1.0)
        bounds.push_back(k * 0.5 * kPi);
    bounds.push_back(hi);
    double total = 0.0;
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        total += detail::Integrate([this](double t) { return evalDerivative(t).length(); }, bounds[i], bounds[i + 1],
                                   std::max(std::fabs(tol), 1e-14));
    return total;
}

void EllipArc2d::reverseParam() {
    const double oldStart = startAng_, oldEnd = endAng_;
    minorAxis_ = -minorAxis_;
    // θ' = −θ keeps every point where it was.
    const double sweep = oldEnd - oldStart;
    // The old end becomes the new start: an arc from 0 to π/2 becomes one from 3π/2 to 2π on the
    // flipped minor axis.
    startAng_ = detail::NormalizeAngle(-oldEnd);
    endAng_ = startAng_ + sweep;
}

BoundBlock2d EllipArc2d::orthoBoundBlock() const {
    BoundBlock2d box(startPoint(), endPoint());
    const double sweep = endAng_ - startAng_;
    // x is stationary where tan θ equals this ratio, and again half a turn later; the same holds
    // for y.
    const double xAngle = std::atan2(minorRadius_ * minorAxis_.x, majorRadius_ * majorAxis_.x);
    const double yAngle = std::atan2(minorRadius_ * minorAxis_.y, majorRadius_ * majorAxis_.y);
    for (double base : {xAngle, yAngle})
        for (double candidate : {base, base + kPi}) {
            // Measuring forward from the start handles arcs that pass 2π. For an arc from 3π/2 to
            // 5π/2, the candidate 0 gives delta π/2, inside the sweep of π.
            const double delta = detail::NormalizeAngle(candidate - startAng_);
            if (delta <= sweep) box.extend(evalPoint(startAng_ + delta));
        }
    return box;
}

void EllipArc2d::appendPrimitives(detail::PrimitiveChainBuilder& builder, double fitTol) const {
    const double larger = std::max(majorRadius_, minorRadius_);
    if (std::fabs(majorRadius_ - minorRadius_) <= 1e-13 * larger) {
        // A circle is followed exactly.
        const double sign = isClockWise() ? -1.0 : 1.0;
        const double axisAngle = std::atan2(majorAxis_.y, majorAxis_.x);
        // Ellipse angles count from the major axis in the arc's own direction, while this arc
        // takes an angle from the x axis and a signed sweep.
        builder.add(
            detail::Primitive::Arc(center_, majorRadius_, axisAngle + sign * startAng_, sign * (endAng_ - startAng_)));
        return;
    }
    Curve2d::appendPrimitives(builder, fitTol);
}

std::unique_ptr<Curve2d> EllipArc2d::subCurve(double fromParam, double toParam) const {
    return std::make_unique<EllipArc2d>(center_, majorAxis_, minorAxis_, majorRadius_, minorRadius_, fromParam,
                                        toParam);
}

std::vector<double> EllipArc2d::breakParams() const {
    // Not corners: the ends of the axes, where the curvature peaks, are good places to cut.
    std::vector<double> params;
    // ceil lets a start lying on an axis end count as a cut, while the end is left out: a full
    // ellipse from 0 gives 0, π/2, π and 3π/2.
    for (double k = std::ceil(startAng_ / (0.5 * kPi)); k * 0.5 * kPi < endAng_ && params.size() < 6; k += 1.0)
        params.push_back(k * 0.5 * kPi);
    return params;
}

}  // namespace ge
