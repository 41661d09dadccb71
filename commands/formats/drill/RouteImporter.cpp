/*
 * Turns the text of a route file into drawing items in two phases. While the lines are read, the
 * geometry step turns each resolved target into a hole, a full circle or one more segment of the
 * open path, and ending that path closes it, joins it and stores it as a finished element. Only
 * after a complete reading are the stored elements offset by the tool radius and wrapped as items.
 * The modal state in syntax is shared by all these steps, so a path has to be ended before its
 * tool is replaced.
 */
#include "commands/formats/drill/RouteImporter.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/base/geometry/CurveOffset.h"
#include "commands/base/geometry/PointMath.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/KestrixIdentifiers.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/formats/model/AttribTable.h"
#include "commands/formats/model/ImportItems.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ge/ArcSweep.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Ray2d.h"
#include "shell/settings/NumberText.h"
#include "shell/settings/PathNames.h"

namespace kestrix {

namespace {

// An arc whose angles differ by a whole turn within this is a full circle.
constexpr double kRouteFullTurn = 1e-6;
// The distances below which an end of the first or last segment counts as already joined.
constexpr double kRouteLineArcGap = 0.8;
constexpr double kRouteArcGap = 0.05;
// Two arcs that do not cross are joined only while their far ends lie within this many tool
// diameters.
constexpr double kRouteArcReach = 2.2;

// The exact type test is what makes the static_cast calls in the closing functions below valid.
bool IsRouteLine(const ge::Curve2d& curve) { return curve.type() == ge::EntityId::kLineSeg2d; }
bool IsRouteArc(const ge::Curve2d& curve) { return curve.type() == ge::EntityId::kCircArc2d; }

// The reader stores every arc counter-clockwise, a clockwise move from its geometric end, so only
// the neighbouring segment tells which end the path joins: the end nearer to one of the
// neighbour's ends, the end-angle point on a tie.
bool RouteJoinsAtStart(const ge::CircArc2d& arc, const ge::Curve2d& neighbour) {
    // The distance from a point to whichever end of the neighbour is closer.
    const auto gap = [&neighbour](const ge::Point2d& p) {
        return std::min(p.distanceTo(neighbour.startPoint()), p.distanceTo(neighbour.endPoint()));
    };
    return gap(arc.startPoint()) < gap(arc.endPoint());
}

// The part of the arc's own circle that the path runs along from `from` to `to`, turning the way
// it turns along the arc (`forward`: from the arc's start-angle point to its end-angle point).
// Keeping the old sweep over the new chord would put it on another circle. Null when the two
// points coincide.
std::unique_ptr<ge::CircArc2d> RouteArcAlong(const ge::CircArc2d& arc, bool forward, const ge::Point2d& from,
                                             const ge::Point2d& to) {
    // The result is built from low to high counter-clockwise, so a path that runs clockwise has
    // its two points swapped. A counter-clockwise arc followed backward (forward false) gives
    // false here, and `to` becomes the low end.
    const bool counterClockwise = forward != arc.isClockWise();
    const ge::Point2d centre = arc.center();
    const ge::Point2d& low = counterClockwise ? from : to;
    const ge::Point2d& high = counterClockwise ? to : from;
    const double start = std::atan2(low.y - centre.y, low.x - centre.x);
    const double sweep = ge::SweepBetween(start, std::atan2(high.y - centre.y, high.x - centre.x));
    // Coincident points give a sweep of 0 and are refused; written as a negation, the test refuses
    // NaN as well.
    if (!(sweep > 0.0 && sweep < 2.0 * std::numbers::pi)) return nullptr;
    auto rebuilt = std::make_unique<ge::CircArc2d>();
    // The end is passed as start plus sweep, not as its own atan2 value: a start of 170 degrees
    // with a sweep of 20 ends at 190, where atan2 would say -170.
    if (!rebuilt->set(centre, arc.radius(), start, start + sweep)) return nullptr;
    return rebuilt;
}

// Of two crossings, the one nearer to `to` (the first on a tie).
ge::Point2d RouteNearer(const ge::Point2d& first, const ge::Point2d& second, const ge::Point2d& to) {
    return second.distanceTo(to) < first.distanceTo(to) ? second : first;
}

// A null replacement, which RouteArcAlong returns when no arc can be built, leaves the old segment
// in place.
void ReplaceRouteSegment(ge::CurvePtr& segment, std::unique_ptr<ge::Curve2d> replacement) {
    if (replacement) segment = std::move(replacement);
}

// Moves the start of the first line and the end of the last to the point where the two lines meet.
// A first line (1,0)-(5,0) and a last line (0,5)-(0,1) fall short of each other and both get (0,0)
// as their common corner.
void CloseLineLine(ge::CurvePtr& first, ge::CurvePtr& last) {
    const auto& s0 = static_cast<const ge::LineSeg2d&>(*first);
    const auto& sn = static_cast<const ge::LineSeg2d&>(*last);
    // A last line that starts or ends on the first one already touches it, and nothing is changed.
    if (s0.isOn(sn.startPoint()) || s0.isOn(sn.endPoint())) return;
    // Both rays begin at the far ends and run towards the gap, so one test finds a crossing within
    // the lines (overshoot) as well as one beyond their ends (falling short). Rays that do not
    // meet leave the path as it is.
    const ge::Ray2d back(s0.endPoint(), s0.startPoint());
    const ge::Ray2d on(sn.startPoint(), sn.endPoint());
    ge::Point2d q;
    if (!back.intersectWith(on, q)) return;
    // Copied first, because s0 and sn refer to the objects that the two assignments below destroy.
    const ge::Point2d firstEnd = s0.endPoint(), lastStart = sn.startPoint();
    first = std::make_unique<ge::LineSeg2d>(q, firstEnd);
    last = std::make_unique<ge::LineSeg2d>(lastStart, q);
}

// Needs the whole list, since the direction of the last arc is told by the segment before it. The
// caller guarantees at least three segments, so that neighbour is never the first line itself.
void CloseLineArc(std::vector<ge::CurvePtr>& segments) {
    ge::CurvePtr& first = segments.front();
    ge::CurvePtr& last = segments.back();
    const auto& s0 = static_cast<const ge::LineSeg2d&>(*first);
    const auto& arc = static_cast<const ge::CircArc2d&>(*last);
    const ge::Point2d arcStart = arc.startPoint(), arcEnd = arc.endPoint();
    if (s0.startPoint().distanceTo(arcStart) < kRouteLineArcGap ||
        s0.startPoint().distanceTo(arcEnd) < kRouteLineArcGap || s0.endPoint().distanceTo(arcEnd) < kRouteLineArcGap)
        return;
    // The whole circle rather than the arc, so that a line can also meet it beyond the arc's ends
    // when the arc falls short.
    const ge::CircArc2d circle(arc.center(), arc.radius());
    int count = 0;
    ge::Point2d p1, p2;
    // A ray that misses the circle, or starts inside it and so leaves it only once, gives fewer
    // than two crossings, and the contour stays open here.
    if (!circle.intersectWith(ge::Ray2d(s0.endPoint(), s0.startPoint()), count, p1, p2) || count < 2) return;
    // The crossing nearer to the line's present start changes the line least.
    const ge::Point2d q = RouteNearer(p1, p2, s0.startPoint());
    const ge::Point2d firstEnd = s0.endPoint();
    // The path enters the last arc at the end that touches the segment before it. That end is
    // kept, and the other one moves to q.
    const bool forward = RouteJoinsAtStart(arc, *segments[segments.size() - 2]);
    auto arcBack = RouteArcAlong(arc, forward, forward ? arcStart : arcEnd, q);
    // This destroys the line behind s0, which is why firstEnd was copied; the new arc is already
    // built by now.
    first = std::make_unique<ge::LineSeg2d>(q, firstEnd);
    ReplaceRouteSegment(last, std::move(arcBack));
}

// The mirror case of CloseLineArc: the last line is run forward onto the circle of the first arc,
// and the arc is rebuilt to begin at the crossing.
void CloseArcLine(std::vector<ge::CurvePtr>& segments) {
    ge::CurvePtr& first = segments.front();
    ge::CurvePtr& last = segments.back();
    const auto& arc = static_cast<const ge::CircArc2d&>(*first);
    const auto& sn = static_cast<const ge::LineSeg2d&>(*last);
    const ge::Point2d arcStart = arc.startPoint(), arcEnd = arc.endPoint();
    if (arc.isOn(sn.endPoint())) return;
    if (sn.startPoint().distanceTo(arcStart) < kRouteArcGap || sn.startPoint().distanceTo(arcEnd) < kRouteArcGap ||
        sn.endPoint().distanceTo(arcEnd) < kRouteArcGap)
        return;
    const ge::CircArc2d circle(arc.center(), arc.radius());
    int count = 0;
    ge::Point2d p1, p2;
    if (!circle.intersectWith(ge::Ray2d(sn.startPoint(), sn.endPoint()), count, p1, p2) || count < 2) return;
    const ge::Point2d q = RouteNearer(p1, p2, sn.endPoint());
    const ge::Point2d lastStart = sn.startPoint();
    // The neighbour here is the segment after the arc, so the end that touches it is where the
    // path leaves. If that is the start-angle point, the path runs along the arc backward, hence
    // the negation.
    const bool forward = !RouteJoinsAtStart(arc, *segments[1]);
    auto arcBack = RouteArcAlong(arc, forward, q, forward ? arcEnd : arcStart);
    last = std::make_unique<ge::LineSeg2d>(lastStart, q);
    ReplaceRouteSegment(first, std::move(arcBack));
}

void CloseArcArc(std::vector<ge::CurvePtr>& segments, double toolDiameter) {
    const auto& a1 = static_cast<const ge::CircArc2d&>(*segments.front());
    const auto& a2 = static_cast<const ge::CircArc2d&>(*segments.back());
    const ge::Point2d a1Start = a1.startPoint(), a1End = a1.endPoint();
    const ge::Point2d a2Start = a2.startPoint(), a2End = a2.endPoint();
    // Any pair of ends closer than the gap counts as joined, whichever way the arcs are followed.
    for (const ge::Point2d& p : {a1Start, a1End})
        for (const ge::Point2d& r : {a2Start, a2End})
            if (p.distanceTo(r) < kRouteArcGap) return;
    int count = 0;
    ge::Point2d p1, p2;
    // Tests the arcs themselves; the whole circles are intersected further down, and that call
    // overwrites count, p1 and p2.
    const bool cross = a1.intersectWith(a2, count, p1, p2) && count > 0;
    // With a 0.8 tool the reach is 1.76. With a diameter of 0 the reach is 0, so only arcs that
    // really cross are joined.
    if (!cross && a1Start.distanceTo(a2End) > kRouteArcReach * toolDiameter) return;
    const ge::CircArc2d circle1(a1.center(), a1.radius()), circle2(a2.center(), a2.radius());
    if (!circle1.intersectWith(circle2, count, p1, p2) || count < 1) return;
    ge::Point2d q = p1;
    if (count > 1) {
        // Of two crossings, the one whose radius makes the smaller angle with the radius to a1's
        // start-angle point is taken, p1 on a tie.
        const ge::Vector2d toStart = a1Start - a1.center();
        const double angle1 = toStart.angleTo(p1 - a1.center()), angle2 = toStart.angleTo(p2 - a1.center());
        if (angle2 < angle1) q = p2;
    }
    // Here the direction comes from contact: the first arc is followed forward when its end-angle
    // point lies on the second segment, the last arc when its start-angle point lies on the
    // segment before it. Without contact the arc counts as followed backward.
    const bool forward1 = segments[1]->isOn(a1End), forward2 = segments[segments.size() - 2]->isOn(a2Start);
    auto first = RouteArcAlong(a1, forward1, q, forward1 ? a1End : a1Start);
    auto last = RouteArcAlong(a2, forward2, forward2 ? a2Start : a2End, q);
    // Both new arcs are built before either old one is replaced, because a1 and a2 refer into the
    // list.
    ReplaceRouteSegment(segments.front(), std::move(first));
    ReplaceRouteSegment(segments.back(), std::move(last));
}

}  // namespace

// With fewer than three segments the first and last would be each other's neighbours, and the
// direction tests would mean nothing, so such paths pass unchanged. So do paths whose first or
// last segment is neither a line nor an arc.
void CloseRouteContour(std::vector<ge::CurvePtr>& segments, double toolDiameter) {
    if (segments.size() < 3 || !segments.front() || !segments.back()) return;
    ge::CurvePtr& first = segments.front();
    ge::CurvePtr& last = segments.back();
    if (IsRouteLine(*first) && IsRouteLine(*last))
        CloseLineLine(first, last);
    else if (IsRouteLine(*first) && IsRouteArc(*last))
        CloseLineArc(segments);
    else if (IsRouteArc(*first) && IsRouteLine(*last))
        CloseArcLine(segments);
    else if (IsRouteArc(*first) && IsRouteArc(*last))
        CloseArcArc(segments, toolDiameter);
}

void RoutePath::ComputeOffset(CurveOffset& engine) {
    if (isHole || !curve) return;
    // Without compensation the cutter follows the contour itself, so offsetCurve is simply its
    // polyline. If that cannot be made, offsetCurve stays null while the mode is still -1.
    if (offsetDir == 0) {
        PointArray points;
        if (DiscretizeCurve(curve.get(), OffsetTolerance, 6, points))
            offsetCurve = std::make_unique<ge::Polyline2d>(std::move(points));
        modeType = -1;
        return;
    }
    PointArray points;
    DiscretizeCurve(curve.get(), CalAreaTol, 6, points);
    // A positive TrapezoidArea is read as clockwise; only the sign counts, which is why a coarse
    // outline will do.
    const bool clockwise = TrapezoidArea(points) > 0.0;
    const double radius = std::fabs(toolDiameter * 0.5);
    // G41 offsets to the left (+R) and G42 to the right (-R); the mode says which side of the
    // winding that is.
    const bool inner = clockwise == (offsetDir == 1);
    // A clockwise contour with the cutter on its right (offsetDir 1) has it inside, mode 1; with
    // offsetDir -1 it is outside, mode 2. A counter-clockwise contour with offsetDir -1 gives 1
    // again.
    modeType = inner ? 1 : 2;
    const double distance = offsetDir == 1 ? -radius : radius;
    // The mode is already set at this point, but no offset curve is made; MakeItem uses that to
    // list tools without a diameter.
    if (distance == 0.0) return;
    engine.SetCurve(curve.get());
    engine.Offset(distance, kOffsetExtendedCorners);
    std::vector<PointArray> results;
    // When the offset fails or comes back empty, offsetCurve stays null. Of several results only
    // the first is used.
    if (!engine.TakeResultPolylines(results) || results.empty() || results.front().empty()) return;
    PointArray& contour = results.front();
    // The offset contour is restarted with reference to the first point of the programmed outline,
    // or to its own first point if there is no outline.
    ge::Point2d from = points.empty() ? contour.front() : points.front();
    RestartClosedPointArrayAt(contour, from);
    offsetCurve = std::make_unique<ge::Polyline2d>(std::move(contour));
}

// `missing` stands in only for a number absent from the table; a listed tool without a C value
// still answers 0.
double RouteImporter::ToolDiameterOr(int32_t number, double missing) const {
    for (const DrillTool& tool : syntax.tools)
        if (tool.number == number) return tool.diameter;
    return missing;
}

// offsetDir keeps its default 0, so cutter compensation never applies to a hole.
void RouteImporter::AppendHole(const ge::Point2d& at) {
    auto path = std::make_unique<RoutePath>();
    path->curve = std::make_unique<ge::Polyline2d>(PointArray{at});
    path->isHole = 1;
    path->toolNumber = syntax.currentTool;
    path->toolDiameter = ToolDiameterOr(syntax.currentTool, 1.0);
    paths_.push_back(std::move(path));
}

void RouteImporter::AppendSampledHoles(const ge::Curve2d& curve, double diameter) {
    PointArray samples;
    // A refused element is counted for the closing report and adds none of its holes.
    if (!SampleDrillHoles(syntax, diameter, curve, samples)) {
        ++refusedElements_;
        return;
    }
    for (const ge::Point2d& p : samples) AppendHole(p);
}

void RouteImporter::AppendCircle(std::unique_ptr<ge::Curve2d> circle) {
    if (!circle) return;
    auto path = std::make_unique<RoutePath>();
    path->curve = std::move(circle);
    path->offsetDir = static_cast<int16_t>(syntax.compensation);
    path->toolNumber = syntax.currentTool;
    path->toolDiameter = ToolDiameterOr(syntax.currentTool, 1.0);
    paths_.push_back(std::move(path));
}

// Ends the open path, if there is one; calling it with none is harmless, so each mode that cannot
// continue a path may call it first.
void RouteImporter::FinishPath() {
    if (pathSegments_.empty()) return;
    // The tool is looked up when the path ends, not when it began, so this has to run before
    // another tool is selected.
    const double diameter = ToolDiameterOr(syntax.currentTool, 0.0);
    CloseRouteContour(pathSegments_, diameter);
    const size_t count = pathSegments_.size();
    auto composite = std::make_unique<ge::CompositeCurve2d>(std::move(pathSegments_));
    // The list was moved from; clearing it gives the next path a known empty start.
    pathSegments_.clear();
    std::unique_ptr<ge::Curve2d> contour;
    // A single segment has nothing to be joined to and skips the round trip through the core
    // curve.
    if (count > 1) {
        // A failure in the core is caught here so that it costs one contour, counted as dropped,
        // and not the whole reading.
        try {
            const com::ComPtr<IUxGeEntity2d> core = AcGeCurvesToCoreEntity(*composite);
            com::ComPtr<IUxGeCompositeCurve2d> joined;
            if (core) core.As(&joined);
            if (joined) {
                CloseNearlyClosedCurve(joined.Get(), kRouteCloseTolerance);
                contour = CoreCompositeToAcGe(joined);
            }
        } catch (const com::ComError&) {
            contour = nullptr;
        }
        if (!contour) {
            ++droppedContours_;
            return;
        }
        // A joined contour of one member comes back bare; the contour stays a composite.
        if (contour->type() != ge::EntityId::kCompositeCrv2d) {
            // MakeItem chooses its conversion by the composite type, so the wrapping keeps
            // contours apart from bare full circles.
            std::vector<ge::CurvePtr> one;
            one.push_back(std::move(contour));
            contour = std::make_unique<ge::CompositeCurve2d>(std::move(one));
        }
    } else {
        contour = std::move(composite);
    }
    auto path = std::make_unique<RoutePath>();
    path->curve = std::move(contour);
    path->offsetDir = static_cast<int16_t>(syntax.compensation);
    path->toolNumber = syntax.currentTool;
    path->toolDiameter = diameter;
    paths_.push_back(std::move(path));
}

void RouteImporter::BuildGeometry() {
    if (!syntax.LineMoves()) return;
    // Sets both the start and the target of the line, so it comes before either is read.
    syntax.ResolveTarget();
    const ge::Point2d start(syntax.lastPoint.x, syntax.lastPoint.y);
    const ge::Point2d target(syntax.x, syntax.y);
    if (syntax.mode == kDrillSlot) {
        FinishPath();
        // The holes stop a diameter short of both ends.
        const double diameter = ToolDiameterOr(syntax.currentTool, 0.0);
        // For a slot from (0,0) to (10,0) with diameter 1, the sampled line runs from (1,0) to
        // (9,0).
        ge::Point2d from = start, to = target;
        PointOnLineAtDistance(start.x, start.y, target.x, target.y, diameter, 0, from);
        PointOnLineAtDistance(target.x, target.y, start.x, start.y, diameter, 0, to);
        AppendSampledHoles(ge::LineSeg2d(from, to), diameter);
        // Control goes on into the switch as a hit, so the target itself gets a hole too, and
        // following lines are hits until another mode is given.
        syntax.mode = kDrillHit;
    } else if (syntax.mode == kDrillHoleCircle) {
        // The start point is the centre and the target lies on the rim: from (0,0) to (3,4) the
        // radius is 5.
        FinishPath();
        // A target on the centre makes a circle of radius 0, whose samples all lie on the
        // centre: the holes are drilled there all the same, as the program asks.
        AppendSampledHoles(ge::CircArc2d(start, start.distanceTo(target)), ToolDiameterOr(syntax.currentTool, 0.0));
        syntax.mode = kDrillHit;
    }
    switch (syntax.mode) {
    case kDrillHit:
        AppendHole(target);
        break;
    case kDrillMove:
        // The target still becomes the last point below, and thus the start of the next cut.
        FinishPath();
        break;
    case kDrillCut:
        pathSegments_.push_back(std::make_unique<ge::LineSeg2d>(start, target));
        break;
    case kDrillClockwise:
    case kDrillCounterClockwise: {
        bool fullCircle = false;
        auto arc = MakeDrillArc(syntax, start, target, kRouteFullTurn, fullCircle);
        // An arc that could not be built adds no segment, yet the position moves on to the target.
        if (!fullCircle) {
            if (arc) pathSegments_.push_back(std::move(arc));
            break;
        }
        // A full circle is an element of its own, so the path before it is ended first.
        FinishPath();
        AppendCircle(std::move(arc));
        break;
    }
    case kDrillCircle:
        // The path ends even if the line then draws nothing. The sign of r is dropped and the
        // value halved: -3 gives a radius of 1.5.
        FinishPath();
        // Without a diameter there is no circle and the previous point stays in force.
        if (!syntax.rGiven) return;
        // A diameter of 0 still marks the point: a circle of radius 0 there.
        AppendCircle(std::make_unique<ge::CircArc2d>(target, std::fabs(syntax.r) * 0.5));
        break;
    default:
        break;
    }
    // Makes this target the start of the next line's geometry.
    syntax.lastPoint = {target.x, target.y};
}

void RouteImporter::MakeItem(RoutePath& path, CurveOffset& engine, GeoEntityList& items) {
    // The key comes from the tool number itself, not from its place in the table: tool 3 gives -4
    // and tool 49 gives -50. Numbers outside 0 to 49 share -1 with tool 0.
    const int32_t key = path.toolNumber < 0 || path.toolNumber > 49 ? -1 : DrillSyntax::LayerKey(path.toolNumber);
    if (path.isHole) {
        // Takes the curve out of the path; afterwards only its tool data is still used, for the
        // layer table.
        auto item = std::make_unique<GeoCurveEntity>(std::move(path.curve));
        item->colourKey = key;
        item->Analyse(0.1);
        items.push_back(std::move(item));
    } else {
        path.OffsetTolerance = offsetTolerance_;
        path.CalAreaTol = calAreaTol_;
        path.ComputeOffset(engine);
        // Zero diameter is checked as well, so an offset that failed for another reason is not
        // blamed on the tool. The set holds each number once, however many contours it has.
        if (path.offsetDir != 0 && !path.offsetCurve && path.toolDiameter == 0.0)
            toolsWithoutDiameter_.insert(path.toolNumber);
        auto item = std::make_unique<GeoObjectEntity>();
        item->colourKey = key;
        const auto engrave = CreateCoreObject<IUxDbMachineEngrave>(CLSID_UxDbMachineEngrave);
        com::ComPtr<IUxDbEntity> entity;
        // An object without the entity interface is tolerated and merely gets no geometry; any
        // other failure ends the reading with an exception.
        if (const HRESULT hr = engrave.As(&entity); FAILED(hr) && hr != E_NOINTERFACE)
            throw com::ComError(hr, IUxDbEntity::iid);
        // A full circle is the entity's geometry as a contour is: without it the entity keeps the
        // point that every new one holds at the origin, and its box in the drawing (which the
        // move to the centre reads) is that point, wherever the circle is cut.
        if (path.curve && entity) {
            const auto geometry = path.curve->type() == ge::EntityId::kCompositeCrv2d
                                      ? AcGeCurvesToCoreEntity(static_cast<const ge::CompositeCurve2d&>(*path.curve))
                                      : AcGeCurveToCore(path.curve.get(), 1);
            if (geometry) Call(entity, &IUxDbEntity::put_Geometry, geometry.Get());
        }
        if (path.offsetCurve) {
            const auto technics = AcGePolylineToCore(*path.offsetCurve);
            com::ComPtr<IDispatch> setObject;
            Call(engrave, &IUxDbMachineEngrave::GetTechnicGeometrySet, setObject.Put());
            com::ComPtr<ISet> set;
            if (const HRESULT hr = setObject ? setObject.As(&set) : E_NOINTERFACE; FAILED(hr) && hr != E_NOINTERFACE)
                throw com::ComError(hr, ISet::iid);
            if (set && technics) {
                // Emptied first, so that the set holds the offset contour alone.
                Call(set, &ISet::RemoveAll);
                Call(set, &ISet::Add, static_cast<IUnknown*>(technics.Get()));
            }
        }
        item->dbEntity = entity;
        item->Analyse(0.1);
        item->SetParam("MACHINE_DATA", "MACHINE_OFFSET_DIR", std::to_string(path.offsetDir));
        item->SetParam("MACHINE_DATA", "MACHINE_MODUE_TYPE", std::to_string(path.modeType));
        items.push_back(std::move(item));
    }
    // Without a summary or a table the item stands, but no layer values are written.
    AttribTable* table = summary_ ? AddDrillLayerTable(*summary_, key) : nullptr;
    if (!table) return;
    char radius[64];
    // The value written is the tool's diameter, with eight decimals: 0.8 becomes 0.80000000. The
    // buffer is large enough for the greatest 32-bit float, which has 39 digits before the point.
    std::snprintf(radius, sizeof radius, "%.8f", path.toolDiameter);
    table->SetValue("LAYER", "MACHINE_TOOL_RADIUS", radius);
    table->SetValue("LAYER", "MACHINE_TOOL_NUMBER", std::to_string(path.toolNumber));
    const std::string extension = shell::GetExtensionOfPath(filePath);
    // The comparison ignores case, while the value keeps the spelling of the file name.
    if (strcasecmp(extension.c_str(), "ROU") == 0) table->SetValue("LAYER", "MACHINE_FILE_FORMATE", extension);
}

int RouteImporter::ReadItems(int, GeoEntityList& items) {
    const std::optional<std::string> text = ReadWholeFile(filePath);
    if (!text) return 0;
    // Every read starts from the settings: the summary's read and the items' read find the same.
    syntax = DrillSyntax(DrillSyntax::Dialect::Route);
    syntax.Configure(settings_);
    // The importer's own lists and counts are emptied too, so a second read neither repeats
    // elements nor adds to the earlier counts.
    pathSegments_.clear();
    paths_.clear();
    faultyLines_ = refusedElements_ = droppedContours_ = 0;
    toolsWithoutDiameter_.clear();
    // Installed after syntax was replaced, since the new object starts without them. Both end the
    // open path while the old tool is still the current one.
    syntax.onRetract = [this] { FinishPath(); };
    syntax.onToolSelection = [this] { FinishPath(); };
    const bool complete = ReadDrillLines(
        syntax, *text, [this] { BuildGeometry(); }, faultyLines_);
    // A file may stop in the middle of a path; this keeps the last contour.
    FinishPath();
    // The hooks hold a pointer to this importer and are removed once the reading is over.
    syntax.onRetract = nullptr;
    syntax.onToolSelection = nullptr;
    if (complete) {
        offsetTolerance_ = ReadOffsetTolerance();
        // The winding test only needs a coarse outline; a step that cannot serve keeps the default.
        const double areaStep =
            shell::ParseDouble(LibrarySettings().ReadProfileString("OFFSETCFG", "CalAreaTol", "10"));
        // Zero, negative, infinite and NaN steps all become 10.
        calAreaTol_ = areaStep > 0.0 && std::isfinite(areaStep) ? areaStep : 10.0;
        // One engine serves all paths, as ComputeOffset gives it a new curve each time.
        CurveOffset engine;
        for (const auto& path : paths_) MakeItem(*path, engine, items);
    }
    paths_.clear();
    // The reports also appear after a cancelled reading, for the part that was read.
    if (faultyLines_ > 0) ReportOnce(kDrillLineFaultText, std::to_string(faultyLines_));
    if (refusedElements_ > 0) ReportOnce(kDrillTooManyHolesText, std::to_string(refusedElements_));
    if (droppedContours_ > 0) ReportOnce(kRouteDroppedContourText, std::to_string(droppedContours_));
    if (!toolsWithoutDiameter_.empty()) {
        std::string tools;
        // The set is ordered, so the list is ascending, for example "T3, T7".
        for (int32_t number : toolsWithoutDiameter_) tools += (tools.empty() ? "T" : ", T") + std::to_string(number);
        ReportOnce(kRouteToolWithoutDiameterText, tools);
    }
    // A complete reading answers 1 even if it produced no items.
    return complete ? 1 : 0;
}

}  // namespace kestrix
