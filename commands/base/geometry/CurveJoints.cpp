/*
 * Makes neighbouring members of core curves meet end to end, closes nearly closed curves and lists
 * a curve's characteristic points. The joining functions edit the core objects they are given in
 * place, so appended curves and existing members can both change. An append looks at the kinds of
 * the last member and the new curve, moves or refits one of them to close the joint, adds the new
 * curve and normalises the composite. Rejoining and import joining take a composite apart and
 * rebuild it through that same append, then close the whole where start and end lie within the
 * tolerance. The point collectors and the segment test at the end change nothing.
 */
#include "commands/base/geometry/CurveJoints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/VertexLists.h"
#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/CompositeTailInterface.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/TopoInterfaces.h"
#include "platform/base/Angles.h"

namespace kestrix {

namespace {

using platform::kTwoPi;

using XY = ge::Point2d;
using CurvePtr = CoreCurve;

// Reading and writing core objects ------------------------------------------------------------

double LengthOf(IUxGeCurve2d* curve) {
    double length = 0.0;
    Call(curve, &IUxGeCurve2d::get_length, &length);
    return length;
}

LONG BezierCount(IUxGeBezier* bezier) {
    LONG count = 0;
    Call(bezier, &IUxGeBezier::GetCount, &count);
    return count;
}

// Coordinates are read through a point object from the chain; index has to lie within 0 to
// BezierCount − 1, which the callers check or derive from the count.
XY BezierPoint(IUxGeBezier* bezier, LONG index) {
    com::ComPtr<IUxGePoint2d> point;
    Call(bezier, &IUxGeBezier::GetPoint, index, point.Put());
    return Coordinates(point.Get());
}

void SetBezierPoint(IUxGeBezier* bezier, LONG index, XY p) {
    Call(bezier, &IUxGeBezier::SetPoint, index, NewPoint(p).Get());
}

// Moving the ends of lines, polylines and Bezier chains ------------------------------------------

bool IsStraightOrBezier(UXGEOTYPE kind) {
    // These kinds can have one end moved while the rest of their points stay put; arcs have to be
    // refitted through three points instead, which changes their whole shape.
    return kind == UxLine2dType || kind == UxPolyline2dType || kind == UxBezierCurve2dType;
}

// Moves a Bezier chain's end node (index `node`) to `target`, and its neighbouring control point
// (index `handle`) by the same offset.
void MoveBezierNode(IUxGeBezier* bezier, LONG node, LONG handle, XY target) {
    // Shifting the handle with its node keeps the tangent there: with the node at (10, 0), its
    // handle at (8, 1) and the target (11, 2), the handle goes to (9, 3).
    const LONG count = BezierCount(bezier);
    if (node < 0 || node >= count) return;
    // The old position has to be read before the node is overwritten, since the handle's offset is
    // target minus old.
    const XY old = BezierPoint(bezier, node);
    SetBezierPoint(bezier, node, target);
    // A chain of one point has no handle (index 1 or −1), so just its node moves.
    if (handle < 0 || handle >= count) return;
    const XY h = BezierPoint(bezier, handle);
    SetBezierPoint(bezier, handle, {h.x + target.x - old.x, h.y + target.y - old.y});
}

// The start (atStart) or the end of a line, polyline or Bezier chain moves to `target`.
void MoveEnd(IUxGeCurve2d* curve, UXGEOTYPE kind, bool atStart, XY target) {
    switch (kind) {
    case UxLine2dType: {
        const auto line = As<IUxGeLineSeg2d>(curve);
        XY s, e;
        // The setter takes all four coordinates, so the end that stays is read and written back
        // unchanged.
        Call(line, &IUxGeLineSeg2d::get, &s.x, &s.y, &e.x, &e.y);
        (atStart ? s : e) = target;
        Call(line, &IUxGeLineSeg2d::set, s.x, s.y, e.x, e.y);
        break;
    }
    case UxPolyline2dType: {
        const auto polyline = As<IUxGePolyline2d>(curve);
        LONG count = 0;
        Call(polyline, &IUxGePolyline2d::numFitPoints, &count);
        if (count > 0) Call(polyline, &IUxGePolyline2d::setFitPointAt, atStart ? 0 : count - 1, NewPoint(target).Get());
        break;
    }
    case UxBezierCurve2dType: {
        const auto bezier = As<IUxGeBezier>(curve);
        // For an empty chain last is −1, which MoveBezierNode turns away before any point is
        // touched.
        const LONG last = BezierCount(bezier.Get()) - 1;
        if (atStart)
            MoveBezierNode(bezier.Get(), 0, 1, target);
        else
            MoveBezierNode(bezier.Get(), last, last - 1, target);
        break;
    }
    default:
        break;
    }
}

void MoveStartTo(IUxGeCurve2d* curve, UXGEOTYPE kind, XY target) { MoveEnd(curve, kind, true, target); }
void MoveEndTo(IUxGeCurve2d* curve, UXGEOTYPE kind, XY target) { MoveEnd(curve, kind, false, target); }

// Arcs --------------------------------------------------------------------------------------------

// b moved by whole turns into [low, low + 2π]; beyond the upper end by no more than 1e-10 still
// counts as inside.
double IntoTurnFrom(double b, double low) {
    // With low = 0, b = −π/2 gives floor(−0.25) = −1 and becomes 3π/2; b = 5π/2 gives floor(1.25)
    // = 1 and becomes π/2.
    double moved = b - std::floor((b - low) / kTwoPi) * kTwoPi;
    // The subtraction above can round to just outside the turn, so both bounds are checked again.
    if (moved < low) moved += kTwoPi;
    if (moved > low + kTwoPi + 1e-10) moved -= kTwoPi;
    return moved;
}

// The arc's end angle as the arc runs from its start angle a: within one turn after a
// counter-clockwise, within one turn before it clockwise.
double RunningEndAngle(double a, double b, bool clockwise) {
    const double d = std::fabs(a - b);
    // k counts half turns but is always even, so k·π is a whole number of turns. The 1e-6 lets a
    // difference just short of a turn count as that turn: d = 2π − 1e-12 gives k = 2 and passes
    // the test below, where plain truncation would give k = 0 and miss the full circle.
    const double k = 2.0 * std::trunc((d + 1e-6) / kTwoPi);
    // Equal angles (d = 0) also count as a full circle, so an arc that ends at its start angle
    // runs one whole turn, not none.
    const bool fullCircle = std::fabs(d - k * std::numbers::pi) < 1e-10;
    // Clockwise from a = 0 to b = π/2 the arc runs three quarters of a turn backwards: b is moved
    // into [−2π, 0] and becomes −3π/2.
    if (clockwise) return fullCircle ? a - kTwoPi : IntoTurnFrom(b, a - kTwoPi);
    return fullCircle ? a + kTwoPi : IntoTurnFrom(b, a);
}

// The middle point has to be taken from the arc before this call, as it keeps the bulge of the old
// shape while one end moves. Callers pass ArcMidPoint as an argument, so it is worked out first.
void SetThroughThreePoints(IUxGeCircArc2d* arc, XY start, IUxGePoint2d* middle, XY end) {
    Call(arc, &IUxGeCircArc2d::set3Point, NewPoint(start).Get(), middle, NewPoint(end).Get());
}

double RadiusOf(IUxGeCircArc2d* arc) {
    double radius = 0.0;
    Call(arc, &IUxGeCircArc2d::get_radius, &radius);
    return radius;
}

// Appending, one function per kind of the appended curve ------------------------------------------

// A circular arc C after the last member L, which ends at e.
void JoinCircularArc(IUxGeCurve2d* last, UXGEOTYPE lastKind, XY e, IUxGeCurve2d* curve) {
    const XY cs = StartOf(curve), ce = EndOf(curve);
    const auto arc = As<IUxGeCircArc2d>(curve);
    // A straight or Bezier member gives way to the arc: its end moves to the arc's start and the
    // arc keeps its shape.
    if (IsStraightOrBezier(lastKind)) {
        MoveEndTo(last, lastKind, cs);
    } else if (lastKind == UxEllipArc2dType) {
        // The ellipse stays; the new circular arc is refitted to begin at e, through its old
        // middle point, with its own end unchanged.
        SetThroughThreePoints(arc.Get(), e, ArcMidPoint(arc.Get()).Get(), ce);
    } else if (lastKind == UxCircArc2dType) {
        // The larger arc gives way: its shape changes least when its end moves.
        const auto lastArc = As<IUxGeCircArc2d>(last);
        // With a last arc of radius 5 and a new one of radius 20, the new arc is refitted to begin
        // at e; with equal radii the last one is refitted to end at cs.
        if (RadiusOf(lastArc.Get()) < RadiusOf(arc.Get()))
            SetThroughThreePoints(arc.Get(), e, ArcMidPoint(arc.Get()).Get(), ce);
        else
            SetThroughThreePoints(lastArc.Get(), StartOf(last), ArcMidPoint(lastArc.Get()).Get(), cs);
    }
}

// An elliptical arc C after the last member L.
void JoinEllipticalArc(IUxGeCompositeCurve2d* composite, IUxGeCurve2d* last, UXGEOTYPE lastKind, IUxGeCurve2d* curve) {
    // The appended ellipse itself is not changed in any branch; the member before it gives way.
    const XY cs = StartOf(curve);
    if (IsStraightOrBezier(lastKind)) {
        MoveEndTo(last, lastKind, cs);
    } else if (lastKind == UxCircArc2dType) {
        const auto lastArc = As<IUxGeCircArc2d>(last);
        SetThroughThreePoints(lastArc.Get(), StartOf(last), ArcMidPoint(lastArc.Get()).Get(), cs);
    } else if (lastKind == UxEllipArc2dType) {
        // Two ellipses cannot be bent onto each other; the last one becomes its Bezier chain,
        // which keeps its place as it is.
        const auto topo = CreateCoreObject<ITopo>(CLSID_Topo);
        com::ComPtr<IUxGeBezier> chain;
        // The chain is made while the ellipse is still a member; then the ellipse is taken off the
        // end and the chain added in its place, so the caller's later append of the new curve
        // follows the chain.
        Call(topo, &ITopo::ConvertEllipse2Bezier, As<IUxGeEllipArc2d>(last).Get(), chain.Put());
        Call(composite, &IUxGeCompositeCurve2d::DeleteEndCurve);
        AddMember(composite, QueryCore<IUxGeCurve2d>(chain).Get());
    }
}

// A Bezier chain C after the last member L, which ends at e. True when C was merged into L.
bool JoinBezier(IUxGeCurve2d* last, UXGEOTYPE lastKind, XY e, IUxGeCurve2d* curve) {
    const auto chain = As<IUxGeBezier>(curve);
    if (lastKind != UxBezierCurve2dType) {
        // The chain's first control point moves along with its start, so the direction in which it
        // leaves the joint is kept.
        MoveStartTo(curve, UxBezierCurve2dType, e);
        return false;
    }
    const auto lastChain = As<IUxGeBezier>(last);
    const LONG count = BezierCount(chain.Get());
    // Point 0 is skipped because the end node of L takes its role: four points joined to four give
    // seven, which is two cubic spans sharing a node. The remaining points keep their coordinates,
    // so any gap is taken up by the first span of C.
    for (LONG i = 1; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        Call(chain, &IUxGeBezier::GetPoint, i, point.Put());
        Call(lastChain, &IUxGeBezier::AddPoint, point.Get());
    }
    return true;
}

// Normalising after an append. `from` 0 normalises every member; a positive `from` says that the
// members before it are as the composite's last normalisation left them, which holds when one
// caller built the whole composite from empty, since an append changes no member before the one
// that was last when it began.
void NormalizeAfterAppend(IUxGeCompositeCurve2d* composite, LONG from) {
    if (from > 0) {
        // The tail interface is asked for at run time; a composite that does not offer it is
        // normalised as a whole below.
        if (const auto tail = com::ComPtr<IUxGeCompositeCurve2d>(composite).As<IUxGeCompositeTail>()) {
            Call(tail, &IUxGeCompositeTail::NormalizeFrom, from);
            return;
        }
    }
    NormalizeComposite(composite);
}

// Declared ahead because the two functions call each other: a composite is appended through its
// first member, which goes back through the general append.
void AppendToComposite(IUxGeCompositeCurve2d* composite, IUxGeCurve2d* curve, bool builtHere);

void AppendComposite(IUxGeCompositeCurve2d* composite, IUxGeCurve2d* curve, bool builtHere) {
    const auto other = As<IUxGeCompositeCurve2d>(curve);
    // Checked before anything is changed, so a refused call leaves the composite as it was.
    if (com::SameObject(other.Get(), composite))
        throw com::ComError(E_INVALIDARG, IID_IUxGeCompositeCurve2d, "A composite curve cannot be appended to itself.");
    // The index of the member that is last before the append, the earliest one the join can alter:
    // five members give 4. With a single member it is 0, which normalises everything.
    const LONG from = builtHere ? std::max<LONG>(MemberCount(composite) - 1, 0) : 0;
    NormalizeAfterAppend(composite, from);
    // The appended composite is normalised in place too, so the caller's object changes even
    // though its members are then added here.
    NormalizeComposite(other.Get());
    const std::vector<CurvePtr> members = Members(other.Get());
    if (members.empty()) return;
    // Just the first member needs fitting to the end of this composite; the others follow each
    // other as they did in their own composite and are added unchanged.
    AppendToComposite(composite, members.front().Get(), builtHere);
    for (size_t i = 1; i < members.size(); ++i) AddMember(composite, members[i].Get());
    // The append above normalised before the remaining members were added, so the tail has to be
    // normalised again to take them in.
    NormalizeAfterAppend(composite, from);
}

// AppendCurveToComposite; `builtHere` when the caller appended every member of the composite
// from empty (see NormalizeAfterAppend).
void AppendToComposite(IUxGeCompositeCurve2d* composite, IUxGeCurve2d* curve, bool builtHere) {
    if (!composite || !curve) return;
    const UXGEOTYPE kind = KindOf(curve);
    const LONG count = MemberCount(composite);
    // The first member has nothing to join to, so it goes in unchanged and whatever its kind, even
    // one that the switch below would leave out.
    if (count == 0) {
        AddMember(composite, curve);
        return;
    }
    if (kind == UxCompositeCurve2dType) {
        AppendComposite(composite, curve, builtHere);
        return;
    }
    // The joins below may change or replace the last member, so normalising has to start at it and
    // not at the new one.
    const LONG from = builtHere ? count - 1 : 0;
    const CurvePtr last = Member(composite, count - 1);
    const UXGEOTYPE lastKind = KindOf(last.Get());
    const XY e = EndOf(last.Get());
    switch (kind) {
    case UxLine2dType:
    case UxPolyline2dType:
        // An appended line or polyline gives way itself: its first point moves to e and the
        // existing members stay as they are.
        MoveStartTo(curve, kind, e);
        break;
    case UxCircArc2dType:
        JoinCircularArc(last.Get(), lastKind, e, curve);
        break;
    case UxEllipArc2dType:
        JoinEllipticalArc(composite, last.Get(), lastKind, curve);
        break;
    case UxBezierCurve2dType:
        // After a merge the last chain already holds the new points; adding the curve as well
        // would put that stretch in twice.
        if (JoinBezier(last.Get(), lastKind, e, curve)) {
            NormalizeAfterAppend(composite, from);
            return;
        }
        break;
    default:
        return;  // points, NURBS curves and envelopes are not appended
    }
    AddMember(composite, curve);
    NormalizeAfterAppend(composite, from);
}

// Rejoining -----------------------------------------------------------------------------------------

void CleanPolyline(IUxGeCurve2d* curve, double tol) {
    const auto polyline = As<IUxGePolyline2d>(curve);
    const std::vector<XY> points = PolylinePoints(polyline.Get());
    // One or two points are left alone, since removing a duplicate there would leave no segment.
    if (points.size() < 3) return;
    std::vector<XY> kept = points;
    RemoveNearDuplicates(kept, tol);
    if (kept.size() == points.size()) return;
    // When all points fall together into one, the original first and last are kept so that the
    // polyline still has two points.
    if (kept.size() == 1) kept = {points.front(), points.back()};
    Call(polyline, &IUxGePolyline2d::Clear);
    for (const XY& p : kept) Call(polyline, &IUxGePolyline2d::Add, p.x, p.y);
}

// Members are dropped until their lengths together pass tol; the member that passes it stays.
std::vector<CurvePtr> MembersLongerTogetherThan(IUxGeCompositeCurve2d* composite, double tol) {
    std::vector<CurvePtr> kept;
    // With tol 0.1 and lengths 0.04, 0.05, 0.03 and 5, the sums run 0.04, 0.09, 0.12: the first
    // two are dropped, the third stays and resets the sum, and the fourth stays by its own length.
    // A sum equal to tol does not pass, and short members left at the end are dropped.
    double sum = 0.0;
    for (CurvePtr& member : Members(composite)) {
        sum += LengthOf(member.Get());
        if (sum > tol) {
            kept.push_back(std::move(member));
            sum = 0.0;
        }
    }
    return kept;
}

// Dropping short members opens gaps; putting the rest back one by one through the append closes
// them by moving or refitting neighbours.
void RejoinComposite(IUxGeCompositeCurve2d* composite, double tol) {
    NormalizeComposite(composite);
    const std::vector<CurvePtr> kept = MembersLongerTogetherThan(composite, tol);
    for (const CurvePtr& member : kept)
        if (KindOf(member.Get()) == UxPolyline2dType) CleanPolyline(member.Get(), tol);
    // When all members together are too short, the composite keeps them instead of being emptied.
    if (!kept.empty()) {
        // The count is read once before the loop because each deletion shortens the composite.
        const LONG count = MemberCount(composite);
        for (LONG i = 0; i < count; ++i) Call(composite, &IUxGeCompositeCurve2d::DeleteEndCurve);
        // The composite is empty at this point, so the append treats it as built from empty and
        // can limit each normalising to the tail.
        AppendCurvesToComposite(composite, kept);
    }
    CloseNearlyClosedCurve(composite, tol);
}

// Joining the gaps of imported curves ------------------------------------------------------------

double Gap(XY a, XY b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A gap of exactly 0 needs no work and one above tol is left open; with tol 0.1, 0.05 is joined
// while 0 and 0.5 are not.
bool JoinsGap(double gap, double tol) { return gap > 0.0 && gap <= tol; }

// Whether closing the composite would fold its only member onto itself: a line or an arc has no
// room to close, nor a polyline of two points.
bool ClosingFoldsOnItself(IUxGeCompositeCurve2d* composite) {
    if (MemberCount(composite) != 1) return false;
    const CurvePtr only = Member(composite, 0);
    switch (KindOf(only.Get())) {
    case UxLine2dType:
    case UxCircArc2dType:
    case UxEllipArc2dType:
        return true;
    case UxPolyline2dType:
        // Moving one end of a two-point polyline onto the other would leave a segment of no
        // length; from three points on, a real outline can close.
        return PolylinePoints(As<IUxGePolyline2d>(only.Get()).Get()).size() < 3;
    default:
        return false;
    }
}

// The kinds that AppendToComposite joins; it leaves the others out, which here would lose them.
bool IsJoinable(UXGEOTYPE kind) {
    return IsStraightOrBezier(kind) || kind == UxCircArc2dType || kind == UxEllipArc2dType ||
           kind == UxCompositeCurve2dType;
}

// Unlike RejoinComposite, this keeps short members and polyline points, and alters neighbours just
// where the gap between them passes JoinsGap.
void JoinMemberGaps(IUxGeCompositeCurve2d* composite, double tol) {
    NormalizeComposite(composite);
    const std::vector<CurvePtr> members = Members(composite);
    if (members.size() > 1) {
        // The members are held in the list above while the composite is emptied, then go back in
        // their old order.
        for (LONG i = MemberCount(composite); i > 0; --i) Call(composite, &IUxGeCompositeCurve2d::DeleteEndCurve);
        AddMember(composite, members.front().Get());
        for (size_t i = 1; i < members.size(); ++i) {
            // The last member is fetched anew each round, because an append may merge the new
            // curve into it or replace an ellipse by its chain.
            const CurvePtr last = Member(composite, MemberCount(composite) - 1);
            if (JoinsGap(Gap(EndOf(last.Get()), StartOf(members[i].Get())), tol) &&
                IsJoinable(KindOf(members[i].Get())))
                AppendToComposite(composite, members[i].Get(), true);
            else
                AddMember(composite, members[i].Get());
        }
    }
    // This also ends the work for a lone line or arc, whose start would otherwise be pulled onto
    // its own end when shorter than tol.
    if (MemberCount(composite) == 0 || ClosingFoldsOnItself(composite)) return;
    const auto whole = QueryCore<IUxGeCurve2d>(com::ComPtr<IUxGeCompositeCurve2d>(composite));
    if (JoinsGap(Gap(StartOf(whole.Get()), EndOf(whole.Get())), tol)) CloseNearlyClosedCurve(composite, tol);
}

// Characteristic points --------------------------------------------------------------------------

void AppendBezierNodes(IUxGeBezier* bezier, std::vector<XY>& points) {
    // Just the span ends are listed; the control points between them usually lie off the curve.
    for (int32_t node : GetBezierSpans(bezier)) points.push_back(BezierPoint(bezier, node));
}

void AppendCompositePoints(IUxGeCompositeCurve2d* composite, bool jointsOnce, std::vector<XY>& points);

// The characteristic points of one curve; nothing for the kinds that have none here.
void AppendCurvePoints(IUxGeCurve2d* curve, bool jointsOnce, std::vector<XY>& points) {
    switch (KindOf(curve)) {
    case UxLine2dType:
    case UxEllipArc2dType:
        points.push_back(StartOf(curve));
        points.push_back(EndOf(curve));
        break;
    case UxPolyline2dType: {
        const std::vector<XY> vertices = PolylinePoints(As<IUxGePolyline2d>(curve).Get());
        points.insert(points.end(), vertices.begin(), vertices.end());
        break;
    }
    case UxCircArc2dType:
        points.push_back(StartOf(curve));
        points.push_back(Coordinates(ArcMidPoint(As<IUxGeCircArc2d>(curve).Get()).Get()));
        points.push_back(EndOf(curve));
        break;
    case UxCompositeCurve2dType:
        AppendCompositePoints(As<IUxGeCompositeCurve2d>(curve).Get(), jointsOnce, points);
        break;
    case UxBezierCurve2dType:
        AppendBezierNodes(As<IUxGeBezier>(curve).Get(), points);
        break;
    default:
        break;
    }
}

void AppendCompositePoints(IUxGeCompositeCurve2d* composite, bool jointsOnce, std::vector<XY>& points) {
    bool first = true;
    for (const CurvePtr& member : Members(composite)) {
        // Each member's points are gathered apart so that the first can be left out before they
        // join the list.
        std::vector<XY> own;
        AppendCurvePoints(member.Get(), jointsOnce, own);
        // The skip goes by position and compares no coordinates: lines (0, 0) to (1, 0) and (1, 0)
        // to (1, 1) give three points with jointsOnce and four without.
        const size_t skip = jointsOnce && !first && !own.empty() ? 1 : 0;
        points.insert(points.end(), own.begin() + static_cast<std::ptrdiff_t>(skip), own.end());
        first = false;
    }
}

com::ComPtr<IUxGePoint2dArray> CompositePoints(IUxGeCompositeCurve2d* composite, bool jointsOnce) {
    std::vector<XY> points;
    // A null composite gives an empty array, not a null one.
    if (composite) AppendCompositePoints(composite, jointsOnce, points);
    return NewPointArray(points);
}

}  // namespace

// The middle lies halfway along the direction of travel, which needs the running end angle. For a
// counter-clockwise arc from 3π/2 to π/2 the end becomes 5π/2 and the middle 2π; averaging the raw
// angles would give π, on the opposite side of the circle.
com::ComPtr<IUxGePoint2d> ArcMidPoint(IUxGeCircArc2d* arc) {
    com::ComPtr<IUxGePoint2d> center;
    Call(arc, &IUxGeCircArc2d::get_center, center.Put());
    VARIANT_BOOL clockwise = VARIANT_FALSE;
    double a = 0.0, b = 0.0, radius = 0.0;
    Call(arc, &IUxGeCircArc2d::get_isClockWise, &clockwise);
    Call(arc, &IUxGeCircArc2d::startAng, &a);
    Call(arc, &IUxGeCircArc2d::endAng, &b);
    Call(arc, &IUxGeCircArc2d::get_radius, &radius);
    const double middle = (a + RunningEndAngle(a, b, clockwise != VARIANT_FALSE)) / 2.0;
    const XY c = Coordinates(center.Get());
    // The point object received for the centre is reused for the result, so the centre's
    // coordinates are copied out first.
    Call(center, &IUxGePoint2d::set, c.x + radius * std::cos(middle), c.y + radius * std::sin(middle));
    return center;
}

void AppendCurveToComposite(IUxGeCompositeCurve2d* composite, IUxGeCurve2d* curve) {
    // Nothing is known here about how the composite was built, so every member is normalised after
    // the append.
    AppendToComposite(composite, curve, false);
}

void AppendCurvesToComposite(IUxGeCompositeCurve2d* composite, const std::vector<CoreCurve>& curves) {
    if (!composite) return;
    // Taken once before the loop: after the first append the count is no longer 0, though all
    // members still come from this call.
    const bool builtHere = MemberCount(composite) == 0;
    for (const CoreCurve& curve : curves) AppendToComposite(composite, curve.Get(), builtHere);
}

void CloseNearlyClosedCurve(IUxGeCompositeCurve2d* composite, double tol) {
    if (!composite || MemberCount(composite) == 0) return;
    const auto whole = QueryCore<IUxGeCurve2d>(com::ComPtr<IUxGeCompositeCurve2d>(composite));
    const auto startPoint = StartPointOf(whole.Get()), endPoint = EndPointOf(whole.Get());
    double distance = 0.0;
    Call(startPoint, &IUxGePoint2d::distanceTo, endPoint.Get(), &distance);
    // Written as a negation so that a distance that is not a number also leaves the curve open.
    if (!(distance <= tol)) return;
    // Both ends are read before any member moves, so the branches below work with the original
    // positions.
    const XY s = Coordinates(startPoint.Get()), e = Coordinates(endPoint.Get());
    const CurvePtr first = Member(composite, 0);
    const CurvePtr last = Member(composite, MemberCount(composite) - 1);
    const UXGEOTYPE firstKind = KindOf(first.Get()), lastKind = KindOf(last.Get());
    if (IsStraightOrBezier(firstKind)) {
        // The first member gives way whatever the last one is, so the closing point is the old end
        // of the curve.
        MoveStartTo(first.Get(), firstKind, e);
    } else if (firstKind == UxCircArc2dType) {
        if (IsStraightOrBezier(lastKind)) {
            MoveEndTo(last.Get(), lastKind, s);
        } else if (lastKind == UxCircArc2dType || lastKind == UxEllipArc2dType) {
            const auto arc = As<IUxGeCircArc2d>(first.Get());
            // The first arc is refitted to begin where the last member ends; its old middle point
            // and its own end hold the rest of its shape.
            SetThroughThreePoints(arc.Get(), EndOf(last.Get()), ArcMidPoint(arc.Get()).Get(), EndOf(first.Get()));
        }
    } else if (firstKind == UxEllipArc2dType) {
        // A first ellipse is not altered; a straight, Bezier or circular last member is brought to
        // its start instead, and an elliptical last member stays as it is.
        if (IsStraightOrBezier(lastKind)) {
            MoveEndTo(last.Get(), lastKind, s);
        } else if (lastKind == UxCircArc2dType) {
            const auto arc = As<IUxGeCircArc2d>(last.Get());
            SetThroughThreePoints(arc.Get(), StartOf(last.Get()), ArcMidPoint(arc.Get()).Get(), s);
        }
    }
}

void RejoinCurve(IUxGeCurve2d* curve, double tol) {
    if (!curve) return;
    switch (KindOf(curve)) {
    case UxCompositeCurve2dType:
        RejoinComposite(As<IUxGeCompositeCurve2d>(curve).Get(), tol);
        break;
    case UxPolyline2dType: {
        // The polyline is put into a composite that lives just for this call, so it takes the same
        // path of cleaning and closing as a composite's members.
        const auto wrapper = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
        AddMember(wrapper.Get(), curve);
        RejoinComposite(wrapper.Get(), tol);
        break;
    }
    default:
        break;
    }
}

void CombineImportedCurves(IUxGeCurve2d* curve, double tol) {
    if (!curve) return;
    switch (KindOf(curve)) {
    case UxCompositeCurve2dType:
        JoinMemberGaps(As<IUxGeCompositeCurve2d>(curve).Get(), tol);
        break;
    case UxLine2dType:
    case UxPolyline2dType:
    case UxCircArc2dType:
    case UxEllipArc2dType:
    case UxBezierCurve2dType: {
        // A single curve has no inner gaps, so the wrapper serves to close it on itself, which
        // ClosingFoldsOnItself leaves to polylines of three or more points and Bezier chains.
        const auto wrapper = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
        AddMember(wrapper.Get(), curve);
        JoinMemberGaps(wrapper.Get(), tol);
        break;
    }
    default:
        break;
    }
}

// Returns the indices of the nodes where spans meet, not the spans themselves: 4 points give 0, 3
// and 7 give 0, 3, 6. Points after the last full span are passed over, so 6 points also give 0, 3.
std::vector<int32_t> GetBezierSpans(IUxGeBezier* bezier) {
    std::vector<int32_t> nodes;
    if (!bezier) return nodes;
    const LONG count = BezierCount(bezier);
    // An empty chain has no node 0 to list.
    for (LONG i = 0; count > 0 && i <= (count - 1) / 3; ++i) nodes.push_back(3 * i);
    return nodes;
}

com::ComPtr<IUxGePoint2dArray> CollectCurvePoints(IUxGeCompositeCurve2d* composite) {
    // Each member gives its full list, so a joint between two members appears twice.
    return CompositePoints(composite, false);
}

com::ComPtr<IUxGePoint2dArray> CollectCurvePointsJoined(IUxGeCompositeCurve2d* composite) {
    return CompositePoints(composite, true);
}

com::ComPtr<IUxGePoint2dArray> CurveSnapPoints(IUxGeCurve2d* curve) {
    std::vector<XY> points;
    if (curve) AppendCurvePoints(curve, false, points);
    return NewPointArray(points);
}

int32_t SegmentsCrossStrictly(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    // The cross product of the two directions, 0 for parallel segments, for segments on one line
    // and for a segment of no length; all of these count as not crossing.
    const double den = (y2 - y1) * (x4 - x3) - (x2 - x1) * (y4 - y3);
    if (den == 0.0) return 0;
    // t and u are the positions of the crossing along the first and second segment, 0 at the start
    // and 1 at the end. For (0, 0) to (2, 2) and (0, 2) to (2, 0), den is 8 and both are 0.5, so
    // the answer is 1.
    const double t = ((x4 - x3) * (y3 - y1) - (y4 - y3) * (x3 - x1)) / den;
    const double u = ((x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1)) / den;
    // The bounds are strict, so segments that merely touch at an end do not cross: with (1, 1) to
    // (2, 0) as the second segment, u is 0 and the answer is 0.
    return t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0 ? 1 : 0;
}

}  // namespace kestrix
