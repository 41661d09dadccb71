#include "platform/ge/Curve3d.h"

#include "platform/ge/detail/Numeric.h"

namespace ge {

namespace {
using detail::kNaN;
}

bool Curve3d::hasStartPoint(Point3d& point) const {
    const Interval interval = getInterval();
    if (!interval.isBoundedBelow()) return false;
    point = evalPoint(interval.lowerBound());
    return true;
}

bool Curve3d::hasEndPoint(Point3d& point) const {
    const Interval interval = getInterval();
    if (!interval.isBoundedAbove()) return false;
    point = evalPoint(interval.upperBound());
    return true;
}

Point3d Curve3d::startPoint() const {
    Point3d p{kNaN, kNaN, kNaN};
    hasStartPoint(p);
    return p;
}

Point3d Curve3d::endPoint() const {
    Point3d p{kNaN, kNaN, kNaN};
    hasEndPoint(p);
    return p;
}

bool Curve3d::isClosed(const Tol& tol) const {
    const Point3d start = startPoint();
    return start.isFinite() && start.isEqualTo(endPoint(), tol) && length() > tol.pointTolerance();
}

double Curve3d::distanceTo(const Point3d& point, const Tol& tol) const {
    return point.distanceTo(closestPointTo(point, tol));
}

bool Curve3d::isOn(const Point3d& point, const Tol& tol) const {
    return point.isFinite() && distanceTo(point, tol) <= tol.pointTolerance();
}

void Curve3d::getSamplePoints(int numSample, std::vector<Point3d>& points) const {
    points.clear();
    const Interval interval = getInterval();
    if (numSample <= 0 || !interval.isBounded()) return;
    const double lo = interval.lowerBound(), hi = interval.upperBound();
    for (int i = 0; i < numSample; ++i)
        points.push_back(
            evalPoint(numSample == 1 ? lo : (i + 1 == numSample ? hi : lo + (hi - lo) * i / (numSample - 1))));
}

Curve3dPtr Curve3d::copyCurve() const { return Curve3dPtr(static_cast<Curve3d*>(copy().release())); }

}  // namespace ge
