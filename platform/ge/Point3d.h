/*
 * Keeps positions apart from displacements: the difference of two points is a vector, and a vector
 * added to a point gives a point. Distance and interpolation are built on these operators.
 */
#pragma once
// A 3-D position. Plain value type.
#include "platform/ge/Point2d.h"
#include "platform/ge/Tol.h"
#include "platform/ge/Vector3d.h"

namespace ge {

class Point3d {
public:
    static const Point3d kOrigin;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Point3d() = default;
    constexpr Point3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    Point3d operator+(const Vector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Point3d operator-(const Vector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3d operator-(const Point3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    Point3d& operator+=(const Vector3d& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }

    double distanceTo(const Point3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const Point3d& p, const Tol& tol = Context::gTol) const;
    bool isFinite() const;
    Vector3d asVector() const { return {x, y, z}; }
    // The point seen from above: x and y.
    Point2d convert2d() const { return {x, y}; }
};

// The fraction is not clamped, so values outside 0 to 1 extrapolate along the line. At t = 1
// rounding in a + (b - a) can miss b slightly.
inline Point3d Lerp(const Point3d& a, const Point3d& b, double t) { return a + (b - a) * t; }

}  // namespace ge
