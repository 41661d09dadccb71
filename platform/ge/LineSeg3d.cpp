/*
 * Edits, compares and projects a segment held as its two end points, with closest points found
 * through a clamped parameter.
 */
#include "platform/ge/LineSeg3d.h"

#include <algorithm>

#include "platform/ge/Plane.h"

namespace ge {

LineSeg3d& LineSeg3d::set(const Point3d& start, const Point3d& end) {
    start_ = start;
    end_ = end;
    return *this;
}

bool LineSeg3d::isEqualTo(const Entity3d& other, const Tol& tol) const {
    if (other.type() != EntityId::kLineSeg3d) return false;
    const LineSeg3d& seg = static_cast<const LineSeg3d&>(other);
    return start_.isEqualTo(seg.start_, tol) && end_.isEqualTo(seg.end_, tol);
}

// A non-finite offset is refused before either end moves, so a failed call leaves the segment as
// it was.
bool LineSeg3d::translateBy(const Vector3d& offset) {
    if (!offset.isFinite()) return false;
    start_ += offset;
    end_ += offset;
    return true;
}

Point3d LineSeg3d::closestPointTo(const Point3d& point, const Tol&) const {
    const Vector3d d = end_ - start_;
    const double lenSq = d.lengthSqrd();
    if (!(lenSq > 0.0)) return start_;
    // Clamping keeps the foot within the ends: from (0,0,0) to (4,0,0), the point (6,3,0) gives 24
    // / 16 = 1.5, cut to 1, the end point.
    return evalPoint(std::clamp((point - start_).dotProduct(d) / lenSq, 0.0, 1.0));
}

std::unique_ptr<Curve3d> LineSeg3d::project(const Plane& plane, const Vector3d& direction, const Tol& tol) const {
    Point3d a, b;
    if (!plane.project(start_, direction, a, tol) || !plane.project(end_, direction, b, tol)) return nullptr;
    return std::make_unique<LineSeg3d>(a, b);
}

}  // namespace ge
