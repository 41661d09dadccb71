/*
 * Sets up, checks and measures a circular arc in space. The constructors, the shorter set
 * overloads, setAngles and reverseParam all end in the six-argument set, which tests everything
 * before it stores anything, so a refused call leaves the old arc in place. Evaluation then rests
 * on the stored frame: the unit reference vector and the unit vector perpendicular to it in the
 * arc's plane. The closest point and the bounding block work the other way, turning a direction
 * into an angle past startAng_ and comparing that with the sweep.
 */
#include "platform/ge/CircArc3d.h"

#include <cmath>
#include "platform/ge/ArcSweep.h"

#include "platform/ge/Plane.h"
#include "platform/ge/detail/Numeric.h"

namespace ge {

using detail::kPi;
using detail::kTwoPi;

CircArc3d::CircArc3d(const Point3d& center, const Vector3d& normal, double radius) {
    // A constructor cannot report failure, so refused input collapses to a circle of radius zero,
    // at the given centre if that is finite and at the origin otherwise.
    if (!set(center, normal, radius)) set(center.isFinite() ? center : Point3d::kOrigin, Vector3d::kZAxis, 0.0);
}

CircArc3d::CircArc3d(const Point3d& center, const Vector3d& normal, const Vector3d& refVec, double radius,
                     double startAng, double endAng) {
    if (!set(center, normal, refVec, radius, startAng, endAng))
        set(center.isFinite() ? center : Point3d::kOrigin, Vector3d::kZAxis, 0.0);
}

CircArc3d::CircArc3d(const Point3d& startPoint, const Point3d& point, const Point3d& endPoint) {
    if (!set(startPoint, point, endPoint))
        set(startPoint.isFinite() ? startPoint : Point3d::kOrigin, Vector3d::kZAxis, 0.0);
}

bool CircArc3d::set(const Point3d& center, const Vector3d& normal, double radius) {
    return set(center, normal, normal.perpVector(), radius, 0.0, kTwoPi);
}

bool CircArc3d::set(const Point3d& center, const Vector3d& normal, const Vector3d& refVec, double radius,
                    double startAng, double endAng) {
    // Zero tolerances let short but usable vectors through; the result is normalised, so only
    // their direction counts.
    const Tol exact(0.0, 0.0);
    const Vector3d n = normal.normal(exact);
    // The reference vector is taken into the arc's plane.
    const Vector3d r = (refVec - n * refVec.dotProduct(n)).normal(exact);
    if (!center.isFinite() || n.isZeroLength(exact) || r.isZeroLength(exact) || !std::isfinite(radius) ||
        radius < 0.0 || !std::isfinite(startAng) || !std::isfinite(endAng))
        return false;
    center_ = center;
    normal_ = n;
    refVec_ = r;
    radius_ = radius;
    const ArcAngles angles = KeptArcAngles(startAng, endAng);
    startAng_ = angles.start;
    endAng_ = angles.end;
    return true;
}

bool CircArc3d::set(const Point3d& startPoint, const Point3d& point, const Point3d& endPoint) {
    if (!startPoint.isFinite() || !point.isFinite() || !endPoint.isFinite()) return false;
    const Vector3d a = point - startPoint, b = endPoint - startPoint;
    const Vector3d n = a.crossProduct(b);
    const double nn = n.lengthSqrd();
    // The length of n over the length of b is the distance of the middle point from the line
    // through the two ends, so a middle point within tolerance of that line is refused. The
    // negated comparison also catches NaN.
    if (!(nn > 0.0) || n.length() <= Context::gTol.pointTolerance() * b.length()) return false;
    // Circumcentre of the three points.
    const Vector3d toCentre = (n.crossProduct(a) * b.lengthSqrd() + b.crossProduct(n) * a.lengthSqrd()) / (2.0 * nn);
    const Point3d centre = startPoint + toCentre;
    // Taken from a × b, the normal makes the way from the start through the middle point to the
    // end counter-clockwise. With the reference vector at the start point, the arc therefore runs
    // from 0 up to endAngle; in the example above that is π.
    const Vector3d normal = n / std::sqrt(nn);
    const Vector3d ref = (startPoint - centre).normal(Tol(0.0, 0.0));
    const Vector3d side = normal.crossProduct(ref);
    const Vector3d toEnd = endPoint - centre;
    const double endAngle = detail::NormalizeAngle(std::atan2(toEnd.dotProduct(side), toEnd.dotProduct(ref)));
    return set(centre, normal, ref, toCentre.length(), 0.0, endAngle);
}

bool CircArc3d::setCenter(const Point3d& center) {
    if (!center.isFinite()) return false;
    center_ = center;
    return true;
}

bool CircArc3d::setRadius(double radius) {
    if (!std::isfinite(radius) || radius < 0.0) return false;
    radius_ = radius;
    return true;
}

bool CircArc3d::setAngles(double startAng, double endAng) {
    // Goes through set so that the new angles are brought into range like those of a new arc.
    return set(center_, normal_, refVec_, radius_, startAng, endAng);
}

bool CircArc3d::isEqualTo(const Entity3d& other, const Tol& tol) const {
    if (other.type() != EntityId::kCircArc3d) return false;
    const CircArc3d& arc = static_cast<const CircArc3d&>(other);
    // Start, end and middle points are compared instead of angles, so equal arcs with different
    // reference vectors still match. The middle point tells apart the two halves of a circle,
    // which share their ends.
    return center_.isEqualTo(arc.center_, tol) && std::fabs(radius_ - arc.radius_) <= tol.pointTolerance() &&
           startPoint().isEqualTo(arc.startPoint(), tol) && endPoint().isEqualTo(arc.endPoint(), tol) &&
           evalPoint(0.5 * (startAng_ + endAng_)).isEqualTo(arc.evalPoint(0.5 * (arc.startAng_ + arc.endAng_)), tol);
}

bool CircArc3d::translateBy(const Vector3d& offset) {
    if (!offset.isFinite()) return false;
    center_ += offset;
    return true;
}

Point3d CircArc3d::evalPoint(double param) const {
    return center_ + (refVec_ * std::cos(param) + perp() * std::sin(param)) * radius_;
}

Point3d CircArc3d::closestPointTo(const Point3d& point, const Tol&) const {
    if (!point.isFinite()) return {std::nan(""), std::nan(""), std::nan("")};
    const Vector3d v = point - center_;
    const double x = v.dotProduct(refVec_), y = v.dotProduct(perp());
    // A point on the arc's axis is equally far from every point of the arc; the start point is the
    // answer chosen.
    if (x == 0.0 && y == 0.0) return startPoint();
    const double delta = detail::NormalizeAngle(std::atan2(y, x) - startAng_);
    const double sweep = endAng_ - startAng_;
    if (delta <= sweep) return evalPoint(startAng_ + delta);
    // Outside the sweep the nearer end by angle wins, the end point on a tie. For an arc from 0 to
    // π/2 and a point at angle π, the end is π/2 away and the start π.
    return (delta - sweep) <= (kTwoPi - delta) ? endPoint() : startPoint();
}

void CircArc3d::reverseParam() {
    const double oldStart = startAng_, oldEnd = endAng_;
    // The opposite normal turns the other way; θ' = −θ keeps every point where it was.
    set(center_, -normal_, refVec_, radius_, -oldEnd, -oldStart);
}

BoundBlock3d CircArc3d::orthoBoundBlock() const {
    BoundBlock3d box;
    box.extend(startPoint()).extend(endPoint());
    const Vector3d side = perp();
    const double refs[3] = {refVec_.x, refVec_.y, refVec_.z}, sides[3] = {side.x, side.y, side.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Along one axis the coordinate varies as refs·cos θ + sides·sin θ, which peaks at this
        // angle and is least half a turn on. Only extremes within the sweep widen the box; the end
        // points cover the rest.
        const double base = std::atan2(sides[axis], refs[axis]);
        for (double candidate : {base, base + kPi}) {
            const double delta = detail::NormalizeAngle(candidate - startAng_);
            if (delta <= endAng_ - startAng_) box.extend(evalPoint(startAng_ + delta));
        }
    }
    return box;
}

std::unique_ptr<Curve3d> CircArc3d::project(const Plane& plane, const Vector3d& direction, const Tol& tol) const {
    if (!normal_.isParallelTo(plane.normal(), tol) || !direction.isParallelTo(plane.normal(), tol)) return nullptr;
    Point3d centre;
    if (!plane.project(center_, direction, centre, tol)) return nullptr;
    // With plane and direction both matching the normal, the projection is a plain shift, so only
    // the centre changes.
    return std::make_unique<CircArc3d>(centre, normal_, refVec_, radius_, startAng_, endAng_);
}

}  // namespace ge
