/*
 * Copies, bounds and hit-tests path curves by switching on the curve's type and casting to the
 * matching class. Polylines, line segments and arcs are handled directly, while a composite is
 * taken apart by one shared member walk and each accepted member goes through the same operation.
 * A curve of another kind copies to null, adds nothing to a box and is not hit. Nothing is kept
 * between calls: the box belongs to the caller, who may widen it by several curves in turn.
 */
#include "commands/machining/GCodeCurves.h"

#include <cmath>
#include <vector>

#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Plane.h"

namespace kestrix {

namespace {

// The plane through the origin facing down the z axis, and the projection direction onto it.
const ge::Plane kProjectionPlane(ge::Point3d(0.0, 0.0, 0.0), ge::Vector3d(0.0, 0.0, -1.0));
const ge::Vector3d kProjectionDirection(0.0, 0.0, -1.0);

// Composites are not a member kind, so a composite nested in another is skipped by copying,
// bounding and hit-testing alike, and the recursion goes one level deep.
bool IsMemberKind(ge::EntityId kind) {
    return kind == ge::EntityId::kPolyline3d || kind == ge::EntityId::kLineSeg3d || kind == ge::EntityId::kCircArc3d;
}

template <class Visit>
void ForEachMember(const ge::CompositeCurve3d& composite, Visit&& visit) {
    for (const auto& member : composite.curves())
        if (member && IsMemberKind(member->type())) visit(*member);
}

// Two opposite corners widen the box by the whole block. An empty block returns first, so that its
// corners neither start the box nor stretch it.
void AddPlaneBox(const ge::BoundBlock2d& block, PathBox& box) {
    if (block.isEmpty()) return;
    box.Add(block.minPoint().x, block.minPoint().y);
    box.Add(block.maxPoint().x, block.maxPoint().y);
}

bool HitsArc(const ge::CircArc3d& arc, double x, double y, double tol) {
    const ge::CircArc2d plane = PlaneArcOf(arc);
    const ge::BoundBlock2d block = plane.orthoBoundBlock();
    if (block.isEmpty() || !block.contains(ge::Point2d(x, y))) return false;
    return plane.isOn(ge::Point2d(x, y), ge::Tol(tol, tol));
}

bool HitsSegment(const ge::LineSeg3d& segment, double x, double y, double tol) {
    const ge::LineSeg2d plane(ge::Point2d(segment.startPoint().x, segment.startPoint().y),
                              ge::Point2d(segment.endPoint().x, segment.endPoint().y));
    return plane.isOn(ge::Point2d(x, y), ge::Tol(tol, tol));
}

// The polyline is flattened onto z = 0 before the test, which is why the query point is given z 0.
// Without fit points there is nothing to project, and the answer is no hit.
bool HitsByProjection(const ge::Polyline3d& polyline, double x, double y, double tol) {
    if (polyline.numFitPoints() == 0) return false;
    const ge::Tol tolerance(tol, tol);
    const auto projected = polyline.project(kProjectionPlane, kProjectionDirection, tolerance);
    return projected && projected->isOn(ge::Point3d(x, y, 0.0), tolerance);
}

}  // namespace

void PathBox::Add(double x, double y) {
    // The first point sets all four limits, because the initial zeros are not measurements: a
    // first point (5, 7) gives 5..5 by 7..7, not a box reaching back to the origin.
    if (!started) {
        started = true;
        xMin = xMax = x;
        yMin = yMax = y;
        return;
    }
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
}

ge::Curve3dPtr CopyPathCurve(const ge::Curve3d& curve) {
    switch (curve.type()) {
    case ge::EntityId::kPolyline3d:
    case ge::EntityId::kLineSeg3d:
    case ge::EntityId::kCircArc3d:
        return curve.copyCurve();
    case ge::EntityId::kCompositeCrv3d: {
        std::vector<ge::Curve3dPtr> members;
        ForEachMember(static_cast<const ge::CompositeCurve3d&>(curve),
                      [&](const ge::Curve3d& member) { members.push_back(member.copyCurve()); });
        // When no member is of an accepted kind the result is an empty composite, not null.
        return std::make_unique<ge::CompositeCurve3d>(std::move(members));
    }
    default:
        return nullptr;
    }
}

ge::CircArc2d PlaneArcOf(const ge::CircArc3d& arc) {
    return ge::CircArc2d(ge::Point2d(arc.center().x, arc.center().y), arc.radius(), arc.startAng(), arc.endAng());
}

void AddCurveToBox(const ge::Curve3d& curve, PathBox& box) {
    switch (curve.type()) {
    case ge::EntityId::kPolyline3d:
        for (const ge::Point3d& p : static_cast<const ge::Polyline3d&>(curve).points()) box.Add(p.x, p.y);
        return;
    case ge::EntityId::kLineSeg3d: {
        const auto& segment = static_cast<const ge::LineSeg3d&>(curve);
        box.Add(segment.startPoint().x, segment.startPoint().y);
        box.Add(segment.endPoint().x, segment.endPoint().y);
        return;
    }
    case ge::EntityId::kCircArc3d:
        // The two ends would not do here as they do for a segment: a half circle can have both
        // ends at y = 0 and still reach y = radius.
        AddPlaneBox(PlaneArcOf(static_cast<const ge::CircArc3d&>(curve)).orthoBoundBlock(), box);
        return;
    case ge::EntityId::kCompositeCrv3d:
        ForEachMember(static_cast<const ge::CompositeCurve3d&>(curve),
                      [&](const ge::Curve3d& member) { AddCurveToBox(member, box); });
        return;
    default:
        return;
    }
}

bool HitsCurve(const ge::Curve3d& curve, double x, double y, double tol, bool singlePointRule) {
    switch (curve.type()) {
    case ge::EntityId::kPolyline3d: {
        const auto& polyline = static_cast<const ge::Polyline3d&>(curve);
        if (singlePointRule && polyline.numFitPoints() == 1) {
            const ge::Point3d p = polyline.fitPointAt(0);
            // With tol 0.5, a point 0.3 away hits and one exactly 0.5 away misses.
            return std::hypot(p.x - x, p.y - y) < tol;
        }
        return HitsByProjection(polyline, x, y, tol);
    }
    case ge::EntityId::kLineSeg3d:
        return HitsSegment(static_cast<const ge::LineSeg3d&>(curve), x, y, tol);
    case ge::EntityId::kCircArc3d:
        return HitsArc(static_cast<const ge::CircArc3d&>(curve), x, y, tol);
    case ge::EntityId::kCompositeCrv3d: {
        bool hit = false;
        ForEachMember(static_cast<const ge::CompositeCurve3d&>(curve),
                      [&](const ge::Curve3d& member) { hit = hit || HitsCurve(member, x, y, tol, false); });
        return hit;
    }
    default:
        return false;
    }
}

}  // namespace kestrix
