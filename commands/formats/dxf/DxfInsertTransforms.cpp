/*
 * Each public step that takes any curve turns its arguments into one matrix and hands it to
 * Transformed. That sends a circular arc to TransformCircArc and lets a copy of any other curve
 * transform itself. No state is shared, and a null curve gives null, so steps can be chained and
 * tested once at the end.
 */
#include "commands/formats/dxf/DxfInsertTransforms.h"

#include <cmath>
#include <numbers>

#include "commands/base/geometry/ArcBuilders.h"
#include "platform/base/Angles.h"
#include "platform/ge/Line2d.h"

namespace kestrix {

namespace {

using platform::kDegreesPerRadian;

double WorldAngle(const ge::Point2d& centre, const ge::Point2d& point) {
    return std::atan2(point.y - centre.y, point.x - centre.x) * kDegreesPerRadian;
}

// Every kind but a free-standing circular arc goes through the library's own transform, which
// keeps direction (and weights); a composite's arcs stay members as they are.
std::unique_ptr<ge::Curve2d> Transformed(const ge::Curve2d* curve, const ge::Matrix2d& xform) {
    if (!curve) return nullptr;
    if (curve->type() == ge::EntityId::kCircArc2d) {
        return TransformCircArc(static_cast<const ge::CircArc2d&>(*curve), xform);
    }
    std::unique_ptr<ge::Entity2d> copy = curve->copy();
    if (!copy->transformBy(xform)) return nullptr;
    return std::unique_ptr<ge::Curve2d>(static_cast<ge::Curve2d*>(copy.release()));
}

}  // namespace

std::unique_ptr<ge::CircArc2d> TransformCircArc(const ge::CircArc2d& arc, const ge::Matrix2d& xform) {
    auto moved = std::make_unique<ge::CircArc2d>(arc);
    if (!moved->transformBy(xform)) return nullptr;
    const ge::Point2d centre = moved->center();
    const double radius = moved->radius();
    // The start and end angles of a full circle coincide and say nothing of its sweep, so centre
    // and radius alone rebuild it.
    if (arc.startPoint().isEqualTo(arc.endPoint(), ge::Context::gTol)) {
        return std::make_unique<ge::CircArc2d>(centre, radius);
    }
    double start = WorldAngle(centre, moved->startPoint());
    double end = WorldAngle(centre, moved->endPoint());
    // An arc from 0 to 90 degrees mirrored on the Y axis runs clockwise from 180 to 90; swapped,
    // it covers the same points from 90 to 180.
    if (moved->isClockWise()) std::swap(start, end);
    auto rebuilt = MakeArcFromAngles(centre.x, centre.y, radius, start, end);
    if (rebuilt) rebuilt->setRadius(radius);
    return rebuilt;
}

std::unique_ptr<ge::Curve2d> PlaceCurve(const ge::Curve2d* curve, const ge::Point2d& base, const ge::Point2d& at,
                                        InsertMirror mirror) {
    // The rightmost matrix acts first, so the mirrors meet a curve already moved. With base x 1,
    // insertion x 10 and a vertical mirror, a point at x 3 moves to 12 and then mirrors to 8.
    ge::Matrix2d xform = ge::Matrix2d::translation(at - base);
    if (mirror.vertical) xform = ge::Matrix2d::mirroring(ge::Line2d(at, ge::Vector2d(0.0, 10000.0))) * xform;
    if (mirror.horizontal) xform = ge::Matrix2d::mirroring(ge::Line2d(at, ge::Vector2d(10000.0, 0.0))) * xform;
    return Transformed(curve, xform);
}

std::unique_ptr<ge::Curve2d> RotateCurve(const ge::Curve2d* curve, double angle, const ge::Point2d& centre) {
    return Transformed(curve, ge::Matrix2d::rotation(angle, centre));
}

std::unique_ptr<ge::Curve2d> MirrorCurveOnYAxis(const ge::Curve2d* curve) {
    return Transformed(curve, ge::Matrix2d::mirroring(ge::Line2d(ge::Point2d(0.0, 0.0), ge::Point2d(0.0, 1000.0))));
}

}  // namespace kestrix
