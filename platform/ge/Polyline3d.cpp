/*
 * Stores a 3-D chain of vertices and evaluates, measures, moves and projects it. The parameter
 * counts vertices, as evalPoint shows: its whole part picks a piece and the rest is the fraction
 * along it. Length, bounds and closest point are worked out from the vertices at each call, so
 * edits need no refresh.
 */
#include "platform/ge/Polyline3d.h"

#include <algorithm>
#include <cmath>

#include "platform/ge/Plane.h"
#include "platform/ge/detail/Numeric.h"

namespace ge {

namespace {
using detail::kNaN;
}

Point3d Polyline3d::fitPointAt(int index) const {
    if (index < 0 || index >= numFitPoints()) return {kNaN, kNaN, kNaN};
    return points_[index];
}

bool Polyline3d::setFitPointAt(int index, const Point3d& point) {
    if (index < 0 || index >= numFitPoints()) return false;
    points_[index] = point;
    return true;
}

bool Polyline3d::isEqualTo(const Entity3d& other, const Tol& tol) const {
    // Must precede the cast below, which does not check the type itself.
    if (other.type() != EntityId::kPolyline3d) return false;
    const auto& theirs = static_cast<const Polyline3d&>(other).points_;
    if (theirs.size() != points_.size()) return false;
    for (size_t i = 0; i < points_.size(); ++i)
        if (!points_[i].isEqualTo(theirs[i], tol)) return false;
    return true;
}

bool Polyline3d::translateBy(const Vector3d& offset) {
    // Refused before the loop, so the vertices move together or not at all.
    if (!offset.isFinite()) return false;
    for (Point3d& p : points_) p += offset;
    return true;
}

Interval Polyline3d::getInterval() const {
    return Interval(0.0, points_.empty() ? 0.0 : static_cast<double>(points_.size() - 1));
}

bool Polyline3d::hasStartPoint(Point3d& point) const {
    if (points_.empty()) return false;
    point = points_.front();
    return true;
}

bool Polyline3d::hasEndPoint(Point3d& point) const {
    if (points_.empty()) return false;
    point = points_.back();
    return true;
}

Point3d Polyline3d::evalPoint(double param) const {
    if (points_.empty() || std::isnan(param)) return {kNaN, kNaN, kNaN};
    if (points_.size() == 1) return points_.front();
    const double t = std::clamp(param, 0.0, static_cast<double>(points_.size() - 1));
    // The upper limit keeps i + 1 inside the list. With three vertices, parameter 2 gives i = 1
    // and fraction 1, the last vertex.
    const int i = std::min(static_cast<int>(std::floor(t)), numFitPoints() - 2);
    return Lerp(points_[i], points_[i + 1], t - i);
}

double Polyline3d::length() const {
    double total = 0.0;
    for (size_t i = 0; i + 1 < points_.size(); ++i) total += points_[i].distanceTo(points_[i + 1]);
    return total;
}

Point3d Polyline3d::closestPointTo(const Point3d& point, const Tol&) const {
    if (points_.empty() || !point.isFinite()) return {kNaN, kNaN, kNaN};
    // Starting from the first vertex also answers for a polyline of one vertex, where the loop
    // does not run.
    Point3d best = points_.front();
    double bestDist = best.distanceTo(point);
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const Vector3d d = points_[i + 1] - points_[i];
        const double lenSq = d.lengthSqrd();
        // The fraction of the perpendicular foot, clamped to the piece; repeated vertices would
        // otherwise divide by zero.
        const double f = lenSq > 0.0 ? std::clamp((point - points_[i]).dotProduct(d) / lenSq, 0.0, 1.0) : 0.0;
        const Point3d candidate = Lerp(points_[i], points_[i + 1], f);
        const double dist = candidate.distanceTo(point);
        // Strictly nearer only, so the earliest of equally near points is kept.
        if (dist < bestDist) {
            best = candidate;
            bestDist = dist;
        }
    }
    return best;
}

void Polyline3d::reverseParam() { std::reverse(points_.begin(), points_.end()); }

BoundBlock3d Polyline3d::orthoBoundBlock() const {
    BoundBlock3d box;
    for (const Point3d& p : points_) box.extend(p);
    return box;
}

std::unique_ptr<Curve3d> Polyline3d::project(const Plane& plane, const Vector3d& direction, const Tol& tol) const {
    // Projects into a separate list, so this polyline stays as it was. One vertex that cannot be
    // projected gives null for the whole; an empty polyline gives an empty one.
    std::vector<Point3d> moved(points_.size());
    for (size_t i = 0; i < points_.size(); ++i)
        if (!plane.project(points_[i], direction, moved[i], tol)) return nullptr;
    return std::make_unique<Polyline3d>(std::move(moved));
}

}  // namespace ge
