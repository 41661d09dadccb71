#pragma once
// A chain of 3-D curves that owns its members. Its parameter runs over [0, total length],
// member i mapped linearly onto the stretch of its own length after the members before it.
#include <vector>

#include "platform/ge/Curve3d.h"

namespace ge {

class CompositeCurve3d : public Curve3d {
public:
    CompositeCurve3d() = default;
    // Takes the curves over; null entries are left out.
    explicit CompositeCurve3d(std::vector<Curve3dPtr> curves);
    CompositeCurve3d(const CompositeCurve3d& other);
    CompositeCurve3d& operator=(const CompositeCurve3d& other);
    CompositeCurve3d(CompositeCurve3d&&) = default;
    CompositeCurve3d& operator=(CompositeCurve3d&&) = default;

    void getCurveList(std::vector<const Curve3d*>& curves) const;
    const std::vector<Curve3dPtr>& curves() const { return curves_; }
    int numCurves() const { return static_cast<int>(curves_.size()); }
    std::vector<Curve3dPtr> takeCurves() { return std::move(curves_); }

    EntityId type() const override { return EntityId::kCompositeCrv3d; }
    std::unique_ptr<Entity3d> copy() const override { return std::make_unique<CompositeCurve3d>(*this); }
    bool isEqualTo(const Entity3d& other, const Tol& tol = Context::gTol) const override;
    bool translateBy(const Vector3d& offset) override;
    Interval getInterval() const override { return Interval(0.0, length()); }
    bool hasStartPoint(Point3d& point) const override;
    bool hasEndPoint(Point3d& point) const override;
    Point3d evalPoint(double param) const override;
    double length() const override;
    Point3d closestPointTo(const Point3d& point, const Tol& tol = Context::gTol) const override;
    void reverseParam() override;
    BoundBlock3d orthoBoundBlock() const override;
    // Every member projected; null when one of them cannot be.
    std::unique_ptr<Curve3d> project(const Plane& plane, const Vector3d& direction,
                                     const Tol& tol = Context::gTol) const override;

private:
    std::vector<Curve3dPtr> curves_;
};

}  // namespace ge
