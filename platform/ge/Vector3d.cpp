/*
 * Implements length, direction and rotation of space vectors. Tests between vectors use the
 * caller's tolerance, while perpVector and rotateBy normalize with a zero tolerance so that very
 * short inputs still give a direction.
 */
#include "platform/ge/Vector3d.h"

#include <cmath>

namespace ge {

const Vector3d Vector3d::kXAxis{1.0, 0.0, 0.0};
const Vector3d Vector3d::kYAxis{0.0, 1.0, 0.0};
const Vector3d Vector3d::kZAxis{0.0, 0.0, 1.0};

double Vector3d::length() const { return std::sqrt(lengthSqrd()); }

Vector3d Vector3d::normal(const Tol& tol) const {
    const double len = length();
    if (!(len > tol.vectorTolerance()) || !std::isfinite(len)) return {};
    return *this / len;
}

Vector3d Vector3d::perpVector() const {
    // Cross with the axis least aligned with this vector.
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // The least aligned axis keeps the cross product well away from zero. For (0, 0, 5) the x axis
    // is taken, giving (0, 5, 0) and then (0, 1, 0); a zero vector yields zero.
    const Vector3d axis = ax <= ay && ax <= az ? kXAxis : (ay <= az ? kYAxis : kZAxis);
    return crossProduct(axis).normal(Tol(0.0, 0.0));
}

double Vector3d::angleTo(const Vector3d& v) const {
    const double c = crossProduct(v).length(), d = dotProduct(v);
    if (c == 0.0 && d == 0.0) return 0.0;
    // The cross product's length is never negative, so the result stays within [0, π], and atan2
    // stays accurate near both ends where acos would not.
    return std::atan2(c, d);
}

Vector3d& Vector3d::rotateBy(double angle, const Vector3d& axis) {
    const Vector3d k = axis.normal(Tol(0.0, 0.0));
    // A zero or non-finite axis normalizes to zero and leaves the vector as it was.
    if (k.isZeroLength(Tol(0.0, 0.0))) return *this;
    const double c = std::cos(angle), s = std::sin(angle);
    // Rodrigues' rotation.
    *this = *this * c + k.crossProduct(*this) * s + k * (k.dotProduct(*this) * (1.0 - c));
    return *this;
}

bool Vector3d::isZeroLength(const Tol& tol) const { return length() <= tol.vectorTolerance(); }

bool Vector3d::isParallelTo(const Vector3d& v, const Tol& tol) const {
    const double la = length(), lb = v.length(), t = tol.vectorTolerance();
    if (!(la > t) || !(lb > t)) return false;
    return crossProduct(v).length() <= t * la * lb;
}

bool Vector3d::isEqualTo(const Vector3d& v, const Tol& tol) const {
    const double t = tol.vectorTolerance();
    return std::fabs(x - v.x) <= t && std::fabs(y - v.y) <= t && std::fabs(z - v.z) <= t;
}

bool Vector3d::isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

}  // namespace ge
