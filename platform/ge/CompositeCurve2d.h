#pragma once
// A chain of curves that owns its members. Its parameter runs over [0, total length]: member i
// takes the stretch from the summed lengths of the members before it to that sum plus its own
// length, mapped linearly onto the member's own interval; along lines and arcs the parameter is
// therefore the arc length, and evenly spaced samples are evenly spaced along such members.
#include <vector>

#include "platform/ge/Curve2d.h"

namespace ge {

class CompositeCurve2d : public Curve2d {
public:
    CompositeCurve2d() = default;
    // Takes the curves over; null entries and unbounded curves are left out.
    explicit CompositeCurve2d(std::vector<CurvePtr> curves);
    CompositeCurve2d(const CompositeCurve2d& other);
    CompositeCurve2d& operator=(const CompositeCurve2d& other);
    CompositeCurve2d(CompositeCurve2d&&) = default;
    CompositeCurve2d& operator=(CompositeCurve2d&&) = default;

    void setCurveList(std::vector<CurvePtr> curves);
    // The members in order; they stay owned by the composite.
    void getCurveList(std::vector<const Curve2d*>& curves) const;
    const std::vector<CurvePtr>& curves() const { return curves_; }
    int numCurves() const { return static_cast<int>(curves_.size()); }
    // Hands the members over to the caller and leaves the composite empty.
    std::vector<CurvePtr> takeCurves();

    EntityId type() const override { return EntityId::kCompositeCrv2d; }
    std::unique_ptr<Entity2d> copy() const override { return std::make_unique<CompositeCurve2d>(*this); }
    bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const override;
    // All members or none: when one member refuses, nothing changes.
    bool transformBy(const Matrix2d& xform) override;

    Interval getInterval() const override;
    bool hasStartPoint(Point2d& point) const override;
    bool hasEndPoint(Point2d& point) const override;
    bool isClosed(const Tol& tol = Context::gTol) const override;
    Point2d evalPoint(double param) const override;
    Vector2d evalDerivative(double param) const override;
    double length(double fromParam, double toParam, double tol = Context::gTol.equalPoint()) const override;
    using Curve2d::length;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = Context::gTol.equalPoint()) const override;
    void reverseParam() override;
    BoundBlock2d orthoBoundBlock() const override;
    void appendPrimitives(detail::PrimitiveChainBuilder& builder, double fitTol) const override;

protected:
    std::unique_ptr<Curve2d> subCurve(double fromParam, double toParam) const override;
    double closestParam(const Point2d& point) const override;

private:
    // Where member i begins on the composite's parameter, and its length (cached).
    const std::vector<double>& offsets() const;
    bool surelyLeaves(const Point2d& start, const Tol& tol) const;
    // The member that holds the composite parameter and the member's own parameter there.
    int memberOf(double param, double& memberParam) const;
    double toComposite(int member, double memberParam) const;
    double scaleOf(int member) const;  // member parameter per composite parameter

    std::vector<CurvePtr> curves_;
    mutable std::vector<double> offsets_;  // size n + 1 once computed; empty when stale
};

}  // namespace ge
