#pragma once
// An axis-aligned box: the orthogonal bound block of the curves. It is empty until a first
// point is added.
#include <algorithm>

#include "platform/ge/Point2d.h"
#include "platform/ge/Tol.h"

namespace ge {

class BoundBlock2d {
public:
    BoundBlock2d() = default;  // empty
    BoundBlock2d(const Point2d& corner1, const Point2d& corner2) { set(corner1, corner2); }

    BoundBlock2d& set(const Point2d& corner1, const Point2d& corner2);
    // Grows the box to take in the point (non-finite points are not taken).
    BoundBlock2d& extend(const Point2d& point) {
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
    BoundBlock2d& extend(const BoundBlock2d& other) {
        if (other.empty_) return *this;
        extend(other.min_);
        return extend(other.max_);
    }
    // Moves every side outwards by the distance.
    BoundBlock2d& swell(double distance);

    bool isEmpty() const { return empty_; }
    void getMinMaxPoints(Point2d& minPoint, Point2d& maxPoint) const;
    Point2d minPoint() const { return min_; }
    Point2d maxPoint() const { return max_; }
    bool contains(const Point2d& point, double tol = 0.0) const;
    bool isDisjoint(const BoundBlock2d& other, double tol = 0.0) const {
        if (empty_ || other.empty_) return true;
        return other.min_.x > max_.x + tol || other.max_.x < min_.x - tol || other.min_.y > max_.y + tol ||
               other.max_.y < min_.y - tol;
    }

private:
    Point2d min_;
    Point2d max_;
    bool empty_ = true;
};

}  // namespace ge
