/*
 * Intersection, measuring and parameter lookup for straight curves, done once on an origin and a
 * vector. Bounded and unbounded kinds differ here just by what getInterval() returns, which the
 * methods use to clamp or reject parameters. Parameters count in units of the vector's length, so
 * distances are divided by that length before they are compared with or added to a parameter.
 */
#include "platform/ge/LinearEnt2d.h"

#include <cmath>

#include "platform/ge/Line2d.h"
#include "platform/ge/Matrix2d.h"

namespace ge {

Line2d LinearEnt2d::getLine() const { return Line2d(origin_, vector_); }

bool LinearEnt2d::isParallelTo(const LinearEnt2d& other, const Tol& tol) const {
    return vector_.isParallelTo(other.vector_, tol);
}

bool LinearEnt2d::isPerpendicularTo(const LinearEnt2d& other, const Tol& tol) const {
    return vector_.isPerpendicularTo(other.vector_, tol);
}

bool LinearEnt2d::isColinearTo(const LinearEnt2d& other, const Tol& tol) const {
    if (!isParallelTo(other, tol)) return false;
    const Vector2d unit = direction();
    // With a unit direction the cross product is the distance of the other origin from this line,
    // so it can be held against a point tolerance.
    return std::fabs(unit.crossProduct(other.origin_ - origin_)) <= tol.pointTolerance();
}

bool LinearEnt2d::intersectWith(const LinearEnt2d& other, Point2d& point, const Tol& tol) const {
    if (isParallelTo(other, tol)) return false;
    const double denom = vector_.crossProduct(other.vector_);
    if (denom == 0.0 || !std::isfinite(denom)) return false;
    const Vector2d between = other.origin_ - origin_;
    // Solves origin + t·v = other.origin + s·w by crossing both sides with w, then with v. For v =
    // (2,0) at (0,0) and w = (0,4) at (1,−1), denom is 8, t = 4 / 8 = 0.5 and s = 2 / 8 = 0.25,
    // which meet at (1,0).
    const double t = between.crossProduct(other.vector_) / denom;
    const double s = between.crossProduct(vector_) / denom;
    const Interval mine = getInterval(), theirs = other.getInterval();
    // The tolerance is a distance, so it becomes a parameter amount: 0.01 on a vector of length 10
    // allows 0.001.
    const double slackMine = tol.pointTolerance() / vector_.length();
    const double slackTheirs = tol.pointTolerance() / other.vector_.length();
    if (mine.isBoundedBelow() && t < mine.lowerBound() - slackMine) return false;
    if (mine.isBoundedAbove() && t > mine.upperBound() + slackMine) return false;
    if (theirs.isBoundedBelow() && s < theirs.lowerBound() - slackTheirs) return false;
    if (theirs.isBoundedAbove() && s > theirs.upperBound() + slackTheirs) return false;
    // A hit accepted within the slack is pulled back to the end, so the point lies on this entity.
    point = evalPoint(mine.clamp(t));
    return point.isFinite();
}

double LinearEnt2d::length(double fromParam, double toParam, double) const {
    const Interval interval = getInterval();
    // Both parameters are clamped first, so stretches beyond the ends add no length, and their
    // order does not matter.
    return std::fabs(interval.clamp(toParam) - interval.clamp(fromParam)) * vector_.length();
}

double LinearEnt2d::paramAtLength(double datumParam, double len, bool posParamDir, double) const {
    const double speed = vector_.length();
    if (!std::isfinite(datumParam) || !std::isfinite(len)) return std::nan("");
    if (!(speed > 0.0)) return datumParam;
    // A vector of length 5 turns a distance of 2 into a step of 0.4, so from 0.2 the result is 0.6
    // forwards, before clamping.
    const double step = len / speed;
    return getInterval().clamp(posParamDir ? datumParam + step : datumParam - step);
}

bool LinearEnt2d::transformBy(const Matrix2d& xform) {
    if (!xform.isFinite()) return false;
    origin_ = xform.transformPoint(origin_);
    // The vector takes the linear part alone; adding the translation to it would change the
    // direction.
    vector_ = xform.transformVector(vector_);
    return true;
}

double LinearEnt2d::footParam(const Point2d& point) const {
    const double lenSq = vector_.lengthSqrd();
    // A zero or NaN length yields parameter 0, the origin, instead of a division by zero.
    if (!(lenSq > 0.0)) return 0.0;
    return (point - origin_).dotProduct(vector_) / lenSq;
}

double LinearEnt2d::closestParam(const Point2d& point) const {
    if (!point.isFinite()) return std::nan("");
    return getInterval().clamp(footParam(point));
}

}  // namespace ge
