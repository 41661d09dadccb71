/*
 * Grows a box in space from finite points, the first of which becomes both corners.
 */
#include "platform/ge/BoundBlock3d.h"

#include <algorithm>

namespace ge {

BoundBlock3d& BoundBlock3d::extend(const Point3d& p) {
    if (!p.isFinite()) return *this;
    if (empty_) {
        min_ = max_ = p;
        empty_ = false;
        return *this;
    }
    min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z)};
    max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z)};
    return *this;
}

// An empty box must be skipped, since its corners are not points of anything. For a filled one,
// its two extreme corners are enough to cover it.
BoundBlock3d& BoundBlock3d::extend(const BoundBlock3d& other) {
    if (other.empty_) return *this;
    extend(other.min_);
    return extend(other.max_);
}

void BoundBlock3d::getMinMaxPoints(Point3d& minPoint, Point3d& maxPoint) const {
    minPoint = min_;
    maxPoint = max_;
}

}  // namespace ge
