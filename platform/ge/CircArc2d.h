#pragma once
// The circular arc, and with a full sweep the circle. Its parameter is the angle in radians,
// from startAng to endAng (startAng in [0, 2π), endAng − startAng in [0, 2π]), measured from
// the reference vector counter-clockwise, or clockwise for a clockwise arc: the point at angle
// θ is center + radius·(refVec turned by ±θ).
#include "platform/ge/Curve2d.h"

namespace ge {

class LinearEnt2d;

class CircArc2d : public Curve2d {
public:
    CircArc2d() = default;  // the counter-clockwise unit circle about the origin
    // The full circle.
    CircArc2d(const Point2d& center, double radius);
    CircArc2d(const Point2d& center, double radius, double startAng, double endAng,
              const Vector2d& refVec = Vector2d::kXAxis, bool isClockWise = false);
    // Through three points, from the first by way of the second to the third.
    CircArc2d(const Point2d& startPoint, const Point2d& point, const Point2d& endPoint);
    // From two points and a bulge; see set.
    CircArc2d(const Point2d& startPoint, const Point2d& endPoint, double bulge, bool bulgeFlag = true);

    // Every set returns false, and leaves the arc as it was, for input that describes no arc:
    // non-finite values, a negative radius, a zero reference vector, three collinear or
    // coincident points, coincident end points or a zero bulge.
    bool set(const Point2d& center, double radius);
    // Angles as given; an end angle below the start angle is moved up by whole turns, an end
    // angle a whole turn or more past the start gives the full circle.
    bool set(const Point2d& center, double radius, double startAng, double endAng,
             const Vector2d& refVec = Vector2d::kXAxis, bool isClockWise = false);
    bool set(const Point2d& startPoint, const Point2d& point, const Point2d& endPoint);
    // The arc from startPoint to endPoint with the given bulge. With bulgeFlag true the bulge is
    // the height of the arc over its chord; with bulgeFlag false it is tan(θ/4), θ the angle
    // the arc spans. Either way a positive bulge runs counter-clockwise from start to end and a
    // negative one clockwise.
    bool set(const Point2d& startPoint, const Point2d& endPoint, double bulge, bool bulgeFlag = true);

    Point2d center() const { return center_; }
    double radius() const { return radius_; }
    double startAng() const { return startAng_; }
    double endAng() const { return endAng_; }
    Vector2d refVec() const { return refVec_; }
    bool isClockWise() const { return clockwise_; }
    Point2d startPoint() const { return evalPoint(startAng_); }
    Point2d endPoint() const { return evalPoint(endAng_); }
    // Direction angle from the x axis of the point at the parameter (world angle).
    double worldAngle(double param) const;

    bool setCenter(const Point2d& center);
    bool setRadius(double radius);
    bool setAngles(double startAng, double endAng);
    bool setRefVec(const Vector2d& refVec);

    // Strictly inside the full circle (farther than equalPoint within the circle).
    bool isInside(const Point2d& point, const Tol& tol = Context::gTol) const;
    // Crossing points with a line, ray or segment, and with another arc; on both curves within
    // the tolerance. Two arcs on one circle report no crossing.
    bool intersectWith(const LinearEnt2d& line, int& intn, Point2d& p1, Point2d& p2,
                       const Tol& tol = Context::gTol) const;
    bool intersectWith(const CircArc2d& arc, int& intn, Point2d& p1, Point2d& p2, const Tol& tol = Context::gTol) const;

    EntityId type() const override { return EntityId::kCircArc2d; }
    std::unique_ptr<Entity2d> copy() const override { return std::make_unique<CircArc2d>(*this); }
    bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const override;
    bool transformBy(const Matrix2d& xform) override;

    Interval getInterval() const override { return Interval(startAng_, endAng_); }
    Point2d evalPoint(double param) const override;
    Vector2d evalDerivative(double param) const override;
    bool isClosed(const Tol& tol = Context::gTol) const override;
    // Along the whole circle: parameters outside the arc measure its continuation.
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
    // The parameter of a point at the given world angle, inside [startAng, endAng] when the
    // angle lies on the arc, else the nearer end's parameter.
    double paramOfWorldAngle(double angle) const;

    Point2d center_;
    double radius_ = 1.0;
    double startAng_ = 0.0;
    double endAng_ = 6.283185307179586476925286766559;
    Vector2d refVec_{1.0, 0.0};
    bool clockwise_ = false;
};

}  // namespace ge
