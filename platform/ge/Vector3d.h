#pragma once
// A 3-D vector. Plain value type.
#include "platform/ge/Tol.h"

namespace ge {

class Vector3d {
public:
    static const Vector3d kXAxis;
    static const Vector3d kYAxis;
    static const Vector3d kZAxis;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vector3d() = default;
    constexpr Vector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    Vector3d operator+(const Vector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3d operator-(const Vector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3d operator-() const { return {-x, -y, -z}; }
    Vector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    Vector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    friend Vector3d operator*(double s, const Vector3d& v) { return v * s; }

    double dotProduct(const Vector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3d crossProduct(const Vector3d& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    double length() const;
    double lengthSqrd() const { return x * x + y * y + z * z; }
    // The unit vector; the zero vector for one no longer than equalVector.
    Vector3d normal(const Tol& tol = Context::gTol) const;
    // Some unit vector at right angles to this one.
    Vector3d perpVector() const;
    // The angle between the two directions, in [0, π].
    double angleTo(const Vector3d& v) const;
    // Turned by the angle about the axis, counter-clockwise looking against the axis.
    Vector3d& rotateBy(double angle, const Vector3d& axis);

    bool isZeroLength(const Tol& tol = Context::gTol) const;
    bool isParallelTo(const Vector3d& v, const Tol& tol = Context::gTol) const;
    bool isEqualTo(const Vector3d& v, const Tol& tol = Context::gTol) const;
    bool isFinite() const;
};

}  // namespace ge
