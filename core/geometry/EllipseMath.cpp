#include "core/geometry/EllipseMath.h"
#include "platform/base/Angles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ux {

namespace {

using platform::kPi;
constexpr double kNoRotation = 1e-8;

double Dot(ge::Point2d u, ge::Point2d v) { return u.x * v.x + u.y * v.y; }
double Cross(ge::Point2d u, ge::Point2d v) { return u.x * v.y - u.y * v.x; }
double Norm(ge::Point2d v) { return std::hypot(v.x, v.y); }
ge::Point2d Turned(ge::Point2d v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The ellipse in its own frame: (a·cos θ, b·sin θ) about the origin.
struct FrameEllipse {
    double a, b;

    ge::Point2d At(double t) const { return {a * std::cos(t), b * std::sin(t)}; }
    double DistanceTo(double t, ge::Point2d q) const {
        const ge::Point2d p = At(t);
        return std::hypot(p.x - q.x, p.y - q.y);
    }

    // Newton's method on (E(t) − q)·E′(t) = 0, the foot of the perpendicular from q. Steps are
    // kept short so that a poor start cannot throw the angle far away.
    double Refined(double t, ge::Point2d q) const {
        for (int i = 0; i < 24; ++i) {
            const double c = std::cos(t), s = std::sin(t);
            const ge::Point2d off{a * c - q.x, b * s - q.y}, d1{-a * s, b * c}, d2{-a * c, -b * s};
            const double slope = Dot(d1, d1) + Dot(off, d2);
            if (!(slope > 0.0)) break;
            const double step = std::clamp(Dot(off, d1) / slope, -kPi / 8, kPi / 8);
            t -= step;
            if (std::fabs(step) < 1e-15) break;
        }
        return t;
    }

    // The angle of the point of the ellipse nearest to q: from the angle that atan2 gives in
    // the ellipse's frame (exact for a point on the ellipse) and from the best of a coarse ring
    // of samples (for thin or flat ellipses), each refined, the nearer.
    double NearestAngle(ge::Point2d q) const {
        double ring = 0.0, ringDistance = INFINITY;
        for (int i = 0; i < 16; ++i) {
            const double t = i * kPi / 8, distance = DistanceTo(t, q);
            if (distance < ringDistance) ring = t, ringDistance = distance;
        }
        const double fromRing = Refined(ring, q);
        if (a * b == 0.0) return fromRing;
        const double guess = a * b > 0.0 ? std::atan2(a * q.y, b * q.x) : std::atan2(-a * q.y, -b * q.x);
        const double fromGuess = Refined(guess, q);
        return DistanceTo(fromGuess, q) <= DistanceTo(fromRing, q) ? fromGuess : fromRing;
    }
};

}  // namespace

double EllipArcValues::AppliedRotation() const { return std::fabs(rotateAngle) > kNoRotation ? rotateAngle : 0.0; }

ge::Point2d EllipArcValues::PointAt(double angle) const {
    const ge::Point2d local = Turned({majorRadius * std::cos(angle), minorRadius * std::sin(angle)}, AppliedRotation());
    return {center.x + local.x, center.y + local.y};
}

double EllipArcValues::TangentAt(double angle) const {
    const double direction = clockwise != 0 ? -1.0 : 1.0;
    return std::atan2(direction * minorRadius * std::cos(angle), -direction * majorRadius * std::sin(angle)) +
           rotateAngle;
}

std::optional<double> EllipseParamOf(const EllipArcValues& values, ge::Point2d point, double tol) {
    const double a = values.majorRadius, b = values.minorRadius;
    const ge::Point2d offset{point.x - values.center.x, point.y - values.center.y};
    const double d = Norm(offset);
    if (!(d >= std::min(std::fabs(a), std::fabs(b)) - tol && d <= std::max(std::fabs(a), std::fabs(b)) + tol))
        return std::nullopt;
    const arc::Extent extent = values.Extent();
    const auto near = [&](ge::Point2d p) { return std::hypot(p.x - point.x, p.y - point.y) <= tol; };
    if (near(values.PointAt(extent.start))) return 0.0;
    if (near(values.PointAt(extent.end))) return 1.0;
    if (std::fabs(extent.Sweep()) < 1e-6) return std::nullopt;
    const FrameEllipse ellipse{a, b};
    const ge::Point2d q = Turned(offset, -values.AppliedRotation());
    const double t = ellipse.NearestAngle(q);
    // An ellipse seen edge-on reaches the same point at mirrored angles; any of them on the
    // extent will do.
    for (const double candidate : {t, -t, kPi - t, kPi + t}) {
        double param = 0.0;
        if (ellipse.DistanceTo(candidate, q) <= tol && arc::ParamOfAngle(extent, candidate, &param)) return param;
    }
    return std::nullopt;
}

EllipArcValues AffineImage(const EllipArcValues& values, const plane::AffineMap& map) {
    const double rho = values.AppliedRotation();
    // The images of the two semi-axes are conjugate semi-diameters; the principal axes lie at
    // the angle phi along the old parameter.
    const ge::Point2d m1 = map.Vector(Turned({values.majorRadius, 0.0}, rho));
    const ge::Point2d m2 = map.Vector(Turned({0.0, values.minorRadius}, rho));
    const double dot = Dot(m1, m2);
    const double phi =
        std::fabs(dot) <= 1e-12 * Norm(m1) * Norm(m2) ? 0.0 : 0.5 * std::atan2(2 * dot, Dot(m1, m1) - Dot(m2, m2));
    const double c = std::cos(phi), s = std::sin(phi);
    const ge::Point2d major{m1.x * c + m2.x * s, m1.y * c + m2.y * s};
    const ge::Point2d minor{m2.x * c - m1.x * s, m2.y * c - m1.y * s};
    const double a = Norm(major), b = Norm(minor);
    double axisAngle = rho, sigma = 1.0;
    if (a > 0.0) {
        axisAngle = std::atan2(major.y, major.x);
        if (b > 0.0 && Cross(major, minor) < 0.0) sigma = -1.0;
    } else if (b > 0.0) {
        axisAngle = std::atan2(minor.y, minor.x) - kPi / 2;
    }
    EllipArcValues image = values;
    image.center = map.Point(values.center);
    image.majorRadius = a;
    image.minorRadius = b;
    image.rotateAngle = values.rotateAngle + std::remainder(axisAngle - rho, arc::kTwoPi);
    // The new angle of an old point: sigma·(θ − phi).
    image.startAng = sigma * (values.startAng - phi);
    image.endAng = sigma * (values.endAng - phi);
    if (sigma < 0.0) image.clockwise = values.clockwise == 0 ? 1 : 0;
    return image;
}

}  // namespace ux
