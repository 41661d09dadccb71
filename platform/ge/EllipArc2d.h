#pragma once
// The elliptical arc, and with a full sweep the ellipse. Its parameter is the angle θ of
//   center + majorRadius·cos θ·majorAxis + minorRadius·sin θ·minorAxis,
// from startAng to endAng (startAng in [0, 2π), endAng − startAng in [0, 2π]). The two axes are
// unit vectors at right angles; the arc is clockwise when the minor axis lies a quarter turn
// clockwise of the major axis.
#include "platform/ge/Curve2d.h"

namespace ge {

class CircArc2d;
class LinearEnt2d;

class EllipArc2d : public Curve2d {
public:
    EllipArc2d() = default;  // the counter-clockwise unit circle about the origin
    explicit EllipArc2d(const CircArc2d& arc);
    EllipArc2d(const Point2d& center, const Vector2d& majorAxis, const Vector2d& minorAxis, double majorRadius,
               double minorRadius, double startAng = 0.0, double endAng = 6.283185307179586476925286766559);

    // False, and the arc unchanged, for non-finite values, negative radii or a zero major axis.
    // The minor axis is taken at right angles to the major axis, on the side it points to
    // (counter-clockwise when it is zero or parallel). Angles as for CircArc2d::set.
    bool set(const Point2d& center, const Vector2d& majorAxis, const Vector2d& minorAxis, double majorRadius,
             double minorRadius, double startAng = 0.0, double endAng = 6.283185307179586476925286766559);
    bool set(const CircArc2d& arc);
    bool setAngles(double startAng, double endAng);

    Point2d center() const { return center_; }
    Vector2d majorAxis() const { return majorAxis_; }
    Vector2d minorAxis() const { return minorAxis_; }
    double majorRadius() const { return majorRadius_; }
    double minorRadius() const { return minorRadius_; }
    double startAng() const { return startAng_; }
    double endAng() const { return endAng_; }
    bool isClockWise() const { return majorAxis_.crossProduct(minorAxis_) < 0.0; }
    Point2d startPoint() const { return evalPoint(startAng_); }
    Point2d endPoint() const { return evalPoint(endAng_); }

    // Both radii within equalPoint of each other.
    bool isCircular(const Tol& tol = Context::gTol) const;
    // Strictly inside the full ellipse.
    bool isInside(const Point2d& point, const Tol& tol = Context::gTol) const;
    bool intersectWith(const LinearEnt2d& line, int& intn, Point2d& p1, Point2d& p2,
                       const Tol& tol = Context::gTol) const;

    EntityId type() const override { return EntityId::kEllipArc2d; }
    std::unique_ptr<Entity2d> copy() const override { return std::make_unique<EllipArc2d>(*this); }
    bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const override;
    // Any affine map that does not flatten the ellipse.
    bool transformBy(const Matrix2d& xform) override;

    Interval getInterval() const override { return Interval(startAng_, endAng_); }
    Point2d evalPoint(double param) const override;
    Vector2d evalDerivative(double param) const override;
    // Along the whole ellipse: parameters outside the arc measure its continuation, so a full
    // ellipse measured from 0 to 2π is its circumference whatever its start angle.
    double length(double fromParam, double toParam, double tol = Context::gTol.equalPoint()) const override;
    using Curve2d::length;
    void reverseParam() override;
    BoundBlock2d orthoBoundBlock() const override;
    void appendPrimitives(detail::PrimitiveChainBuilder& builder, double fitTol) const override;

protected:
    std::unique_ptr<Curve2d> subCurve(double fromParam, double toParam) const override;
    std::vector<double> breakParams() const override;

private:
    Point2d center_;
    Vector2d majorAxis_{1.0, 0.0};
    Vector2d minorAxis_{0.0, 1.0};
    double majorRadius_ = 1.0;
    double minorRadius_ = 1.0;
    double startAng_ = 0.0;
    double endAng_ = 6.283185307179586476925286766559;
};

}  // namespace ge
