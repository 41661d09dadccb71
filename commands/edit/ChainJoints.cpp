/*
 * Closes the gaps between neighbouring curves of a chain. For each pair of links AdjustChainJoints
 * builds two JointCurves, each with its own copy of the geometry, lets GivingSide choose the one
 * that moves and MoveJointEnd alter that copy, and hands it to ReplaceGeometry, which records the
 * change and puts it into the entity. Entities are read afresh at each joint, so a curve already
 * moved at one end is met in its new shape at the next.
 */
#include "commands/edit/ChainJoints.h"

#include <optional>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/LineSegInterfaces.h"

namespace kestrix {

namespace {

// Ends closer than this meet already.
constexpr double kJointMet = 1e-6;

enum class Side { kNone, kFirst, kSecond };

// Which curve of a joint gives way, by the kinds of the pieces that meet there.
Side GivingSide(UXGEOTYPE first, UXGEOTYPE second) {
    // An elliptical arc is left out here and is never chosen to move, as MoveJointEnd has no case
    // for it: a line before or after one moves itself, and two elliptical arcs give kNone and keep
    // their gap.
    const bool secondBends = second == UxLine2dType || second == UxPolyline2dType || second == UxCircArc2dType ||
                             second == UxBezierCurve2dType;
    switch (first) {
    case UxLine2dType:
    case UxPolyline2dType:
        return Side::kFirst;
    case UxCircArc2dType:
        // Without this test a circular arc before an elliptical one would fall through to kNone,
        // since secondBends is false for it.
        if (second == UxEllipArc2dType) return Side::kFirst;
        return secondBends ? Side::kSecond : Side::kNone;
    case UxEllipArc2dType:
        return secondBends ? Side::kSecond : Side::kNone;
    case UxBezierCurve2dType:
        return second == UxLine2dType || second == UxPolyline2dType ? Side::kSecond : Side::kFirst;
    default:
        return Side::kNone;
    }
}

// One curve at a joint: its entity, a copy of its geometry, the piece of the copy that meets the
// joint and which end of that piece does.
struct JointCurve {
    LONG id = -1;
    com::ComPtr<IUxDbEntity> entity;
    com::ComPtr<IUxGeEntity2d> copy;
    CoreCurve piece;
    bool atEnd = true;

    ge::Point2d Point() const { return atEnd ? EndOf(piece.Get()) : StartOf(piece.Get()); }
    UXGEOTYPE Kind() const { return KindOf(As<IUxGeEntity2d>(piece.Get()).Get()); }
};

// The curve of the link with the end that meets the next curve (`leaving`) or the previous one.
std::optional<JointCurve> JointCurveOf(IUxDbObjectTable* shapes, const ChainLink& link, bool leaving) {
    JointCurve joint;
    joint.id = link.objectId;
    joint.entity = FindEntity(shapes, link.objectId);
    const auto curve = joint.entity ? CurveOf(joint.entity.Get()) : nullptr;
    if (!curve) return std::nullopt;
    joint.copy = CloneGeometry(As<IUxGeEntity2d>(curve.Get()).Get());
    // A forward link is left at its end and entered at its start; a reversed link is the other way
    // round, so leaving it gives false and entering it gives true.
    joint.atEnd = leaving != (link.reversed != 0);
    joint.piece = QueryCore<IUxGeCurve2d>(joint.copy);
    if (KindOf(joint.copy.Get()) == UxCompositeCurve2dType) {
        const auto composite = As<IUxGeCompositeCurve2d>(joint.copy.Get());
        const LONG count = MemberCount(composite.Get());
        if (count < 1) return std::nullopt;
        // AdjustChainJoints hands the whole copy to ReplaceGeometry, so the piece must be the
        // composite's own member for its change to arrive there. With 5 members, the end picks
        // member 4 and the start member 0.
        joint.piece = Member(composite.Get(), joint.atEnd ? count - 1 : 0);
    }
    return joint;
}

void MoveLineEnd(IUxGeCurve2d* piece, bool atEnd, ge::Point2d target) {
    const auto line = As<IUxGeLineSeg2d>(piece);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Call(line, &IUxGeLineSeg2d::get, &x1, &y1, &x2, &y2);
    if (atEnd)
        Call(line, &IUxGeLineSeg2d::set, x1, y1, target.x, target.y);
    else
        Call(line, &IUxGeLineSeg2d::set, target.x, target.y, x2, y2);
}

void MovePolylineEnd(IUxGeCurve2d* piece, bool atEnd, ge::Point2d target) {
    const auto polyline = As<IUxGePolyline2d>(piece);
    LONG count = 0;
    Call(polyline, &IUxGePolyline2d::numFitPoints, &count);
    if (count < 1) return;
    Call(polyline, &IUxGePolyline2d::setFitPointAt, atEnd ? count - 1 : 0, NewPoint(target).Get());
}

// Passes the arc through its far end, its old mid-point and the target, so the far end stays on
// its own joint while centre and radius may change. The points are read first because set3Point
// rewrites the arc.
void MoveArcEnd(IUxGeCurve2d* piece, bool atEnd, ge::Point2d target) {
    const auto arc = As<IUxGeCircArc2d>(piece);
    const auto middle = ArcMidPoint(arc.Get());
    const auto start = atEnd ? StartPointOf(piece) : NewPoint(target);
    const auto end = atEnd ? NewPoint(target) : EndPointOf(piece);
    Call(arc, &IUxGeCircArc2d::set3Point, start.Get(), middle.Get(), end.Get());
}

// Moves the control point at the joint onto the target and its neighbour by the same offset.
void ShiftBezierEnd(IUxGeCurve2d* piece, bool atEnd, ge::Point2d target) {
    // Moving both points by one offset keeps the direction of the curve at the joint: an end at
    // (10, 0) with its neighbour at (8, 0) and the target (10, 1) becomes (10, 1) and (8, 1).
    const auto bezier = As<IUxGeBezier>(piece);
    const std::vector<ge::Point2d> points = BezierPoints(bezier.Get());
    if (points.size() < 2) return;
    const LONG last = static_cast<LONG>(points.size()) - 1;
    const LONG end = atEnd ? last : 0;
    const LONG neighbour = atEnd ? last - 1 : 1;
    const double dx = target.x - points[end].x, dy = target.y - points[end].y;
    Call(bezier, &IUxGeBezier::SetPoint, end, NewPoint(target).Get());
    Call(bezier, &IUxGeBezier::SetPoint, neighbour,
         NewPoint({points[neighbour].x + dx, points[neighbour].y + dy}).Get());
}

void MoveJointEnd(const JointCurve& curve, ge::Point2d target) {
    switch (curve.Kind()) {
    case UxLine2dType:
        return MoveLineEnd(curve.piece.Get(), curve.atEnd, target);
    case UxPolyline2dType:
        return MovePolylineEnd(curve.piece.Get(), curve.atEnd, target);
    case UxCircArc2dType:
        return MoveArcEnd(curve.piece.Get(), curve.atEnd, target);
    case UxBezierCurve2dType:
        return ShiftBezierEnd(curve.piece.Get(), curve.atEnd, target);
    default:
        return;
    }
}

}  // namespace

void AdjustChainJoints(IZvApplication* app, const Chain& chain, ModificationStep& step) {
    const auto shapes = ShapeTableOf(app);
    // Comparing i + 1 with the size keeps an empty chain from wrapping the unsigned count. Three
    // links give two joints; the last link is not joined back to the first.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const auto first = JointCurveOf(shapes.Get(), chain[i], true);
        const auto second = JointCurveOf(shapes.Get(), chain[i + 1], false);
        if (!first || !second) continue;
        const ge::Point2d pFirst = first->Point(), pSecond = second->Point();
        if (pFirst.distanceTo(pSecond) < kJointMet) continue;
        const Side side = GivingSide(first->Kind(), second->Kind());
        if (side == Side::kNone) continue;
        const JointCurve& moving = side == Side::kFirst ? *first : *second;
        MoveJointEnd(moving, side == Side::kFirst ? pSecond : pFirst);
        ReplaceGeometry(step, moving.id, moving.entity.Get(), moving.copy.Get());
    }
}

}  // namespace kestrix
