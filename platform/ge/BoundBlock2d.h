#pragma once
// An axis-aligned box: the orthogonal bound block of the curves. It is empty until a first
// point is added.
#include "platform/ge/Point2d.h"
#include "platform/ge/Tol.h"

namespace ge {

class BoundBlock2d {
public:
    BoundBlock2d() = default;  // empty
    BoundBlock2d(const Point2d& corner1, const Point2d& corner2) { set(corner1, corner2); }

    BoundBlock2d& set(const Point2d& corner1, const Point2d& corner2);
    // Grows the box to take in the point (non-finite points are not taken).
    BoundBlock2d& extend(const Point2d& point);
    BoundBlock2d& extend(const BoundBlock2d& other);
    // Moves every side outwards by the distance.
    BoundBlock2d& swell(double distance);

    bool isEmpty() const { return empty_; }
    void getMinMaxPoints(Point2d& minPoint, Point2d& maxPoint) const;
    Point2d minPoint() const { return min_; }
    Point2d maxPoint() const { return max_; }
    bool contains(const Point2d& point, double tol = 0.0) const;
    bool isDisjoint(const BoundBlock2d& other, double tol = 0.0) const;

private:
    Point2d min_;
    Point2d max_;
    bool empty_ = true;
};

}  // namespace ge
