#pragma once
// A 2-D position. Plain value type.
#include "platform/ge/Tol.h"
#include "platform/ge/Vector2d.h"

namespace ge {

class Line2d;
class Matrix2d;

class Point2d {
public:
    static const Point2d kOrigin;

    double x = 0.0;
    double y = 0.0;

    constexpr Point2d() = default;
    constexpr Point2d(double xx, double yy) : x(xx), y(yy) {}

    Point2d& set(double xx, double yy) {
        x = xx;
        y = yy;
        return *this;
    }

    Point2d operator+(const Vector2d& v) const { return {x + v.x, y + v.y}; }
    Point2d operator-(const Vector2d& v) const { return {x - v.x, y - v.y}; }
    Vector2d operator-(const Point2d& p) const { return {x - p.x, y - p.y}; }
    Point2d& operator+=(const Vector2d& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Point2d& operator-=(const Vector2d& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }

    Vector2d asVector() const { return {x, y}; }
    double distanceTo(const Point2d& p) const;
    // Within equalPoint of each other.
    bool isEqualTo(const Point2d& p, const Tol& tol = Context::gTol) const;
    bool isFinite() const;

    // Counter-clockwise for a positive angle.
    Point2d& rotateBy(double angle, const Point2d& about = kOrigin);
    // Reflection in the infinite line; a line without direction leaves the point unchanged.
    Point2d& mirror(const Line2d& line);
    Point2d& scaleBy(double factor, const Point2d& about = kOrigin);
    Point2d& transformBy(const Matrix2d& xform);
};

// The point at fraction t of the way from a to b.
inline Point2d Lerp(const Point2d& a, const Point2d& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace ge
