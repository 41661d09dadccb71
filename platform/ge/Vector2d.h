#pragma once
// A 2-D vector: a direction with a length. Plain value type; angles are radians measured
// counter-clockwise from the positive x axis.
#include "platform/ge/Tol.h"

namespace ge {

class Matrix2d;

class Vector2d {
public:
    static const Vector2d kIdentity;  // (0, 0)
    static const Vector2d kXAxis;     // (1, 0)
    static const Vector2d kYAxis;     // (0, 1)

    double x = 0.0;
    double y = 0.0;

    constexpr Vector2d() = default;
    constexpr Vector2d(double xx, double yy) : x(xx), y(yy) {}

    Vector2d& set(double xx, double yy) {
        x = xx;
        y = yy;
        return *this;
    }

    Vector2d operator+(const Vector2d& v) const { return {x + v.x, y + v.y}; }
    Vector2d operator-(const Vector2d& v) const { return {x - v.x, y - v.y}; }
    Vector2d operator-() const { return {-x, -y}; }
    Vector2d operator*(double s) const { return {x * s, y * s}; }
    Vector2d operator/(double s) const { return {x / s, y / s}; }
    Vector2d& operator+=(const Vector2d& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2d& operator-=(const Vector2d& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2d& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2d& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }
    friend Vector2d operator*(double s, const Vector2d& v) { return v * s; }

    double dotProduct(const Vector2d& v) const { return x * v.x + y * v.y; }
    // The z component of the 3-D cross product: positive when v lies counter-clockwise of this.
    double crossProduct(const Vector2d& v) const { return x * v.y - y * v.x; }
    double length() const;
    double lengthSqrd() const { return x * x + y * y; }

    // The unit vector of the same direction; a vector no longer than tol's equalVector gives
    // the zero vector.
    Vector2d normal(const Tol& tol = Context::gTol) const;
    Vector2d& normalize(const Tol& tol = Context::gTol);
    // This vector turned a quarter turn counter-clockwise.
    Vector2d perpVector() const { return {-y, x}; }

    // Direction angle in [0, 2π); 0 for the zero vector.
    double angle() const;
    // The angle between the two directions, in [0, π]; 0 when either is the zero vector.
    double angleTo(const Vector2d& v) const;

    Vector2d& rotateBy(double angle);
    // Reflects this vector in a line running along lineDirection (a zero direction changes
    // nothing).
    Vector2d& mirror(const Vector2d& lineDirection);
    // The linear part of the matrix (its translation does not move a vector).
    Vector2d& transformBy(const Matrix2d& xform);

    bool isUnitLength(const Tol& tol = Context::gTol) const;
    bool isZeroLength(const Tol& tol = Context::gTol) const;
    // Both vectors longer than equalVector and their directions within equalVector (as the
    // sine of the angle between them) of each other, in either sense.
    bool isParallelTo(const Vector2d& v, const Tol& tol = Context::gTol) const;
    // Parallel and pointing the same way.
    bool isCodirectionalTo(const Vector2d& v, const Tol& tol = Context::gTol) const;
    bool isPerpendicularTo(const Vector2d& v, const Tol& tol = Context::gTol) const;
    // Component differences at most equalVector.
    bool isEqualTo(const Vector2d& v, const Tol& tol = Context::gTol) const;
    bool isFinite() const;
};

}  // namespace ge
