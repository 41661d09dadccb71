// Node deletion: the rebuild of a composite without its deleted nodes, and the tool's Delete key.
#include "commands/edit/nodes/NodeDeletion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/nodes/BezierNodes.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "core/interfaces/OperationInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// Points closer than this are one point.
constexpr double kDeletedNodeCoincidence = 1e-6;
// A Bezier parameter this close to a whole number lies on an anchor.
constexpr double kDeletedNodeOnAnchor = 1e-5;
// Added to a Bezier parameter before it is cut to a whole number, so that a value just below an
// anchor counts to the span that begins there.
constexpr double kDeletedNodeRounding = 1e-6;

double NodeDistance(ge::Point2d a, ge::Point2d b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What is left of a member: a curve or a loose point.
struct NodePiece {
    // A null curve marks the piece as a loose point; `point` has a meaning only then.
    CoreCurve curve;
    ge::Point2d point;
};

CoreCurve NewBridgeLine(ge::Point2d from, ge::Point2d to) {
    auto line = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    Call(line, &IUxGeLineSeg2d::set, from.x, from.y, to.x, to.y);
    return QueryCore<IUxGeCurve2d>(line);
}

CoreCurve NewRunPolyline(const std::vector<ge::Point2d>& points) {
    auto polyline = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    Call(polyline, &IUxGePolyline2d::setWithPointArray, NewPointArray(points).Get());
    return QueryCore<IUxGeCurve2d>(polyline);
}

// Writes the shortened vertex list back into the member object itself, so the caller's curve
// changes. With vertices 0 to 4 and {1, 3} deleted, 0, 2 and 4 stay in order. An index beyond the
// last vertex matches nothing and is ignored.
void AppendPolylineRest(IUxGeCurve2d* member, const std::set<int32_t>& deleted, std::vector<NodePiece>* pieces) {
    const auto polyline = As<IUxGePolyline2d>(member);
    const std::vector<ge::Point2d> points = PolylinePoints(polyline.Get());
    // One pass over the vertices instead of a removal per deleted vertex: a selection may hold
    // every other vertex of a very long polyline.
    std::vector<ge::Point2d> kept;
    kept.reserve(points.size());
    for (size_t v = 0; v < points.size(); ++v)
        if (!deleted.count(static_cast<int32_t>(v))) kept.push_back(points[v]);
    if (kept.size() >= 2) {
        Call(polyline, &IUxGePolyline2d::setWithPointArray, NewPointArray(kept).Get());
        pieces->push_back({CoreCurve(member), {}});
    } else if (kept.size() == 1) {
        pieces->push_back({nullptr, kept.front()});
    }
}

void AppendArcRest(IUxGeCurve2d* member, const std::set<int32_t>& deleted, std::vector<NodePiece>* pieces) {
    // Index 0 is the start, 1 the middle of the arc and 2 its end, the numbering that `deleted`
    // must use.
    const ge::Point2d nodes[3] = {StartOf(member), Coordinates(ArcMidPoint(As<IUxGeCircArc2d>(member).Get()).Get()),
                                  EndOf(member)};
    std::vector<ge::Point2d> left;
    for (int32_t n = 0; n < 3; ++n)
        if (!deleted.count(n)) left.push_back(nodes[n]);
    // Both sizes are compared because an index outside 0 to 2 enlarges `deleted` without
    // shortening `left`. For {1, 5} the sizes are 2 and 2, neither test holds and the arc leaves
    // no piece.
    if (deleted.size() == 2 && left.size() == 1) pieces->push_back({nullptr, left.front()});
    if (deleted.size() == 1 && left.size() == 2) pieces->push_back({NewBridgeLine(left[0], left[1]), {}});
}

// The indices in `deleted` count all points of the chain, so anchors are 0, 3, 6 and the points
// between them are handles. Deleting anchor 3 of seven points erases 2, 3 and 4; the old points 0,
// 1, 5 and 6 remain as one span with the outer handles of the former two.
void AppendBezierRest(IUxGeCurve2d* member, const std::set<int32_t>& deleted, std::vector<NodePiece>* pieces) {
    const auto bezier = As<IUxGeBezier>(member);
    std::vector<ge::Point2d> points = BezierPoints(bezier.Get());
    const auto removeAt = [&](size_t index, size_t times) {
        for (size_t k = 0; k < times && index < points.size(); ++k)
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(index));
    };
    // Highest index first: an erasure shifts only the points behind it, so the smaller indices
    // still to come stay right. Deleting {3, 6} of seven points first cuts off 4 to 6, which makes
    // 3 the last anchor; then 1 to 3 go and point 0 is left.
    for (auto anchor = deleted.rbegin(); anchor != deleted.rend(); ++anchor) {
        const auto p = static_cast<size_t>(*anchor);
        if (points.empty()) break;
        if (p == 0) {
            if (points.size() >= 3) {
                removeAt(0, 3);
            } else if (points.size() == 2) {
                removeAt(1, 1);
                removeAt(0, 1);
            } else {
                removeAt(0, 1);
            }
        } else if (p < points.size() - 1) {
            removeAt(p - 1, 3);
        } else {
            // The last anchor and the two control points before it.
            for (size_t back = 0; back < 3 && back <= p; ++back) removeAt(p - back, 1);
        }
    }
    // The member is refilled in place, which works because its points were read into `points`
    // beforehand. This happens even when fewer than four remain and the member is not kept as a
    // piece.
    Call(bezier, &IUxGeBezier::Clear);
    for (const ge::Point2d point : points) Call(bezier, &IUxGeBezier::Add, point.x, point.y);
    if (points.size() >= 4)
        pieces->push_back({CoreCurve(member), {}});
    else if (!points.empty())
        pieces->push_back({nullptr, points.front()});
}

// What is left of the member after its nodes in `deleted` are gone.
void AppendMemberRest(IUxGeCurve2d* member, const std::set<int32_t>& deleted, std::vector<NodePiece>* pieces) {
    switch (KindOf(member)) {
    case UxLine2dType:
        // Node 0 is the start and node 1 the end, so the survivor is the opposite end. With both
        // deleted the segment leaves no piece.
        if (deleted.size() == 1) pieces->push_back({nullptr, deleted.count(1) ? StartOf(member) : EndOf(member)});
        break;
    case UxPolyline2dType:
        AppendPolylineRest(member, deleted, pieces);
        break;
    case UxCircArc2dType:
        AppendArcRest(member, deleted, pieces);
        break;
    case UxBezierCurve2dType:
        AppendBezierRest(member, deleted, pieces);
        break;
    default:
        // An elliptical arc, or any other kind, goes whole.
        break;
    }
}

// Appends the point to a run of loose points: a point within 1e-6 of the last one replaces it.
void AppendRunPoint(std::vector<ge::Point2d>* run, ge::Point2d point) {
    // The newer point wins, so a run that closes on the start of the next curve ends exactly there
    // and needs no bridge.
    if (!run->empty() && NodeDistance(run->back(), point) < kDeletedNodeCoincidence)
        run->back() = point;
    else
        run->push_back(point);
}

// The pieces in order as one member list: runs of loose points chained into polylines with their
// neighbours' ends.
std::vector<CoreCurve> ChainPieces(const std::vector<NodePiece>& pieces) {
    // Walks the pieces once; a run of loose points takes in the end of the member before it and
    // the start of the curve after it. A line ending at (1,0), a loose point (2,0) and a curve
    // starting at (3,0) give the polyline (1,0), (2,0), (3,0) between the two curves.
    std::vector<CoreCurve> members;
    for (size_t i = 0; i < pieces.size();) {
        if (pieces[i].curve) {
            members.push_back(pieces[i++].curve);
            continue;
        }
        std::vector<ge::Point2d> run;
        if (members.empty()) {
            run.push_back(pieces[i].point);
        } else {
            run.push_back(EndOf(members.back().Get()));
            // Here the first loose point is dropped when it coincides, not swapped in, so the run
            // begins on the exact end of the previous member.
            if (NodeDistance(run.back(), pieces[i].point) > kDeletedNodeCoincidence) run.push_back(pieces[i].point);
        }
        for (++i; i < pieces.size() && !pieces[i].curve; ++i) AppendRunPoint(&run, pieces[i].point);
        if (i < pieces.size()) AppendRunPoint(&run, StartOf(pieces[i].curve.Get()));
        // A run that shrank to one point has no length and adds no member. If there are only
        // coincident loose points, the result is therefore empty, which DeleteCompositeNodes()
        // tests for.
        if (run.size() > 1) members.push_back(NewRunPolyline(run));
    }
    // Gaps between consecutive members are bridged by straight lines.
    for (size_t n = members.size(); n-- > 1;) {
        const ge::Point2d end = EndOf(members[n - 1].Get());
        const ge::Point2d start = StartOf(members[n].Get());
        if (NodeDistance(end, start) > kDeletedNodeCoincidence)
            members.insert(members.begin() + static_cast<std::ptrdiff_t>(n), NewBridgeLine(end, start));
    }
    return members;
}

void RemoveAllMembers(IUxGeCompositeCurve2d* composite) {
    // The count is read once and counted down, so the loop ends even if a removal should not
    // shorten the list.
    for (LONG count = MemberCount(composite); count > 0; --count)
        Call(composite, &IUxGeCompositeCurve2d::DeleteEndCurve);
}

}  // namespace

// The selection comes by value because CompleteJointNodes() extends it with the matching node of
// the neighbouring member; the caller's own list stays as it was.
int32_t DeleteCompositeNodes(IUxGeCompositeCurve2d* composite, NodeSelection selection) {
    if (selection.empty()) return 0;
    CompleteJointNodes(composite, &selection);
    std::map<int32_t, std::set<int32_t>> deleted;
    // Records with the same key are merged and repeated nodes collapse. The set also keeps the
    // nodes sorted, which the backward walk in AppendBezierRest() depends on.
    for (const KeyedPointList& record : selection) deleted[record.key].insert(record.items.begin(), record.items.end());
    std::vector<NodePiece> pieces;
    const std::vector<CoreCurve> members = Members(composite);
    for (size_t k = 0; k < members.size(); ++k) {
        const auto nodes = deleted.find(static_cast<int32_t>(k));
        if (nodes == deleted.end() || nodes->second.empty())
            pieces.push_back({members[k], {}});
        else
            AppendMemberRest(members[k].Get(), nodes->second, &pieces);
    }
    // Leaves before the member list is emptied. One curve piece alone is enough to go on; one
    // loose point is not.
    if (pieces.empty() || (pieces.size() == 1 && !pieces.front().curve)) return 1;
    const std::vector<CoreCurve> rebuilt = ChainPieces(pieces);
    // Only now may the old members go: the pieces still refer to them, and ChainPieces() had to
    // read their ends.
    RemoveAllMembers(composite);
    if (rebuilt.empty()) return 1;
    for (const CoreCurve& member : rebuilt) AddMember(composite, member.Get());
    return 0;
}

bool IsClosedThreePointPath(IUxGeCompositeCurve2d* composite) {
    // The joined list names a shared joint once, so two segments (0,0)-(5,0) and (5,0)-(0,0) give
    // three points and pass, just like one polyline through them.
    const std::vector<ge::Point2d> points = PointsOf(CollectCurvePointsJoined(composite).Get());
    if (points.size() != 3 || NodeDistance(points[0], points[2]) > kDeletedNodeCoincidence) return false;
    for (const CoreCurve& member : Members(composite)) {
        const UXGEOTYPE kind = KindOf(member.Get());
        if (kind != UxLine2dType && kind != UxPolyline2dType) return false;
    }
    return true;
}

// All refusals come before RemoveAllMembers(), so a false result leaves the composite as it was
// and the caller can go on to DeleteCompositeNodes(). The points are copied out first, since the
// new line is built after the members are gone.
bool DeleteNodeOfClosedThreePointPath(IUxGeCompositeCurve2d* composite, const NodeSelection& selection) {
    if (selection.size() != 1 || selection.front().items.size() != 1) return false;
    const int32_t m = selection.front().key, n = selection.front().items.front();
    const std::vector<ge::Point2d> points = PointsOf(CollectCurvePointsJoined(composite).Get());
    if (points.size() != 3) return false;
    // In a single polyline the middle is node 1. In two segments it is the joint, which can be
    // named as node 1 of member 0 or as node 0 of member 1.
    const LONG count = MemberCount(composite);
    // The middle node is not handled here.
    if (count == 1 ? n == 1 : (m == 0 && n == 1) || (m == 1 && n == 0)) return false;
    if (!IsClosedThreePointPath(composite)) return false;
    RemoveAllMembers(composite);
    AddMember(composite, NewBridgeLine(points[0], points[1]).Get());
    return true;
}

// ---- The Delete key ------------------------------------------------------------------------------

bool EditCurveCmd::StraightenBezierSpanAt(IUxGeBezier* bezier, ge::Point2d point, double tolerance) {
    // The starting value -1 fails the p > 0 test below, so a parameter that was not set counts as
    // a miss. The very start of the curve, p = 0, is refused too.
    double p = -1;
    Call(As<IUxGeCurve2d>(bezier), &IUxGeCurve2d::GetParam, NewPoint(point).Get(), tolerance, &p);
    // For p = 1.9999995 the sum is 2.0000005 and the span 2; p then lies within 1e-5 of it and is
    // refused as an anchor. Without the addition it would be span 1 and would be straightened.
    const auto span = static_cast<LONG>(p + kDeletedNodeRounding);
    const LONG spans = (BezierCount(bezier) - 1) / 3;
    if (!(p > 0) || std::fabs(p - span) <= kDeletedNodeOnAnchor || span < 0 || span >= spans) return false;
    // Moving both handles onto their own anchors makes the span a straight line while it stays
    // part of the Bezier. For span 1, point 4 takes the place of 3 and point 5 that of 6.
    SetBezierPoint(bezier, 3 * span + 1, BezierPoint(bezier, 3 * span));
    SetBezierPoint(bezier, 3 * span + 2, BezierPoint(bezier, 3 * span + 3));
    return true;
}

void EditCurveCmd::DeleteSelectedNodes() {
    const auto geometry = GetEditedGeometry();
    if (!geometry) return;
    // Taken before the change, because RefreshBounds() at the end needs the area the old curve
    // covered.
    const NodeBound bound = EditBoundOf(geometry.Get());
    // The work is done on a copy, which the entity gets only with the record: a failure on the way
    // leaves the curve as it was.
    const auto copy = CloneGeometry(geometry.Get());
    const bool composite = KindOf(geometry.Get()) == UxCompositeCurve2dType;
    com::ComPtr<IUxGeCompositeCurve2d> working;
    NodeSelection selection;
    if (composite) {
        working = As<IUxGeCompositeCurve2d>(copy.Get());
        selection = compositeSelection_;
    } else {
        // The plain curve becomes member 0, so its selection gets the key 0 and the composite
        // functions serve both cases.
        working = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
        AddMember(working.Get(), As<IUxGeCurve2d>(copy.Get()).Get());
        if (!selectedNodes_.empty())
            selection.push_back({0, std::vector<int32_t>(selectedNodes_.begin(), selectedNodes_.end())});
    }
    const ge::Point2d cursor = CursorMapPoint();
    const double tolerance = SnapToleranceOf(App());
    const bool idle = editState_ == 0;
    // With nothing selected and no edit in progress, the node under the cursor is deleted instead.
    // The cheap test against the bounds, widened by the tolerance, avoids the hit test when the
    // cursor is far away.
    if (idle && selection.empty() && bound.valid && cursor.x >= bound.xMin - tolerance &&
        cursor.x <= bound.xMax + tolerance && cursor.y >= bound.yMin - tolerance && cursor.y <= bound.yMax + tolerance)
        selection = HitCompositeNodes(working.Get(), cursor, tolerance);

    enum class Outcome { kNothing, kChanged, kRemoveEntity } outcome = Outcome::kNothing;
    // Tried first, even with nodes selected: if the cursor lies on a span between two anchors,
    // that span is straightened and the selected nodes stay. The change is made in `copy`, while
    // member 0 of `working` is recorded, so both must be the same object.
    if (idle && KindOf(geometry.Get()) == UxBezierCurve2dType &&
        StraightenBezierSpanAt(As<IUxGeBezier>(copy.Get()).Get(), cursor, tolerance))
        outcome = Outcome::kChanged;
    else if (DeleteNodeOfClosedThreePointPath(working.Get(), selection))
        outcome = Outcome::kChanged;
    else if (!selection.empty())
        outcome = DeleteCompositeNodes(working.Get(), selection) == 0 ? Outcome::kChanged : Outcome::kRemoveEntity;

    // A composite reduced to one member is replaced by that plain curve, so the entity's kind can
    // change here.
    if (outcome == Outcome::kChanged) {
        // The entity gets what is recorded: the one member itself, or the composite.
        const auto installed = MemberCount(working.Get()) == 1 ? QueryCore<IUxGeEntity2d>(Member(working.Get(), 0))
                                                               : QueryCore<IUxGeEntity2d>(working);
        RecordGeometryChange(geometry.Get(), installed.Get());
    } else if (outcome == Outcome::kRemoveEntity) {
        RemoveEditedEntity();
    }
    // Done for all three outcomes, as the stored indices may no longer fit the curve.
    selectedNodes_.clear();
    compositeSelection_.clear();
    EndDrag();
    RefreshBounds(bound, NodeBound{});
}

void EditCurveCmd::RemoveEditedEntity() {
    LONG id = -1;
    // The id must be read before the selection is cleared below. The event goes out last, when the
    // entity has left both the table and the selection.
    Call(SelectionOf(App()), &ISelection::GetSelect, 0, &id);
    const auto record = NewOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation, App());
    Call(SystemTableOf(App()), &ISysObjectTable::Remove, id);
    const auto ids = NewIdList({id});
    Call(record, &IDeleteObjectOperation::SetRefObjects, ids.Get());
    PlaceOnUndoStack(record);
    Call(SelectionOf(App()), &ISelection::Clear);
    FireElementEvent(App(), ids.Get(), ChangeType_DeleteGeo);
    ResetEditState();
}

}  // namespace kestrix
