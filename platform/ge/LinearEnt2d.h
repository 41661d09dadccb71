#pragma once
// The straight curves: the infinite line, the ray and the line segment. Each is a point and a
// vector; the point at parameter t is pointOnLine() + t·vector.
#include "platform/ge/Curve2d.h"

namespace ge {

class Line2d;

class LinearEnt2d : public Curve2d {
public:
    Point2d pointOnLine() const { return origin_; }
    // Unit direction of increasing parameter (the zero vector for a degenerate entity).
    Vector2d direction() const { return vector_.normal(Tol(0.0, 0.0)); }
    // The infinite line that carries this entity.
    Line2d getLine() const;

    bool isParallelTo(const LinearEnt2d& other, const Tol& tol = Context::gTol) const;
    bool isPerpendicularTo(const LinearEnt2d& other, const Tol& tol = Context::gTol) const;
    // Parallel and on one line.
    bool isColinearTo(const LinearEnt2d& other, const Tol& tol = Context::gTol) const;
    // The single point where the two entities cross (touching ends count); false for parallel
    // entities, including overlapping ones.
    bool intersectWith(const LinearEnt2d& other, Point2d& point, const Tol& tol = Context::gTol) const;

    Point2d evalPoint(double param) const override { return origin_ + vector_ * param; }
    Vector2d evalDerivative(double) const override { return vector_; }
    double length(double fromParam, double toParam, double tol = Context::gTol.equalPoint()) const override;
    using Curve2d::length;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = Context::gTol.equalPoint()) const override;
    bool transformBy(const Matrix2d& xform) override;

protected:
    LinearEnt2d() = default;
    LinearEnt2d(const Point2d& origin, const Vector2d& vector) : origin_(origin), vector_(vector) {}
    double closestParam(const Point2d& point) const override;
    // The parameter of the foot of the perpendicular from the point, without clamping.
    double footParam(const Point2d& point) const;

    Point2d origin_;
    Vector2d vector_{1.0, 0.0};
};

}  // namespace ge
