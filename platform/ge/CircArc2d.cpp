/*
 * Keeps a circular arc as centre, radius, unit reference vector, direction flag and two angles,
 * and answers geometric queries from them. Parameters are angles measured from the reference
 * vector in the arc's own direction; worldAngle turns them into angles from the x axis and
 * paramOfWorldAngle goes back. The three-point and bulge forms of set work out a centre and angles
 * and pass them to the main form, which checks its input before storing and brings the angles into
 * their kept range.
 */
#include "platform/ge/CircArc2d.h"

#include <algorithm>
#include <cmath>
#include "platform/ge/ArcSweep.h"

#include "platform/ge/LinearEnt2d.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/detail/Numeric.h"
#include "platform/ge/detail/PrimitiveChain.h"

namespace ge {

using detail::kPi;
using detail::kTwoPi;

namespace {

// A degenerate arc that marks input which described no arc: a point at p.
void MakePointArc(CircArc2d& arc, const Point2d& p) { arc.set(p.isFinite() ? p : Point2d::kOrigin, 0.0, 0.0, 0.0); }

}  // namespace

// A constructor cannot return false, so refused input leaves a point arc instead. Radius 0 is also
// valid input to set, so it does not prove by itself that the input was refused.
CircArc2d::CircArc2d(const Point2d& center, double radius) {
    if (!set(center, radius)) MakePointArc(*this, center);
}

CircArc2d::CircArc2d(const Point2d& center, double radius, double startAng, double endAng, const Vector2d& refVec,
                     bool isClockWise) {
    if (!set(center, radius, startAng, endAng, refVec, isClockWise)) MakePointArc(*this, center);
}

CircArc2d::CircArc2d(const Point2d& startPoint, const Point2d& point, const Point2d& endPoint) {
    if (!set(startPoint, point, endPoint)) MakePointArc(*this, startPoint);
}

CircArc2d::CircArc2d(const Point2d& startPoint, const Point2d& endPoint, double bulge, bool bulgeFlag) {
    if (!set(startPoint, endPoint, bulge, bulgeFlag)) MakePointArc(*this, startPoint);
}

bool CircArc2d::set(const Point2d& center, double radius) { return set(center, radius, 0.0, kTwoPi); }

bool CircArc2d::set(const Point2d& center, double radius, double startAng, double endAng, const Vector2d& refVec,
                    bool isClockWise) {
    // A reference vector that yields no unit vector is refused with the other bad input. Nothing
    // is stored before these tests pass, so after false the arc is as it was.
    const Vector2d unit = refVec.normal(Tol(0.0, 0.0));
    if (!center.isFinite() || !std::isfinite(radius) || radius < 0.0 || !std::isfinite(startAng) ||
        !std::isfinite(endAng) || unit.isZeroLength(Tol(0.0, 0.0)))
        return false;
    center_ = center;
    radius_ = radius;
    refVec_ = unit;
    clockwise_ = isClockWise;
    // The end may exceed 2π: from -π/2 to π/2 is kept as 3π/2 to 5π/2. Equal angles give a sweep
    // of 0, not a full circle.
    const ArcAngles angles = KeptArcAngles(startAng, endAng);
    startAng_ = angles.start;
    endAng_ = angles.end;
    return true;
}

bool CircArc2d::set(const Point2d& startPoint, const Point2d& point, const Point2d& endPoint) {
    if (!startPoint.isFinite() || !point.isFinite() || !endPoint.isFinite()) return false;
    const Vector2d b = point - startPoint, c = endPoint - startPoint;
    const double chord = c.length();
    // Coinciding points fix no circle, and a chord of 0 would break the division below. Writing
    // !(x > 0) refuses NaN as well.
    if (!(b.length() > 0.0) || !(chord > 0.0) || !((endPoint - point).length() > 0.0)) return false;
    // Collinear within the tolerance: the middle point lies on the chord's line.
    if (std::fabs(c.crossProduct(b)) / chord <= Context::gTol.pointTolerance()) return false;
    // u is the centre relative to the start point. For (0,0), (1,1), (2,0): b = (1,1), c = (2,0),
    // d = -4, so u = (1,0) and the radius is 1.
    const double d = 2.0 * b.crossProduct(c);
    const Vector2d u{(c.y * b.lengthSqrd() - b.y * c.lengthSqrd()) / d,
                     (b.x * c.lengthSqrd() - c.x * b.lengthSqrd()) / d};
    const Point2d centre = startPoint + u;
    const double radius = u.length();
    const double as = std::atan2(startPoint.y - centre.y, startPoint.x - centre.x);
    const double ae = std::atan2(endPoint.y - centre.y, endPoint.x - centre.x);
    // A left turn at the middle point means counter-clockwise. The sweep is then measured in that
    // direction, so that the arc passes through the middle point.
    if (b.crossProduct(endPoint - point) > 0.0) {
        const double sweep = detail::NormalizeAngle(ae - as);
        return set(centre, radius, as, as + sweep, Vector2d::kXAxis, false);
    }
    // A clockwise parameter runs against the world angle, so world angle as has parameter -as, and
    // the sweep is taken from end to start.
    const double sweep = detail::NormalizeAngle(as - ae);
    return set(centre, radius, -as, -as + sweep, Vector2d::kXAxis, true);
}

bool CircArc2d::set(const Point2d& startPoint, const Point2d& endPoint, double bulge, bool bulgeFlag) {
    if (!startPoint.isFinite() || !endPoint.isFinite() || !std::isfinite(bulge) || bulge == 0.0) return false;
    const Vector2d chordVector = endPoint - startPoint;
    const double chord = chordVector.length();
    if (!(chord > 0.0)) return false;
    // With the flag set, the bulge is the arc's height itself; otherwise it is the height relative
    // to half the chord. Chord 2 and bulge 1 without the flag give height 1, span 4·atan(1) = π
    // and radius 1, a half circle.
    const double height = bulgeFlag ? std::fabs(bulge) : 0.5 * chord * std::fabs(bulge);
    const double span = 4.0 * std::atan(2.0 * height / chord);
    const double radius = (0.25 * chord * chord + height * height) / (2.0 * height);
    // A tiny bulge can make the radius overflow; such a nearly straight arc is refused.
    if (!std::isfinite(radius) || !(radius > 0.0)) return false;
    const bool counterClockwise = bulge > 0.0;
    // The centre lies on the chord's perpendicular bisector, on the far side from the bulge.
    const Vector2d left = chordVector.perpVector() / chord;
    // Beyond a half circle the height exceeds the radius, so the factor changes sign and the
    // centre crosses to the bulge's side of the chord.
    const Point2d centre =
        Lerp(startPoint, endPoint, 0.5) + left * ((radius - height) * (counterClockwise ? 1.0 : -1.0));
    const double as = std::atan2(startPoint.y - centre.y, startPoint.x - centre.x);
    if (counterClockwise) return set(centre, radius, as, as + span, Vector2d::kXAxis, false);
    return set(centre, radius, -as, -as + span, Vector2d::kXAxis, true);
}

double CircArc2d::worldAngle(double param) const {
    const double ref = std::atan2(refVec_.y, refVec_.x);
    return clockwise_ ? ref - param : ref + param;
}

// The angles do not depend on the centre or the radius, so both can be changed without going
// through set.
bool CircArc2d::setCenter(const Point2d& center) {
    if (!center.isFinite()) return false;
    center_ = center;
    return true;
}

bool CircArc2d::setRadius(double radius) {
    if (!std::isfinite(radius) || radius < 0.0) return false;
    radius_ = radius;
    return true;
}

bool CircArc2d::setAngles(double startAng, double endAng) {
    return set(center_, radius_, startAng, endAng, refVec_, clockwise_);
}

// The angles are kept relative to the new vector, so the arc turns about its centre.
bool CircArc2d::setRefVec(const Vector2d& refVec) {
    return set(center_, radius_, startAng_, endAng_, refVec, clockwise_);
}

// Tests against the whole circle, not the sector of the arc. Points within the tolerance of the
// circle do not count as inside.
bool CircArc2d::isInside(const Point2d& point, const Tol& tol) const {
    return point.isFinite() && point.distanceTo(center_) < radius_ - tol.pointTolerance();
}

bool CircArc2d::intersectWith(const LinearEnt2d& line, int& intn, Point2d& p1, Point2d& p2, const Tol& tol) const {
    intn = 0;
    const Vector2d dir = line.direction();
    if (dir.isZeroLength(Tol(0.0, 0.0))) return false;
    // The foot of the perpendicular from the centre, with direction() taken as a unit vector. The
    // crossings lie halfChord to either side: radius 5 and h = 3 give 4.
    const Point2d foot = line.pointOnLine() + dir * (center_ - line.pointOnLine()).dotProduct(dir);
    const double h = foot.distanceTo(center_);
    const double t = tol.pointTolerance();
    if (!(h <= radius_ + t)) return false;
    const double halfChord = std::sqrt(std::max(0.0, radius_ * radius_ - h * h));
    Point2d candidates[2] = {foot - dir * halfChord, foot + dir * halfChord};
    const int count = halfChord <= t ? 1 : 2;
    // A touching line may pass slightly outside or inside the circle, so the single point is moved
    // radially onto it. At h = 0 there is no direction to move in.
    if (count == 1 && h > 0.0) candidates[0] = center_ + (foot - center_) * (radius_ / h);
    Point2d* out[2] = {&p1, &p2};
    // The circle and the endless line may meet where the arc or the line entity does not reach.
    // Accepted points fill p1 first; outputs beyond intn are left untouched.
    for (int i = 0; i < count; ++i)
        if (isOn(candidates[i], tol) && line.isOn(candidates[i], tol)) *out[intn++] = candidates[i];
    return intn > 0;
}

bool CircArc2d::intersectWith(const CircArc2d& arc, int& intn, Point2d& p1, Point2d& p2, const Tol& tol) const {
    intn = 0;
    const Vector2d between = arc.center_ - center_;
    const double d = between.length();
    const double t = tol.pointTolerance();
    if (!(d > t)) return false;  // concentric: no single crossing points
    if (d > radius_ + arc.radius_ + t || d < std::fabs(radius_ - arc.radius_) - t) return false;
    const Vector2d u = between / d;
    // The distance from this centre to the line through both crossings. Radii 5 and 5 with d = 6
    // give along = 3 and h = 4.
    const double along = (d * d + radius_ * radius_ - arc.radius_ * arc.radius_) / (2.0 * d);
    // For touching circles, along can slightly exceed the radius; the clamp keeps the root from
    // becoming NaN.
    const double h = std::sqrt(std::max(0.0, radius_ * radius_ - along * along));
    const Point2d base = center_ + u * along;
    const Point2d candidates[2] = {base + u.perpVector() * h, base - u.perpVector() * h};
    const int count = h <= t ? 1 : 2;
    Point2d* out[2] = {&p1, &p2};
    for (int i = 0; i < count; ++i)
        if (isOn(candidates[i], tol) && arc.isOn(candidates[i], tol)) *out[intn++] = candidates[i];
    return intn > 0;
}

bool CircArc2d::isEqualTo(const Entity2d& other, const Tol& tol) const {
    if (other.type() != EntityId::kCircArc2d) return false;
    const CircArc2d& arc = static_cast<const CircArc2d&>(other);
    // Two arcs can share circle and ends yet run round opposite sides; the points at mid-parameter
    // tell them apart.
    const double midMine = 0.5 * (startAng_ + endAng_), midTheirs = 0.5 * (arc.startAng_ + arc.endAng_);
    return center_.isEqualTo(arc.center_, tol) && std::fabs(radius_ - arc.radius_) <= tol.pointTolerance() &&
           startPoint().isEqualTo(arc.startPoint(), tol) && endPoint().isEqualTo(arc.endPoint(), tol) &&
           evalPoint(midMine).isEqualTo(arc.evalPoint(midTheirs), tol);
}

bool CircArc2d::transformBy(const Matrix2d& xform) {
    double scale = 0.0;
    // Other transforms would turn the circle into an ellipse, so they are refused before anything
    // changes.
    if (!xform.isUniScaledOrtho(Context::gTol, &scale)) return false;
    const Vector2d ref = xform.transformVector(refVec_).normal(Tol(0.0, 0.0));
    if (ref.isZeroLength(Tol(0.0, 0.0))) return false;
    center_ = xform.transformPoint(center_);
    radius_ *= scale;
    // The rotation is carried by the reference vector, so the angles stay. A mirroring transform
    // reverses the sense of turning, hence the flip of the flag.
    refVec_ = ref;
    if (xform.det() < 0.0) clockwise_ = !clockwise_;
    return true;
}

Point2d CircArc2d::evalPoint(double param) const {
    const double w = worldAngle(param);
    return {center_.x + radius_ * std::cos(w), center_.y + radius_ * std::sin(w)};
}

Vector2d CircArc2d::evalDerivative(double param) const {
    const double w = worldAngle(param);
    // For a clockwise arc the world angle falls as the parameter grows, which reverses the
    // derivative.
    const double s = clockwise_ ? -radius_ : radius_;
    return {-s * std::sin(w), s * std::cos(w)};
}

bool CircArc2d::isClosed(const Tol& tol) const {
    // The sweep test keeps a very short arc, whose ends also coincide within the tolerance, from
    // passing as closed.
    return radius_ > tol.pointTolerance() && endAng_ - startAng_ > kPi && startPoint().isEqualTo(endPoint(), tol);
}

// The circle continues past the arc's ends, so a length between any two angles is defined;
// a full circle measured from 0 to 2π is its circumference whatever its start angle.
double CircArc2d::length(double fromParam, double toParam, double) const {
    return radius_ * std::fabs(toParam - fromParam);
}

double CircArc2d::paramAtLength(double datumParam, double len, bool posParamDir, double) const {
    if (!std::isfinite(datumParam) || !std::isfinite(len)) return std::nan("");
    // At radius 0 every parameter is the same point, and the division below would fail.
    if (!(radius_ > 0.0)) return datumParam;
    const double step = len / radius_;
    // Radius 2 and length 3 give a step of 1.5 radians; a step past an end of the arc stops at
    // that end.
    return getInterval().clamp(posParamDir ? datumParam + step : datumParam - step);
}

void CircArc2d::reverseParam() {
    const double oldStart = startAng_, oldEnd = endAng_;
    // The flag must be flipped before set, which stores the value passed. A counter-clockwise arc
    // from 0 to π/2 becomes -π/2 to 0, kept as 3π/2 to 2π, and starts at its old end.
    clockwise_ = !clockwise_;
    // The new parameter θ' = −θ keeps every point where it was.
    set(center_, radius_, -oldEnd, -oldStart, refVec_, clockwise_);
}

BoundBlock2d CircArc2d::orthoBoundBlock() const {
    const double sweep = endAng_ - startAng_;
    const double start = worldAngle(startAng_);
    // The primitive takes world angles and a signed sweep, so a clockwise arc passes a negative
    // one.
    return detail::Primitive::Arc(center_, radius_, start, clockwise_ ? -sweep : sweep).bounds();
}

void CircArc2d::appendPrimitives(detail::PrimitiveChainBuilder& builder, double) const {
    const double sweep = endAng_ - startAng_;
    builder.add(detail::Primitive::Arc(center_, radius_, worldAngle(startAng_), clockwise_ ? -sweep : sweep));
}

std::unique_ptr<Curve2d> CircArc2d::subCurve(double fromParam, double toParam) const {
    // If fromParam is above toParam, the new arc runs on through a full turn: from 3 to 1 sweeps
    // 2π - 2.
    return std::make_unique<CircArc2d>(center_, radius_, fromParam, toParam, refVec_, clockwise_);
}

double CircArc2d::paramOfWorldAngle(double angle) const {
    const double ref = std::atan2(refVec_.y, refVec_.x);
    const double relative = clockwise_ ? ref - angle : angle - ref;
    // delta is how far past the start the angle lies, in the arc's direction. Adding it to
    // startAng_ keeps the result in the stored range, even above 2π.
    const double delta = detail::NormalizeAngle(relative - startAng_);
    const double sweep = endAng_ - startAng_;
    if (std::isnan(delta)) return startAng_;
    if (delta <= sweep) return startAng_ + delta;
    // Outside the arc the nearer end wins. For an arc from 0 to π/2, angle π is π/2 past the end
    // but π short of the start, so the end is returned.
    return (delta - sweep) <= (kTwoPi - delta) ? endAng_ : startAng_;
}

double CircArc2d::closestParam(const Point2d& point) const {
    if (!point.isFinite()) return std::nan("");
    // From the centre all points of the arc are equally near, so the start is chosen.
    if (point.x == center_.x && point.y == center_.y) return startAng_;
    return paramOfWorldAngle(std::atan2(point.y - center_.y, point.x - center_.x));
}

}  // namespace ge
