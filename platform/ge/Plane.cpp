/*
 * Builds a plane from an origin and a normal or from three points, and tests, projects and moves
 * against it. Both constructors go through set, so a refused definition leaves the XY plane of the
 * member defaults. Projection and the on-plane test rest on the signed distance.
 */
#include "platform/ge/Plane.h"

#include <cmath>

namespace ge {

const Plane Plane::kXYPlane{Point3d::kOrigin, Vector3d::kZAxis};
const Plane Plane::kYZPlane{Point3d::kOrigin, Vector3d::kXAxis};
const Plane Plane::kZXPlane{Point3d::kOrigin, Vector3d::kYAxis};

Plane::Plane(const Point3d& origin, const Vector3d& normal) { set(origin, normal); }

Plane::Plane(const Point3d& p1, const Point3d& p2, const Point3d& p3) { set(p1, p2, p3); }

bool Plane::set(const Point3d& origin, const Vector3d& normal) {
    const Vector3d unit = normal.normal(Tol(0.0, 0.0));
    if (!origin.isFinite() || unit.isZeroLength(Tol(0.0, 0.0))) return false;
    origin_ = origin;
    normal_ = unit;
    return true;
}

bool Plane::set(const Point3d& p1, const Point3d& p2, const Point3d& p3) {
    // Coincident points make the cross product zero, which the other set refuses.
    return set(p1, (p2 - p1).crossProduct(p3 - p2));
}

bool Plane::project(const Point3d& point, const Vector3d& direction, Point3d& projected, const Tol& tol) const {
    const double along = direction.dotProduct(normal_);
    // The tolerance is scaled by the direction's length, so only the angle to the plane counts;
    // the negated comparison also refuses NaN.
    if (!(std::fabs(along) > tol.vectorTolerance() * direction.length()) || !point.isFinite()) return false;
    projected = point - direction * (signedDistanceTo(point) / along);
    return projected.isFinite();
}

bool Plane::isEqualTo(const Entity3d& other, const Tol& tol) const {
    if (other.type() != EntityId::kPlane) return false;
    const Plane& plane = static_cast<const Plane&>(other);
    // With parallel normals, one shared point is enough.
    return normal_.isParallelTo(plane.normal_, tol) && isOn(plane.origin_, tol);
}

bool Plane::isOn(const Point3d& point, const Tol& tol) const {
    return point.isFinite() && std::fabs(signedDistanceTo(point)) <= tol.pointTolerance();
}

bool Plane::translateBy(const Vector3d& offset) {
    if (!offset.isFinite()) return false;
    origin_ += offset;
    return true;
}

}  // namespace ge
