/*
 * A ray is kept as an origin and a direction vector, and the operations here derive new geometry
 * from those two. Offsetting and cutting build new curves and leave this ray unchanged.
 */
#include "platform/ge/Ray2d.h"

#include <cmath>
#include <limits>

#include "platform/ge/LineSeg2d.h"

namespace ge {

Ray2d& Ray2d::set(const Point2d& start, const Vector2d& direction) {
    origin_ = start;
    vector_ = direction;
    return *this;
}

Ray2d& Ray2d::set(const Point2d& point1, const Point2d& point2) { return set(point1, point2 - point1); }

Interval Ray2d::getInterval() const {
    Interval interval;
    interval.setLower(0.0);
    return interval;
}

// Lengths of the direction vectors are ignored: (1, 0) and (2, 0) from one origin compare equal. A
// direction no longer than the vector tolerance equals nothing, not even itself.
bool Ray2d::isEqualTo(const Entity2d& other, const Tol& tol) const {
    if (other.type() != EntityId::kRay2d) return false;
    const Ray2d& ray = static_cast<const Ray2d&>(other);
    return origin_.isEqualTo(ray.origin_, tol) && vector_.isCodirectionalTo(ray.vector_, tol);
}

void Ray2d::getTrimmedOffset(double distance, std::vector<CurvePtr>& offsetCurveList, OffsetCrvExtType,
                             const Tol&) const {
    const Vector2d unit = direction();
    if (!std::isfinite(distance) || unit.isZeroLength() || !origin_.isFinite()) return;
    auto ray = std::make_unique<Ray2d>(*this);
    // Positive distances shift to the left: along +x from (0, 0), distance 2 starts the copy at
    // (0, 2).
    ray->origin_ += unit.perpVector() * distance;
    offsetCurveList.push_back(std::move(ray));
}

std::unique_ptr<Curve2d> Ray2d::subCurve(double fromParam, double toParam) const {
    // Without a finite end there is no second point to evaluate, so the piece remains a ray.
    if (!std::isfinite(toParam)) return std::make_unique<Ray2d>(evalPoint(fromParam), vector_);
    return std::make_unique<LineSeg2d>(evalPoint(fromParam), evalPoint(toParam));
}

}  // namespace ge
