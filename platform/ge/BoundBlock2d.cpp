/*
 * Grows and queries a box that starts empty. The point form of extend does the real work: set and
 * the box form feed it corners, and the first finite point becomes both minimum and maximum. While
 * empty_ is true the stored corners carry no meaning.
 */
#include "platform/ge/BoundBlock2d.h"

#include <algorithm>

namespace ge {

// The corners may come in any order. A non-finite one is dropped, which can leave a single point
// or an empty box.
BoundBlock2d& BoundBlock2d::set(const Point2d& corner1, const Point2d& corner2) {
    empty_ = true;
    extend(corner1);
    return extend(corner2);
}

BoundBlock2d& BoundBlock2d::extend(const Point2d& point) {
    if (!point.isFinite()) return *this;
    if (empty_) {
        min_ = max_ = point;
        empty_ = false;
        return *this;
    }
    min_.x = std::min(min_.x, point.x);
    min_.y = std::min(min_.y, point.y);
    max_.x = std::max(max_.x, point.x);
    max_.y = std::max(max_.y, point.y);
    return *this;
}

BoundBlock2d& BoundBlock2d::extend(const BoundBlock2d& other) {
    if (other.empty_) return *this;
    extend(other.min_);
    return extend(other.max_);
}

BoundBlock2d& BoundBlock2d::swell(double distance) {
    if (empty_) return *this;
    min_ -= Vector2d(distance, distance);
    max_ += Vector2d(distance, distance);
    // A negative distance can push the sides past each other; they then meet in the middle. 0 to 4
    // swelled by -3 gives 3 and 1, so both become 2.
    if (min_.x > max_.x) min_.x = max_.x = 0.5 * (min_.x + max_.x);
    if (min_.y > max_.y) min_.y = max_.y = 0.5 * (min_.y + max_.y);
    return *this;
}

void BoundBlock2d::getMinMaxPoints(Point2d& minPoint, Point2d& maxPoint) const {
    minPoint = min_;
    maxPoint = max_;
}

bool BoundBlock2d::contains(const Point2d& point, double tol) const {
    if (empty_) return false;
    return point.x >= min_.x - tol && point.x <= max_.x + tol && point.y >= min_.y - tol && point.y <= max_.y + tol;
}

// Boxes that just touch are not disjoint, even at tolerance 0.
bool BoundBlock2d::isDisjoint(const BoundBlock2d& other, double tol) const {
    if (empty_ || other.empty_) return true;
    return other.min_.x > max_.x + tol || other.max_.x < min_.x - tol || other.min_.y > max_.y + tol ||
           other.max_.y < min_.y - tol;
}

}  // namespace ge
