/*
 * Selects and moves the nodes of curves joined into a composite, where a node is known by its
 * member's index and its number within that member. A click or a rubber band collects nodes into a
 * NodeSelection, CompleteJointNodes then adds the partner node across each joint, and
 * MoveCompositeNodes shifts the result member by member. That completion has to come before a
 * move, because neighbouring members hold their shared point separately and would otherwise come
 * apart. NudgeSelectedNodes uses the same mover for a single curve by treating it as a composite
 * of one member.
 */
#include "commands/edit/nodes/CompositeNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {

// The ends of a closed composite agree this closely in x and in y.
constexpr double kClosedWithin = 1e-6;

// A line's two ends, read in one call.
std::pair<ge::Point2d, ge::Point2d> LineEnds(IUxGeCurve2d* member) {
    std::pair<ge::Point2d, ge::Point2d> ends;
    Call(As<IUxGeLineSeg2d>(member), &IUxGeLineSeg2d::get, &ends.first.x, &ends.first.y, &ends.second.x,
         &ends.second.y);
    return ends;
}

// The number is the node's index within its own member, not a running count over the composite.
// For a Bezier member it is the control point index of an anchor.
struct NumberedNode {
    int32_t number;
    ge::Point2d point;
};

// The nodes a member offers in a composite, in node order.
std::vector<NumberedNode> MemberNodes(IUxGeCurve2d* member) {
    std::vector<NumberedNode> nodes;
    // A missing member or a kind not listed below offers no nodes, so it can be neither hit nor
    // selected.
    if (!member) return nodes;
    const auto entity = As<IUxGeEntity2d>(member);
    switch (KindOf(entity.Get())) {
    case UxLine2dType: {
        const auto [start, end] = LineEnds(member);
        nodes = {{0, start}, {1, end}};
        break;
    }
    case UxEllipArc2dType:
        nodes = {{0, StartOf(member)}, {1, EndOf(member)}};
        break;
    case UxCircArc2dType:
        // The middle node is number 1, so an arc's end is 2 where a line's end is 1.
        // MoveMemberNodes relies on the same numbering.
        nodes = {{0, StartOf(member)},
                 {1, Coordinates(ArcMidPoint(As<IUxGeCircArc2d>(member).Get()).Get())},
                 {2, EndOf(member)}};
        break;
    case UxPolyline2dType: {
        const auto points = PolylinePoints(As<IUxGePolyline2d>(member).Get());
        nodes.reserve(points.size());
        for (size_t n = 0; n < points.size(); ++n) nodes.push_back({static_cast<int32_t>(n), points[n]});
        break;
    }
    case UxBezierCurve2dType: {
        const auto points = BezierPoints(As<IUxGeBezier>(member).Get());
        // Only anchors are offered; the handles follow their anchor when MoveMemberNodes moves it.
        for (const int32_t anchor : GetBezierSpans(As<IUxGeBezier>(member).Get()))
            nodes.push_back({anchor, points[static_cast<size_t>(anchor)]});
        break;
    }
    default:
        break;
    }
    return nodes;
}

// The records of the nodes that pass the test, member by member.
template <class Test>
NodeSelection CollectNodes(IUxGeCompositeCurve2d* composite, Test&& passes) {
    NodeSelection found;
    const LONG count = MemberCount(composite);
    for (LONG k = 0; k < count; ++k) {
        KeyedPointList record{static_cast<int32_t>(k), {}};
        for (const NumberedNode& node : MemberNodes(Member(composite, k).Get()))
            if (passes(node.point)) record.items.push_back(node.number);
        // Members without a passing node get no record, so each record found here has at least one
        // item. CompositeNodeClick relies on that when it takes the front item of the first hit.
        if (!record.items.empty()) found.push_back(std::move(record));
    }
    return found;
}

ge::Point2d MemberNodePoint(IUxGeCompositeCurve2d* composite, int32_t member, int32_t node) {
    ge::Point2d point{0, 0};
    GetCurveNodePoint(As<IUxGeEntity2d>(Member(composite, member).Get()).Get(), node, &point.x, &point.y);
    return point;
}

// Compares the start of the first member with the last node of the last one, on each axis
// separately. An empty composite counts as open.
bool IsClosedComposite(IUxGeCompositeCurve2d* composite) {
    const LONG count = MemberCount(composite);
    if (count == 0) return false;
    const ge::Point2d start = StartOf(Member(composite, 0).Get());
    const auto last = As<IUxGeEntity2d>(Member(composite, count - 1).Get());
    const ge::Point2d end = MemberNodePoint(composite, count - 1, LastNodeIndex(last.Get()));
    return std::fabs(start.x - end.x) < kClosedWithin && std::fabs(start.y - end.y) < kClosedWithin;
}

// A selection with its records found by member and its nodes by (member, node).
class IndexedSelection {
public:
    // Keeps a reference to the selection and remembers records by position. While the index is in
    // use, records may be appended only through Add, and none may be erased or reordered, or the
    // positions would point at the wrong record.
    explicit IndexedSelection(NodeSelection& selection) : selection_(selection) {
        for (size_t r = 0; r < selection_.size(); ++r) {
            records_.emplace(selection_[r].key, r);
            for (const int32_t n : selection_[r].items) nodes_.insert(Key(selection_[r].key, n));
        }
    }

    bool Has(int32_t member, int32_t node) const { return nodes_.count(Key(member, node)) != 0; }
    // The pointer leads into the selection's vector and holds only until Add appends a record,
    // which may move the storage.
    KeyedPointList* Record(int32_t member) {
        const auto at = records_.find(member);
        return at == records_.end() ? nullptr : &selection_[at->second];
    }
    // The node at the end of the member's record, or of a new record at the end of the selection.
    void Add(int32_t member, int32_t node) {
        // The insertion doubles as the test for duplicates: a node already present leaves the
        // selection unchanged. This matters because a repeated index would shift a polyline or
        // Bezier node twice.
        if (!nodes_.insert(Key(member, node)).second) return;
        if (KeyedPointList* record = Record(member)) {
            record->items.push_back(node);
            return;
        }
        // The position is taken before the append, when the size is still the index the new record
        // will get.
        records_.emplace(member, selection_.size());
        selection_.push_back({member, {node}});
    }
    // Leaves the record in place even when its last node goes, because erasing it would shift the
    // positions of those behind it. ToggleCompositeNodes clears out the empty ones at the end.
    void Remove(int32_t member, const std::unordered_set<int32_t>& nodes) {
        KeyedPointList* record = Record(member);
        if (!record || nodes.empty()) return;
        std::erase_if(record->items, [&](int32_t n) { return nodes.count(n) != 0; });
        for (const int32_t n : nodes) nodes_.erase(Key(member, n));
    }

private:
    static uint64_t Key(int32_t member, int32_t node) {
        // The member fills the upper 32 bits and the node the lower: member 2, node 3 gives
        // 0x0000000200000003. Going through uint32_t keeps a negative node from spreading its sign
        // bits over the member.
        return (static_cast<uint64_t>(static_cast<uint32_t>(member)) << 32) | static_cast<uint32_t>(node);
    }

    NodeSelection& selection_;
    std::unordered_map<int32_t, size_t> records_;
    std::unordered_set<uint64_t> nodes_;
};

ge::Point2d Moved(ge::Point2d point, double dx, double dy) { return {point.x + dx, point.y + dy}; }

bool Holds(const std::vector<int32_t>& nodes, int32_t node) {
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// False for a member that does not move.
bool MoveMemberNodes(IUxGeCurve2d* member, const std::vector<int32_t>& nodes, double dx, double dy) {
    const auto entity = As<IUxGeEntity2d>(member);
    switch (KindOf(entity.Get())) {
    case UxLine2dType: {
        // Both ends are read and written back together, so an end that is not selected keeps its
        // place.
        auto [start, end] = LineEnds(member);
        if (Holds(nodes, 0)) start = Moved(start, dx, dy);
        if (Holds(nodes, 1)) end = Moved(end, dx, dy);
        Call(As<IUxGeLineSeg2d>(member), &IUxGeLineSeg2d::set, start.x, start.y, end.x, end.y);
        break;
    }
    case UxPolyline2dType: {
        const auto polyline = As<IUxGePolyline2d>(member);
        for (const int32_t j : nodes) {
            com::ComPtr<IUxGePoint2d> q;
            Call(polyline, &IUxGePolyline2d::fitPointAt, j, q.Put());
            if (!q) continue;
            Call(polyline, &IUxGePolyline2d::setFitPointAt, j, NewPoint(Moved(Coordinates(q.Get()), dx, dy)).Get());
        }
        break;
    }
    case UxCircArc2dType: {
        const auto arc = As<IUxGeCircArc2d>(member);
        // The arc is rebuilt through its three nodes, so moving one of them changes centre and
        // radius while the other two remain on the curve.
        ge::Point2d points[3] = {StartOf(member), Coordinates(ArcMidPoint(arc.Get()).Get()), EndOf(member)};
        for (int32_t n = 0; n < 3; ++n)
            if (Holds(nodes, n)) points[n] = Moved(points[n], dx, dy);
        Call(arc, &IUxGeCircArc2d::set3Point, NewPoint(points[0]).Get(), NewPoint(points[1]).Get(),
             NewPoint(points[2]).Get());
        break;
    }
    case UxBezierCurve2dType: {
        const auto bezier = As<IUxGeBezier>(member);
        LONG count = 0;
        Call(bezier, &IUxGeBezier::GetCount, &count);
        const auto moveOne = [&](LONG index) {
            com::ComPtr<IUxGePoint2d> p;
            Call(bezier, &IUxGeBezier::GetPoint, index, p.Put());
            if (!p) return;
            Call(bezier, &IUxGeBezier::SetPoint, index, NewPoint(Moved(Coordinates(p.Get()), dx, dy)).Get());
        };
        // Each anchor takes its handles along by the same offset, which keeps the tangents there.
        // In a chain of 7 points, node 0 moves 0 and 1, node 3 moves 2, 3 and 4, and node 6 moves
        // 5 and 6. The nodes must be anchors: a handle index would drag its neighbours along as
        // well.
        for (const int32_t l : nodes) {
            moveOne(l);
            if (l == 0) {
                moveOne(1);
            } else if (l == count - 1) {
                moveOne(l - 1);
            } else {
                moveOne(l - 1);
                moveOne(l + 1);
            }
        }
        break;
    }
    default:
        // Elliptical arcs show their nodes but keep their shape.
        return false;
    }
    return true;
}

}  // namespace

// Returns all nodes within the tolerance, the boundary included. At a joint that usually means one
// node from each of the two members.
NodeSelection HitCompositeNodes(IUxGeCompositeCurve2d* composite, ge::Point2d point, double tol) {
    return CollectNodes(composite,
                        [&](ge::Point2d node) { return std::hypot(node.x - point.x, node.y - point.y) <= tol; });
}

NodeSelection CollectCompositeNodesInRect(IUxGeCompositeCurve2d* composite, IUxGeBound2d* rectangle) {
    // The four values are filled in by the call below; nodes exactly on the edge of the box count
    // as inside.
    NodeBound box{true};
    Call(com::ComPtr<IUxGeBound2d>(rectangle), &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return CollectNodes(composite, [&](ge::Point2d node) {
        return node.x >= box.xMin && node.x <= box.xMax && node.y >= box.yMin && node.y <= box.yMax;
    });
}

// For each selected first or last node, adds the node of the neighbouring member at the same
// joint. In a chain of line, arc, line, the selection of arc nodes 0 and 2 gains node 1 of the
// first line and node 0 of the last. In a closed chain the first and last members are neighbours
// too.
void CompleteJointNodes(IUxGeCompositeCurve2d* composite, NodeSelection* selection) {
    const LONG count = MemberCount(composite);
    if (count == 0) return;
    // Last node numbers and the closed test are worked out on first need and kept, since each of
    // them means calls into the geometry.
    std::unordered_map<int32_t, int32_t> lastNodes;
    const auto lastOf = [&](int32_t member) {
        const auto known = lastNodes.find(member);
        if (known != lastNodes.end()) return known->second;
        const auto curve = Member(composite, member);
        const int32_t last = curve ? LastNodeIndex(As<IUxGeEntity2d>(curve.Get()).Get()) : -1;
        lastNodes.emplace(member, last);
        return last;
    };
    std::optional<bool> closed;
    const auto isClosed = [&] {
        if (!closed) closed = IsClosedComposite(composite);
        return *closed;
    };
    IndexedSelection index(*selection);
    // Records appended in the loop are not visited: they were added as partners of nodes that are
    // already selected.
    const size_t onEntry = selection->size();
    const auto lastMember = static_cast<int32_t>(count - 1);
    for (size_t r = 0; r < onEntry; ++r) {
        // The key is copied because Add can append to the selection, which would leave a reference
        // into it dangling.
        const int32_t k = (*selection)[r].key;
        if (index.Has(k, 0)) {
            if (k > 0)
                index.Add(k - 1, lastOf(k - 1));
            else if (isClosed())
                index.Add(lastMember, lastOf(lastMember));
        }
        // Not an alternative to the test above: a member can have both of its ends selected and
        // then needs both partners. A member that cannot be had gives -1 as its last node, which
        // matches no regular node number.
        if (index.Has(k, lastOf(k))) {
            if (k < lastMember)
                index.Add(k + 1, 0);
            else if (k == lastMember && isClosed())
                index.Add(0, 0);
        }
    }
}

// Nodes found that are selected are dropped, the others are added. With 0 and 1 of a member
// selected, finding 1 and 2 leaves 0 and 2.
void ToggleCompositeNodes(NodeSelection* selection, const NodeSelection& found) {
    IndexedSelection index(*selection);
    for (const KeyedPointList& f : found) {
        if (!index.Record(f.key)) {
            for (const int32_t n : f.items) index.Add(f.key, n);
            continue;
        }
        // The found nodes are sorted into two groups before anything changes, so a node added in
        // this pass cannot be taken for one that was selected before.
        std::unordered_set<int32_t> removed;
        std::vector<int32_t> added;
        for (const int32_t n : f.items) {
            if (index.Has(f.key, n))
                removed.insert(n);
            else
                added.push_back(n);
        }
        index.Remove(f.key, removed);
        for (const int32_t n : added) index.Add(f.key, n);
    }
    // This waits until the index is no longer needed, since erasing records makes its positions
    // invalid.
    std::erase_if(*selection, [](const KeyedPointList& record) { return record.items.empty(); });
}

// True as soon as one member takes the move. A selection that is empty or lies only on elliptical
// arcs gives false, which tells NudgeSelectedNodes that there is nothing to record.
bool MoveCompositeNodes(IUxGeCompositeCurve2d* composite, const NodeSelection& selection, double dx, double dy) {
    bool moved = false;
    for (const KeyedPointList& record : selection) {
        if (record.items.empty()) continue;
        if (MoveMemberNodes(Member(composite, record.key).Get(), record.items, dx, dy)) moved = true;
    }
    return moved;
}

// ---- The tool ------------------------------------------------------------------------------------

void EditCurveCmd::CompositeNodeClick(IUxGeCompositeCurve2d* composite, double x, double y) {
    const auto geometry = As<IUxGeEntity2d>(composite);
    const ClickFrame frame = BeginClick(geometry.Get(), x, y);
    if (editState_ == 13) {
        DropNodes(frame, geometry.Get());
        return;
    }
    const NodeBound& bound = frame.beforeBound;
    const double tol = frame.tolerance;
    // The nodes are read only when the click lies in the curve's bounds widened by the tolerance;
    // elsewhere the hits stay empty and the click goes on to the rubber band.
    NodeSelection hits;
    if (bound.valid && x >= bound.xMin - tol && x <= bound.xMax + tol && y >= bound.yMin - tol && y <= bound.yMax + tol)
        hits = HitCompositeNodes(composite, frame.point, tol);
    // A hit on a selected node moves the whole selection.
    for (const KeyedPointList& hit : hits) {
        const auto selected = std::find_if(compositeSelection_.begin(), compositeSelection_.end(),
                                           [&](const KeyedPointList& record) { return record.key == hit.key; });
        if (selected == compositeSelection_.end()) continue;
        for (const int32_t n : hit.items)
            if (Holds(selected->items, n)) {
                // The drag starts from the node's exact position, not from the click, which may be
                // off by up to the tolerance.
                StartDrag(13, MemberNodePoint(composite, hit.key, n), geometry.Get());
                return;
            }
    }
    if (!hits.empty()) {
        // Only the first hit is taken. Where two members meet, the completion below brings in the
        // other one's node, so the joint still moves as one.
        const int32_t m = hits.front().key;
        const int32_t n = hits.front().items.front();
        compositeSelection_ = {{m, {n}}};
        CompleteJointNodes(composite, &compositeSelection_);
        StartDrag(13, MemberNodePoint(composite, m, n), geometry.Get());
        return;
    }
    // Without a box the selection stays as it is; a box that catches nothing clears it unless
    // Shift is down.
    if (const auto box = TrackRubberBand()) {
        const NodeSelection found = CollectCompositeNodesInRect(composite, box.Get());
        if (GetAsyncKeyState(VK_SHIFT) < 0)
            ToggleCompositeNodes(&compositeSelection_, found);
        else
            compositeSelection_ = found;
        // Needed after both branches, as the box test looks at each node singly and toggling may
        // leave one side of a joint behind.
        CompleteJointNodes(composite, &compositeSelection_);
    }
    RepaintCurve(geometry.Get());
}

void EditCurveCmd::NudgeSelectedNodes(double dx, double dy) {
    if (!application_) return;
    const auto graphics = GetEditedGraphics();
    if (!graphics) return;
    const auto geometry = GetEditedGeometry();
    // Checked before the clone is made, so an object on a locked layer is left alone without any
    // work done.
    if (!geometry || HasObjectOnLockedLayer(App(), {editedEntityId_})) return;
    // The nodes move on a clone, which the entity gets only with the record of the change.
    const auto changed = CloneGeometry(geometry.Get());
    com::ComPtr<IUxGeCompositeCurve2d> composite;
    NodeSelection working;
    if (KindOf(geometry.Get()) == UxCompositeCurve2dType) {
        composite = As<IUxGeCompositeCurve2d>(changed.Get());
        working = compositeSelection_;
    } else {
        // Another kind of curve becomes member 0 of a temporary composite and its selected nodes
        // the single record with key 0, so one mover serves both cases.
        composite = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
        AddMember(composite.Get(), As<IUxGeCurve2d>(changed.Get()).Get());
        if (!selectedNodes_.empty())
            working = {{0, std::vector<int32_t>(selectedNodes_.begin(), selectedNodes_.end())}};
    }
    // The old bounds are taken from the unchanged geometry; RefreshBounds below gets them together
    // with the new ones.
    const NodeBound oldBound = EditBoundOf(geometry.Get());
    // Leaving here drops the clone, so a nudge that moves nothing makes no record of a change.
    if (!MoveCompositeNodes(composite.Get(), working, dx, dy)) return;
    // A copy made by an earlier pick still has the points from before the nudge, so it is let go.
    bezierCopy_ = nullptr;
    RecordGeometryChange(geometry.Get(), changed.Get());
    RefreshBounds(oldBound, EditBoundOf(changed.Get()));
}

}  // namespace kestrix
