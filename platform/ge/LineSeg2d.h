/*
 * Represents a bounded straight piece by reusing the origin and vector of its linear base, with
 * the vector spanning the whole segment. End points, midpoint and length are computed from those
 * two fields on each call, so nothing cached can go stale.
 */
#pragma once
// The line segment: parameter 0 at the start point and 1 at the end point.
#include "platform/ge/LinearEnt2d.h"

namespace ge {

class LineSeg2d : public LinearEnt2d {
public:
    LineSeg2d() = default;  // from (0, 0) to (1, 0)
    LineSeg2d(const Point2d& start, const Point2d& end) : LinearEnt2d(start, end - start) {}

    LineSeg2d& set(const Point2d& start, const Point2d& end);

    Point2d startPoint() const { return origin_; }
    Point2d endPoint() const { return origin_ + vector_; }
    Point2d midPoint() const { return origin_ + vector_ * 0.5; }
    // (1 − t)·start + t·end.
    Point2d baryComb(double blendCoeff) const { return origin_ + vector_ * blendCoeff; }
    // Declaring this overload hides the base class's length functions, so the using line below is
    // needed to keep them callable.
    double length() const { return vector_.length(); }
    using LinearEnt2d::length;

    EntityId type() const override { return EntityId::kLineSeg2d; }
    std::unique_ptr<Entity2d> copy() const override { return std::make_unique<LineSeg2d>(*this); }
    // The same end points in the same order.
    bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const override;
    Interval getInterval() const override { return Interval(0.0, 1.0); }
    // Holds even for a segment whose two end points coincide.
    bool isClosed(const Tol& = Context::gTol) const override { return false; }
    void reverseParam() override;
    // A straight piece reaches its extremes at its ends, so two points suffice.
    BoundBlock2d orthoBoundBlock() const override { return BoundBlock2d(startPoint(), endPoint()); }
    void appendPrimitives(detail::PrimitiveChainBuilder& builder, double fitTol) const override;

protected:
    std::unique_ptr<Curve2d> subCurve(double fromParam, double toParam) const override;
};

}  // namespace ge
