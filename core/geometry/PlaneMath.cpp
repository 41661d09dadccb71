/*
 * Wraps platform/ge point and vector operations so that callers deal only in plain Xy pairs. Each
 * function converts its arguments, makes one library call and converts any point or vector result
 * back; nothing is kept between calls.
 */
#include "core/geometry/PlaneMath.h"

#include "platform/ge/Line2d.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Vector2d.h"

namespace ux::plane {

namespace {

// Whether a pair becomes a point or a vector decides which operation it gets: a point turns about
// a centre, a vector has no position and turns by the angle alone.
ge::Point2d ToPoint(Xy xy) { return {xy.x, xy.y}; }
ge::Vector2d ToVector(Xy xy) { return {xy.x, xy.y}; }
Xy FromGe(const ge::Point2d& p) { return {p.x, p.y}; }
Xy FromGe(const ge::Vector2d& v) { return {v.x, v.y}; }

// Only equalVector counts in the direction tests.
ge::Tol VectorTolerance(double equalVector) { return ge::Tol(ge::Tol::kDefaultValue, equalVector); }

}  // namespace

Xy RotatedAbout(Xy point, double angle, Xy centre) { return FromGe(ToPoint(point).rotateBy(angle, ToPoint(centre))); }

Xy MirroredIn(Xy point, Xy linePoint1, Xy linePoint2) {
    return FromGe(ToPoint(point).mirror(ge::Line2d(ToPoint(linePoint1), ToPoint(linePoint2))));
}

Xy ScaledAbout(Xy point, double factor, Xy centre) { return FromGe(ToPoint(point).scaleBy(factor, ToPoint(centre))); }

Xy RotatedVector(Xy vector, double angle) { return FromGe(ToVector(vector).rotateBy(angle)); }

Xy MirroredVector(Xy vector, Xy lineDirection) { return FromGe(ToVector(vector).mirror(ToVector(lineDirection))); }

double DirectionAngle(Xy vector) { return ToVector(vector).angle(); }

double AngleBetween(Xy a, Xy b) { return ToVector(a).angleTo(ToVector(b)); }

// The tolerance is built anew from equalVector on each call, so the test does not depend on a
// shared setting.
bool AreParallel(Xy a, Xy b, double equalVector) {
    return ToVector(a).isParallelTo(ToVector(b), VectorTolerance(equalVector));
}

bool ArePerpendicular(Xy a, Xy b, double equalVector) {
    return ToVector(a).isPerpendicularTo(ToVector(b), VectorTolerance(equalVector));
}

}  // namespace ux::plane
