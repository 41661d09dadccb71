#pragma once
// An infinite plane: a point on it and its unit normal.
#include "platform/ge/Entity3d.h"

namespace ge {

class Plane : public Entity3d {
public:
    static const Plane kXYPlane;
    static const Plane kYZPlane;
    static const Plane kZXPlane;

    Plane() = default;  // the XY plane
    Plane(const Point3d& origin, const Vector3d& normal);
    // Through three points, the normal by the right-hand rule from p1 → p2 → p3.
    Plane(const Point3d& p1, const Point3d& p2, const Point3d& p3);

    // False, and the plane unchanged, for a zero normal or non-finite values.
    bool set(const Point3d& origin, const Vector3d& normal);
    bool set(const Point3d& p1, const Point3d& p2, const Point3d& p3);

    Point3d pointOnPlane() const { return origin_; }
    Vector3d normal() const { return normal_; }
    double signedDistanceTo(const Point3d& point) const { return (point - origin_).dotProduct(normal_); }
    Point3d closestPointTo(const Point3d& point) const { return point - normal_ * signedDistanceTo(point); }
    // Where the line through the point along the direction meets the plane; false when the
    // direction runs along the plane.
    bool project(const Point3d& point, const Vector3d& direction, Point3d& projected,
                 const Tol& tol = Context::gTol) const;

    EntityId type() const override { return EntityId::kPlane; }
    std::unique_ptr<Entity3d> copy() const override { return std::make_unique<Plane>(*this); }
    // The same set of points, either normal sense.
    bool isEqualTo(const Entity3d& other, const Tol& tol = Context::gTol) const override;
    bool isOn(const Point3d& point, const Tol& tol = Context::gTol) const override;
    bool translateBy(const Vector3d& offset) override;

private:
    Point3d origin_;
    Vector3d normal_{0.0, 0.0, 1.0};
};

}  // namespace ge
