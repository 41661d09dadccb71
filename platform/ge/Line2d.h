#pragma once
// The infinite line: a point and a direction vector, parameter over the whole real line.
#include "platform/ge/LinearEnt2d.h"

namespace ge {

class Line2d : public LinearEnt2d {
public:
    static const Line2d kXAxis;
    static const Line2d kYAxis;

    Line2d() = default;  // the x axis
    Line2d(const Point2d& point, const Vector2d& direction) : LinearEnt2d(point, direction) {}
    // Through two points; parameter 0 at the first and 1 at the second.
    Line2d(const Point2d& point1, const Point2d& point2) : LinearEnt2d(point1, point2 - point1) {}

    Line2d& set(const Point2d& point, const Vector2d& direction);
    Line2d& set(const Point2d& point1, const Point2d& point2);

    EntityId type() const override { return EntityId::kLine2d; }
    std::unique_ptr<Entity2d> copy() const override { return std::make_unique<Line2d>(*this); }
    bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const override;
    Interval getInterval() const override { return Interval(); }
    void reverseParam() override { vector_ = -vector_; }
    // The parallel line at the distance (left of the direction for a positive distance).
    void getTrimmedOffset(double distance, std::vector<CurvePtr>& offsetCurveList,
                          OffsetCrvExtType extensionType = OffsetCrvExtType::kFillet,
                          const Tol& tol = Context::gTol) const override;

protected:
    std::unique_ptr<Curve2d> subCurve(double fromParam, double toParam) const override;
};

}  // namespace ge
