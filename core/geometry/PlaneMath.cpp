#include "core/geometry/PlaneMath.h"

#include <cmath>
#include <numbers>

namespace ux::plane {

namespace {

double Cross(Xy a, Xy b) { return a.x * b.y - a.y * b.x; }
double Dot(Xy a, Xy b) { return a.x * b.x + a.y * b.y; }
double Length(Xy v) { return std::hypot(v.x, v.y); }
Xy Minus(Xy a, Xy b) { return {a.x - b.x, a.y - b.y}; }
Xy Plus(Xy a, Xy b) { return {a.x + b.x, a.y + b.y}; }

// A tolerance that is negative acts as its magnitude, one that is not finite as zero.
double UsableTolerance(double tol) { return std::isfinite(tol) ? std::fabs(tol) : 0.0; }

// Both vectors long enough to have a direction, and |measure| small against their lengths.
bool WithinAngularTolerance(Xy a, Xy b, double measure, double equalVector) {
    const double la = Length(a), lb = Length(b);
    const double t = UsableTolerance(equalVector);
    if (!(la > t) || !(lb > t)) return false;
    return std::fabs(measure) <= t * la * lb;
}

}  // namespace

Xy RotatedAbout(Xy point, double angle, Xy centre) {
    return Plus(centre, RotatedVector(Minus(point, centre), angle));
}

Xy MirroredIn(Xy point, Xy linePoint1, Xy linePoint2) {
    return Plus(linePoint1, MirroredVector(Minus(point, linePoint1), Minus(linePoint2, linePoint1)));
}

Xy ScaledAbout(Xy point, double factor, Xy centre) {
    const Xy offset = Minus(point, centre);
    return Plus(centre, {offset.x * factor, offset.y * factor});
}

Xy RotatedVector(Xy vector, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * vector.x - s * vector.y, s * vector.x + c * vector.y};
}

Xy MirroredVector(Xy vector, Xy lineDirection) {
    const double lengthSquared = Dot(lineDirection, lineDirection);
    if (!(lengthSquared > 0.0) || !std::isfinite(lengthSquared)) return vector;
    const double along = 2.0 * Dot(vector, lineDirection) / lengthSquared;
    return {lineDirection.x * along - vector.x, lineDirection.y * along - vector.y};
}

double DirectionAngle(Xy vector) {
    if (vector.x == 0.0 && vector.y == 0.0) return 0.0;
    double angle = std::atan2(vector.y, vector.x);
    if (angle < 0.0) angle += 2.0 * std::numbers::pi;
    // atan2 of a tiny negative y rounds up to exactly 2π after the shift.
    if (angle >= 2.0 * std::numbers::pi) angle = 0.0;
    return angle;
}

double AngleBetween(Xy a, Xy b) {
    if ((a.x == 0.0 && a.y == 0.0) || (b.x == 0.0 && b.y == 0.0)) return 0.0;
    return std::fabs(std::atan2(Cross(a, b), Dot(a, b)));
}

bool AreParallel(Xy a, Xy b, double equalVector) { return WithinAngularTolerance(a, b, Cross(a, b), equalVector); }

bool ArePerpendicular(Xy a, Xy b, double equalVector) {
    return WithinAngularTolerance(a, b, Dot(a, b), equalVector);
}

}  // namespace ux::plane
