#pragma once
// The circular arc in space: centre, unit normal, unit reference vector in its plane, radius
// and the angles from the reference vector, counter-clockwise looking against the normal:
// the point at angle θ is center + radius·(cos θ·refVec + sin θ·(normal × refVec)).
// startAng lies in [0, 2π) and endAng − startAng in [0, 2π].
#include "platform/ge/Curve3d.h"

namespace ge {

class CircArc3d : public Curve3d {
public:
    CircArc3d() = default;  // the unit circle about the origin in the XY plane
    CircArc3d(const Point3d& center, const Vector3d& normal, double radius);
    CircArc3d(const Point3d& center, const Vector3d& normal, const Vector3d& refVec, double radius, double startAng,
              double endAng);
    // From the first point through the second to the third.
    CircArc3d(const Point3d& startPoint, const Point3d& point, const Point3d& endPoint);

    // False, and the arc unchanged, for input that describes no arc: non-finite values, a
    // negative radius, a zero normal, a reference vector along the normal, three collinear or
    // coincident points.
    bool set(const Point3d& center, const Vector3d& normal, double radius);
    bool set(const Point3d& center, const Vector3d& normal, const Vector3d& refVec, double radius, double startAng,
             double endAng);
    bool set(const Point3d& startPoint, const Point3d& point, const Point3d& endPoint);
    bool setCenter(const Point3d& center);
    bool setRadius(double radius);
    // An end angle below the start moves up by whole turns; a whole turn or more is the circle.
    bool setAngles(double startAng, double endAng);

    Point3d center() const { return center_; }
    Vector3d normal() const { return normal_; }
    Vector3d refVec() const { return refVec_; }
    double radius() const { return radius_; }
    double startAng() const { return startAng_; }
    double endAng() const { return endAng_; }
    Point3d startPoint() const { return evalPoint(startAng_); }
    Point3d endPoint() const { return evalPoint(endAng_); }

    EntityId type() const override { return EntityId::kCircArc3d; }
    std::unique_ptr<Entity3d> copy() const override { return std::make_unique<CircArc3d>(*this); }
    bool isEqualTo(const Entity3d& other, const Tol& tol = Context::gTol) const override;
    bool translateBy(const Vector3d& offset) override;
    Interval getInterval() const override { return Interval(startAng_, endAng_); }
    Point3d evalPoint(double param) const override;
    double length() const override { return radius_ * (endAng_ - startAng_); }
    Point3d closestPointTo(const Point3d& point, const Tol& tol = Context::gTol) const override;
    void reverseParam() override;
    BoundBlock3d orthoBoundBlock() const override;
    // Stays a circular arc only when projected along its normal onto a plane parallel to it;
    // null otherwise.
    std::unique_ptr<Curve3d> project(const Plane& plane, const Vector3d& direction,
                                     const Tol& tol = Context::gTol) const override;

private:
    Vector3d perp() const { return normal_.crossProduct(refVec_); }

    Point3d center_;
    Vector3d normal_{0.0, 0.0, 1.0};
    Vector3d refVec_{1.0, 0.0, 0.0};
    double radius_ = 1.0;
    double startAng_ = 0.0;
    double endAng_ = 6.283185307179586476925286766559;
};

}  // namespace ge
