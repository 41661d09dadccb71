#pragma once
// The base of the 3-D curves that hold machine paths: a parameter interval, points along it,
// the nearest point to a point, bounds, sampling and projection onto a plane.
#include <memory>
#include <vector>

#include "platform/ge/BoundBlock3d.h"
#include "platform/ge/Entity3d.h"
#include "platform/ge/Interval.h"

namespace ge {

class Plane;

class Curve3d : public Entity3d {
public:
    virtual Interval getInterval() const = 0;
    virtual Point3d evalPoint(double param) const = 0;
    virtual bool hasStartPoint(Point3d& point) const;
    virtual bool hasEndPoint(Point3d& point) const;
    Point3d startPoint() const;  // NaN coordinates when there is none
    Point3d endPoint() const;
    bool isClosed(const Tol& tol = Context::gTol) const;
    virtual double length() const = 0;
    virtual Point3d closestPointTo(const Point3d& point, const Tol& tol = Context::gTol) const = 0;
    double distanceTo(const Point3d& point, const Tol& tol = Context::gTol) const;
    bool isOn(const Point3d& point, const Tol& tol = Context::gTol) const override;
    virtual void reverseParam() = 0;
    // Exactly numSample points evenly spaced in parameter, both ends included.
    void getSamplePoints(int numSample, std::vector<Point3d>& points) const;
    virtual BoundBlock3d orthoBoundBlock() const = 0;
    // The curve moved onto the plane along the direction, as a new curve; null when the
    // direction runs along the plane or the result is not a curve of this library.
    virtual std::unique_ptr<Curve3d> project(const Plane& plane, const Vector3d& direction,
                                             const Tol& tol = Context::gTol) const = 0;
    std::unique_ptr<Curve3d> copyCurve() const;

protected:
    Curve3d() = default;
    Curve3d(const Curve3d&) = default;
    Curve3d& operator=(const Curve3d&) = default;
};

using Curve3dPtr = std::unique_ptr<Curve3d>;

}  // namespace ge
