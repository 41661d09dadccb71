/*
 * Stores a bounded straight curve as two end points and derives direction, length and bounds from
 * them on demand, so there is no cached value to refresh after set, translateBy or reverseParam.
 */
#pragma once
// The 3-D line segment: parameter 0 at the start point and 1 at the end point.
#include "platform/ge/Curve3d.h"

namespace ge {

class LineSeg3d : public Curve3d {
public:
    LineSeg3d() = default;  // from the origin to (1, 0, 0)
    LineSeg3d(const Point3d& start, const Point3d& end) : start_(start), end_(end) {}

    LineSeg3d& set(const Point3d& start, const Point3d& end);
    Point3d startPoint() const { return start_; }
    Point3d endPoint() const { return end_; }
    // Passes zero tolerances instead of Context::gTol, so the default tolerance has no say in
    // whether a short segment has a direction.
    Vector3d direction() const { return (end_ - start_).normal(Tol(0.0, 0.0)); }

    EntityId type() const override { return EntityId::kLineSeg3d; }
    std::unique_ptr<Entity3d> copy() const override { return std::make_unique<LineSeg3d>(*this); }
    bool isEqualTo(const Entity3d& other, const Tol& tol = Context::gTol) const override;
    bool translateBy(const Vector3d& offset) override;
    Interval getInterval() const override { return Interval(0.0, 1.0); }
    // The parameter goes on unclamped; closestPointTo limits it to 0..1 before calling.
    Point3d evalPoint(double param) const override { return Lerp(start_, end_, param); }
    double length() const override { return start_.distanceTo(end_); }
    Point3d closestPointTo(const Point3d& point, const Tol& tol = Context::gTol) const override;
    // Swapping the ends is enough, as the point at t then lies where 1 − t was.
    void reverseParam() override { std::swap(start_, end_); }
    BoundBlock3d orthoBoundBlock() const override { return BoundBlock3d().extend(start_).extend(end_); }
    std::unique_ptr<Curve3d> project(const Plane& plane, const Vector3d& direction,
                                     const Tol& tol = Context::gTol) const override;

private:
    Point3d start_;
    Point3d end_{1.0, 0.0, 0.0};
};

}  // namespace ge
