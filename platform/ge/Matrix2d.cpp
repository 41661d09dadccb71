/*
 * Builds, combines, inverts and classifies affine transforms. The factories start from the
 * identity and fill in the linear part, and those with a fixed centre or axis then choose the
 * translation that keeps it in place. Points go through the full matrix and vectors through the
 * linear part alone, and the determinant of that part decides whether an inverse exists.
 */
#include "platform/ge/Matrix2d.h"

#include <algorithm>
#include <cmath>

#include "platform/ge/Line2d.h"

namespace ge {

const Matrix2d Matrix2d::kIdentity{};

Matrix2d Matrix2d::translation(const Vector2d& v) {
    Matrix2d m;
    m.entry[0][2] = v.x;
    m.entry[1][2] = v.y;
    return m;
}

Matrix2d Matrix2d::rotation(double angle, const Point2d& center) {
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix2d m;
    m.entry[0][0] = c;
    m.entry[0][1] = -s;
    m.entry[1][0] = s;
    m.entry[1][1] = c;
    // The shift is center − R·center, which holds the centre still. A quarter turn about (1,0)
    // gives the shift (1,−1), and (1,0) goes to (0,1) and back to (1,0).
    m.entry[0][2] = center.x - (c * center.x - s * center.y);
    m.entry[1][2] = center.y - (s * center.x + c * center.y);
    return m;
}

Matrix2d Matrix2d::scaling(double factor, const Point2d& center) { return scaling(factor, factor, center); }

Matrix2d Matrix2d::scaling(double xFactor, double yFactor, const Point2d& center) {
    Matrix2d m;
    m.entry[0][0] = xFactor;
    m.entry[1][1] = yFactor;
    // Scaling by 3 about x = 2 needs the shift 2·(1 − 3) = −4, so that 2·3 − 4 is 2 again.
    m.entry[0][2] = center.x * (1.0 - xFactor);
    m.entry[1][2] = center.y * (1.0 - yFactor);
    return m;
}

Matrix2d Matrix2d::mirroring(const Line2d& line) {
    const Vector2d d = line.direction();
    const double lenSq = d.lengthSqrd();
    if (!(lenSq > 0.0) || !std::isfinite(lenSq)) return Matrix2d{};
    const double ux = d.x / std::sqrt(lenSq), uy = d.y / std::sqrt(lenSq);
    Matrix2d m;
    m.entry[0][0] = 2.0 * ux * ux - 1.0;
    m.entry[0][1] = 2.0 * ux * uy;
    m.entry[1][0] = 2.0 * ux * uy;
    m.entry[1][1] = 2.0 * uy * uy - 1.0;
    const Point2d p = line.pointOnLine();
    // Any point of the line must map to itself, so the shift makes up what the linear part does to
    // p.
    m.entry[0][2] = p.x - (m.entry[0][0] * p.x + m.entry[0][1] * p.y);
    m.entry[1][2] = p.y - (m.entry[1][0] * p.x + m.entry[1][1] * p.y);
    return m;
}

Matrix2d Matrix2d::mirroring(const Point2d& point) {
    Matrix2d m;
    m.entry[0][0] = -1.0;
    m.entry[1][1] = -1.0;
    m.entry[0][2] = 2.0 * point.x;
    m.entry[1][2] = 2.0 * point.y;
    return m;
}

Matrix2d Matrix2d::operator*(const Matrix2d& m) const {
    Matrix2d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += entry[i][k] * m.entry[k][j];
            // The product is collected in r, so preMultBy and postMultBy can assign it to one of
            // the operands.
            r.entry[i][j] = sum;
        }
    return r;
}

Point2d Matrix2d::transformPoint(const Point2d& p) const {
    return {entry[0][0] * p.x + entry[0][1] * p.y + entry[0][2], entry[1][0] * p.x + entry[1][1] * p.y + entry[1][2]};
}

Vector2d Matrix2d::transformVector(const Vector2d& v) const {
    return {entry[0][0] * v.x + entry[0][1] * v.y, entry[1][0] * v.x + entry[1][1] * v.y};
}

double Matrix2d::det() const { return entry[0][0] * entry[1][1] - entry[0][1] * entry[1][0]; }

// Compares the absolute determinant with a tolerance, while invert() refuses just an exact zero or
// a non-finite value; a small scale may therefore count as singular here and still invert.
bool Matrix2d::isSingular(const Tol& tol) const {
    const double d = det();
    return !std::isfinite(d) || std::fabs(d) <= tol.vectorTolerance();
}

bool Matrix2d::invert() {
    const double d = det();
    if (!std::isfinite(d) || d == 0.0) return false;
    const double a = entry[0][0], b = entry[0][1], c = entry[1][0], e = entry[1][1];
    const double tx = entry[0][2], ty = entry[1][2];
    Matrix2d r;
    r.entry[0][0] = e / d;
    r.entry[0][1] = -b / d;
    r.entry[1][0] = -c / d;
    r.entry[1][1] = a / d;
    // The inverse shift is −L⁻¹·t, so it needs the inverted linear part above. Scaling by 2 with
    // shift 6 inverts to 0.5 with shift −3: 1 goes to 8, and 8 back to 1.
    r.entry[0][2] = -(r.entry[0][0] * tx + r.entry[0][1] * ty);
    r.entry[1][2] = -(r.entry[1][0] * tx + r.entry[1][1] * ty);
    *this = r;
    return true;
}

// When invert() refuses, the result is an unchanged copy; a caller that has to tell the cases
// apart needs invert() itself.
Matrix2d Matrix2d::inverse() const {
    Matrix2d r = *this;
    r.invert();
    return r;
}

bool Matrix2d::isIdentity(const Tol& tol) const {
    const double t = tol.vectorTolerance();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(entry[i][j] - (i == j ? 1.0 : 0.0)) <= t)) return false;
    return true;
}

bool Matrix2d::isFinite() const {
    for (const auto& row : entry)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

bool Matrix2d::isUniScaledOrtho(const Tol& tol, double* scale) const {
    if (!isFinite()) return false;
    // The columns are the images of the x and y axes: equal lengths mean one scale, a zero dot
    // product means the axes stay at right angles.
    const Vector2d cx{entry[0][0], entry[1][0]}, cy{entry[0][1], entry[1][1]};
    const double lx = cx.length(), ly = cy.length();
    if (!(lx > 0.0) || !(ly > 0.0)) return false;
    const double t = tol.vectorTolerance();
    // Both tests are relative to the lengths, so the verdict does not depend on the scale, and the
    // floor of 1e-12 leaves room for rounding when the tolerance is zero.
    const bool sameScale = std::fabs(lx - ly) <= std::max(t, 1e-12) * std::max(lx, ly);
    const bool orthogonal = std::fabs(cx.dotProduct(cy)) <= std::max(t, 1e-12) * lx * ly;
    if (!sameScale || !orthogonal) return false;
    if (scale) *scale = 0.5 * (lx + ly);
    return true;
}

}  // namespace ge
