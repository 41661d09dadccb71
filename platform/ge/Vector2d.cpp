/*
 * Implements the measuring, turning and comparing of plane vectors. Comparisons take their limit
 * from the tolerance's vectorTolerance(), and the parallel and perpendicular tests scale it by
 * both lengths so that only direction counts. Operations that change the vector return it, so
 * calls can be chained.
 */
#include "platform/ge/Vector2d.h"

#include <cmath>
#include <numbers>

#include "platform/ge/Matrix2d.h"

namespace ge {

const Vector2d Vector2d::kIdentity{0.0, 0.0};
const Vector2d Vector2d::kXAxis{1.0, 0.0};
const Vector2d Vector2d::kYAxis{0.0, 1.0};

double Vector2d::length() const { return std::sqrt(x * x + y * y); }

Vector2d Vector2d::normal(const Tol& tol) const {
    const double len = length();
    // The negated comparison also catches a NaN length, so the division below never sees zero, NaN
    // or infinity.
    if (!(len > tol.vectorTolerance()) || !std::isfinite(len)) return {0.0, 0.0};
    return {x / len, y / len};
}

Vector2d& Vector2d::normalize(const Tol& tol) { return *this = normal(tol); }

double Vector2d::angle() const {
    if (x == 0.0 && y == 0.0) return 0.0;
    double a = std::atan2(y, x);
    if (a < 0.0) a += 2.0 * std::numbers::pi;
    // Adding a full turn to a tiny negative angle such as -1e-20 rounds to exactly 2π, which must
    // wrap to 0 to keep the range half-open.
    if (a >= 2.0 * std::numbers::pi) a = 0.0;
    return a;
}

double Vector2d::angleTo(const Vector2d& v) const {
    if ((x == 0.0 && y == 0.0) || (v.x == 0.0 && v.y == 0.0)) return 0.0;
    // Cross and dot products carry the same factor of both lengths, so neither vector needs
    // normalizing; fabs drops the sense of the turn.
    return std::fabs(std::atan2(crossProduct(v), dotProduct(v)));
}

Vector2d& Vector2d::rotateBy(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return set(c * x - s * y, s * x + c * y);
}

Vector2d& Vector2d::mirror(const Vector2d& lineDirection) {
    const double lenSq = lineDirection.lengthSqrd();
    if (!(lenSq > 0.0) || !std::isfinite(lenSq)) return *this;
    const double along = dotProduct(lineDirection) / lenSq;
    const Vector2d projection = lineDirection * along;
    // Twice the projection minus the vector flips the part across the line: (1, 2) mirrored in the
    // x axis has projection (1, 0) and becomes (1, -2).
    return *this = projection * 2.0 - *this;
}

Vector2d& Vector2d::transformBy(const Matrix2d& xform) { return *this = xform.transformVector(*this); }

bool Vector2d::isUnitLength(const Tol& tol) const { return std::fabs(length() - 1.0) <= tol.vectorTolerance(); }

bool Vector2d::isZeroLength(const Tol& tol) const { return length() <= tol.vectorTolerance(); }

bool Vector2d::isParallelTo(const Vector2d& v, const Tol& tol) const {
    const double la = length(), lb = v.length();
    const double t = tol.vectorTolerance();
    if (!(la > t) || !(lb > t)) return false;
    // The cross product is la * lb * sine, so multiplying the limit by both lengths compares the
    // sine without a division.
    return std::fabs(crossProduct(v)) <= t * la * lb;
}

bool Vector2d::isCodirectionalTo(const Vector2d& v, const Tol& tol) const {
    return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool Vector2d::isPerpendicularTo(const Vector2d& v, const Tol& tol) const {
    const double la = length(), lb = v.length();
    const double t = tol.vectorTolerance();
    if (!(la > t) || !(lb > t)) return false;
    return std::fabs(dotProduct(v)) <= t * la * lb;
}

bool Vector2d::isEqualTo(const Vector2d& v, const Tol& tol) const {
    const double t = tol.vectorTolerance();
    return std::fabs(x - v.x) <= t && std::fabs(y - v.y) <= t;
}

bool Vector2d::isFinite() const { return std::isfinite(x) && std::isfinite(y); }

}  // namespace ge
