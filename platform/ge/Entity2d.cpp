/*
 * Turns each named move into a matrix and hands it to the derived class's transformBy, whose
 * answer is returned. Bad arguments are refused before a matrix is built, so the object stays
 * untouched.
 */
#include "platform/ge/Entity2d.h"

#include <cmath>

#include "platform/ge/Line2d.h"
#include "platform/ge/Matrix2d.h"

namespace ge {

bool Entity2d::translateBy(const Vector2d& offset) {
    if (!offset.isFinite()) return false;
    return transformBy(Matrix2d::translation(offset));
}

bool Entity2d::rotateBy(double angle, const Point2d& about) {
    if (!std::isfinite(angle) || !about.isFinite()) return false;
    return transformBy(Matrix2d::rotation(angle, about));
}

bool Entity2d::mirror(const Line2d& line) {
    const Vector2d d = line.direction();
    // Written as a negated comparison so that a NaN length is refused as well as a zero one.
    if (!(d.length() > 0.0) || !d.isFinite() || !line.pointOnLine().isFinite()) return false;
    return transformBy(Matrix2d::mirroring(line));
}

bool Entity2d::scaleBy(double factor, const Point2d& about) {
    if (!std::isfinite(factor) || !about.isFinite()) return false;
    return transformBy(Matrix2d::scaling(factor, about));
}

}  // namespace ge
