#pragma once
// An axis-aligned box in space, empty until a first point is added.
#include "platform/ge/Point3d.h"

namespace ge {

class BoundBlock3d {
public:
    BoundBlock3d() = default;
    BoundBlock3d& extend(const Point3d& point);
    BoundBlock3d& extend(const BoundBlock3d& other);
    bool isEmpty() const { return empty_; }
    void getMinMaxPoints(Point3d& minPoint, Point3d& maxPoint) const;
    Point3d minPoint() const { return min_; }
    Point3d maxPoint() const { return max_; }

private:
    Point3d min_;
    Point3d max_;
    bool empty_ = true;
};

}  // namespace ge
