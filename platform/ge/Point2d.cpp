/*
 * Measures, compares and transforms a 2-D point in place. Rotation, mirroring and scaling change
 * the vector from a fixed base point and add it back, so the base stays put.
 */
#include "platform/ge/Point2d.h"

#include <cmath>

#include "platform/ge/Line2d.h"
#include "platform/ge/Matrix2d.h"

namespace ge {

const Point2d Point2d::kOrigin{0.0, 0.0};

double Point2d::distanceTo(const Point2d& p) const {
    const double dx = x - p.x, dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

// A NaN coordinate makes the distance NaN, and the comparison false.
bool Point2d::isEqualTo(const Point2d& p, const Tol& tol) const { return distanceTo(p) <= tol.pointTolerance(); }

bool Point2d::isFinite() const { return std::isfinite(x) && std::isfinite(y); }

Point2d& Point2d::rotateBy(double angle, const Point2d& about) {
    Vector2d v = *this - about;
    v.rotateBy(angle);
    return *this = about + v;
}

Point2d& Point2d::mirror(const Line2d& line) {
    Vector2d v = *this - line.pointOnLine();
    v.mirror(line.direction());
    return *this = line.pointOnLine() + v;
}

// Scaling (3, 0) by 2 about (1, 0) gives (5, 0).
Point2d& Point2d::scaleBy(double factor, const Point2d& about) { return *this = about + (*this - about) * factor; }

Point2d& Point2d::transformBy(const Matrix2d& xform) { return *this = xform.transformPoint(*this); }

}  // namespace ge
