#pragma once
// A 2-D affine transform as a 3 by 3 matrix, row-major, acting on column vectors (x, y, 1):
// x' = e[0][0]·x + e[0][1]·y + e[0][2], y' = e[1][0]·x + e[1][1]·y + e[1][2]; the last row
// stays (0, 0, 1).
#include "platform/ge/Point2d.h"
#include "platform/ge/Tol.h"
#include "platform/ge/Vector2d.h"

namespace ge {

class Line2d;

class Matrix2d {
public:
    static const Matrix2d kIdentity;

    double entry[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};

    Matrix2d() = default;

    static Matrix2d translation(const Vector2d& v);
    static Matrix2d rotation(double angle, const Point2d& center = Point2d::kOrigin);
    static Matrix2d scaling(double factor, const Point2d& center = Point2d::kOrigin);
    static Matrix2d scaling(double xFactor, double yFactor, const Point2d& center);
    // Reflection in an infinite line; a line without direction gives the identity.
    static Matrix2d mirroring(const Line2d& line);
    // Reflection through a point (a half turn about it).
    static Matrix2d mirroring(const Point2d& point);

    Matrix2d operator*(const Matrix2d& m) const;  // this after m: (this * m)·p = this·(m·p)
    Matrix2d& preMultBy(const Matrix2d& left) { return *this = left * *this; }
    Matrix2d& postMultBy(const Matrix2d& right) { return *this = *this * right; }

    Point2d transformPoint(const Point2d& p) const;
    Vector2d transformVector(const Vector2d& v) const;

    // Determinant of the linear part: negative for a transform that mirrors.
    double det() const;
    bool isSingular(const Tol& tol = Context::gTol) const;
    // The inverse, or false (and this unchanged) for a singular matrix.
    bool invert();
    Matrix2d inverse() const;
    bool isIdentity(const Tol& tol = Context::gTol) const;
    bool isFinite() const;
    // A rotation, possibly mirrored, with one scale factor for every direction: circles stay
    // circles. The factor is written to *scale when given.
    bool isUniScaledOrtho(const Tol& tol = Context::gTol, double* scale = nullptr) const;
    Vector2d translationPart() const { return {entry[0][2], entry[1][2]}; }
};

}  // namespace ge
