#pragma once
// The ray: a start point and a direction, parameter from 0 upwards.
#include "platform/ge/LinearEnt2d.h"

namespace ge {

class Ray2d : public LinearEnt2d {
public:
    Ray2d() = default;  // from the origin along +x
    Ray2d(const Point2d& start, const Vector2d& direction) : LinearEnt2d(start, direction) {}
    // From the first point through the second.
    Ray2d(const Point2d& point1, const Point2d& point2) : LinearEnt2d(point1, point2 - point1) {}

    Ray2d& set(const Point2d& start, const Vector2d& direction);
    Ray2d& set(const Point2d& point1, const Point2d& point2);

    EntityId type() const override { return EntityId::kRay2d; }
    std::unique_ptr<Entity2d> copy() const override { return std::make_unique<Ray2d>(*this); }
    bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const override;
    Interval getInterval() const override;
    // A ray has one end only: reversing would change its point set, so it stays as it is.
    void reverseParam() override {}
    // The parallel ray at the distance.
    void getTrimmedOffset(double distance, std::vector<CurvePtr>& offsetCurveList,
                          OffsetCrvExtType extensionType = OffsetCrvExtType::kFillet,
                          const Tol& tol = Context::gTol) const override;

protected:
    std::unique_ptr<Curve2d> subCurve(double fromParam, double toParam) const override;
};

}  // namespace ge
