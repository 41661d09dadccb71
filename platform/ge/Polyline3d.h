#pragma once
// The 3-D polyline: straight pieces through its fit points; parameter = vertex index.
#include <vector>

#include "platform/ge/Curve3d.h"

namespace ge {

class Polyline3d : public Curve3d {
public:
    Polyline3d() = default;
    explicit Polyline3d(std::vector<Point3d> points) : points_(std::move(points)) {}

    int numFitPoints() const { return static_cast<int>(points_.size()); }
    // NaN coordinates for an index outside the list.
    Point3d fitPointAt(int index) const;
    // False (nothing changed) for an index outside the list.
    bool setFitPointAt(int index, const Point3d& point);
    const std::vector<Point3d>& points() const { return points_; }

    EntityId type() const override { return EntityId::kPolyline3d; }
    std::unique_ptr<Entity3d> copy() const override { return std::make_unique<Polyline3d>(*this); }
    bool isEqualTo(const Entity3d& other, const Tol& tol = Context::gTol) const override;
    bool translateBy(const Vector3d& offset) override;
    Interval getInterval() const override;
    bool hasStartPoint(Point3d& point) const override;
    bool hasEndPoint(Point3d& point) const override;
    Point3d evalPoint(double param) const override;
    double length() const override;
    Point3d closestPointTo(const Point3d& point, const Tol& tol = Context::gTol) const override;
    void reverseParam() override;
    BoundBlock3d orthoBoundBlock() const override;
    // Every vertex moved onto the plane; a polyline whose vertices all land on one point stays
    // a polyline of coincident points.
    std::unique_ptr<Curve3d> project(const Plane& plane, const Vector3d& direction,
                                     const Tol& tol = Context::gTol) const override;

private:
    std::vector<Point3d> points_;
};

}  // namespace ge
