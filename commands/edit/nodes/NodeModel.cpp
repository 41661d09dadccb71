/*
 * Reads and writes the nodes of a curve by number, and carries the node tool's clicks through to
 * an undoable change. NodeClick passes a press to the handler for the curve's kind; for lines and
 * polylines that handler takes a frame from BeginClick, then either starts a drag or a rubber
 * band, or drops the nodes picked before. A drop works on a clone, and the entity receives it only
 * after the undo record is placed. Drag state, grab point and node selection live on between
 * clicks, so GetEditedGeometry resets the edit state as soon as the selected entity is a different
 * one.
 */
#include "commands/edit/nodes/NodeModel.h"

#include <algorithm>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/OperationInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/model/drawing/WindowDrawing.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

// ---- Nodes ---------------------------------------------------------------------------------------

NodeBound NodeBound::United(const NodeBound& other) const {
    // An invalid bound is skipped, since merging its zero coordinates would stretch the rectangle
    // to the origin. Two invalid bounds give an invalid one. Example: x 2 to 5 united with x 4 to
    // 9 gives x 2 to 9.
    if (!valid) return other;
    if (!other.valid) return *this;
    return {true, std::min(xMin, other.xMin), std::max(xMax, other.xMax), std::min(yMin, other.yMin),
            std::max(yMax, other.yMax)};
}

// The handles of a Bezier chain can lie outside the curve itself, so its control points are
// bounded instead; a region taken from the curve alone could leave handles unpainted. A chain
// without points gives an invalid bound.
NodeBound EditBoundOf(IUxGeEntity2d* geometry) {
    NodeBound bound;
    if (KindOf(geometry) == UxBezierCurve2dType) {
        for (const ge::Point2d p : BezierPoints(As<IUxGeBezier>(geometry).Get())) {
            // Each control point is a rectangle of no size. The first replaces the still invalid
            // bound, the later ones widen it.
            const NodeBound one{true, p.x, p.x, p.y, p.y};
            bound = bound.United(one);
        }
        return bound;
    }
    com::ComPtr<IUxGeBound2d> box;
    Call(geometry, &IUxGeEntity2d::boundBlock, box.Put());
    if (!box) return bound;
    Call(box, &IUxGeBound2d::get, &bound.xMin, &bound.xMax, &bound.yMin, &bound.yMax);
    bound.valid = true;
    return bound;
}

int32_t LastNodeIndex(IUxGeEntity2d* curve) {
    LONG count = 0;
    switch (KindOf(curve)) {
    case UxLine2dType:
    case UxEllipArc2dType:
        return 1;
    case UxPolyline2dType:
        Call(As<IUxGePolyline2d>(curve), &IUxGePolyline2d::numFitPoints, &count);
        // A polyline without vertices gives -1, the same answer as a kind without nodes, so loops
        // up to the last index do not run.
        return count - 1;
    case UxCircArc2dType:
        return 2;
    case UxBezierCurve2dType:
        Call(As<IUxGeBezier>(curve), &IUxGeBezier::GetCount, &count);
        // Rounds down to the last anchor. Seven control points give 3 * (6 / 3) = 6; an unfinished
        // chain of six gives 3 * (5 / 3) = 3, which leaves the points after anchor 3 out of the
        // count.
        return 3 * ((count - 1) / 3);
    default:
        return -1;
    }
}

namespace {

// The node as a point; nothing for a number outside the curve's nodes.
std::optional<ge::Point2d> NodePoint(IUxGeEntity2d* curve, int32_t n) {
    const UXGEOTYPE kind = KindOf(curve);
    if (n < 0) return std::nullopt;
    switch (kind) {
    case UxLine2dType:
    case UxEllipArc2dType:
        if (n > 1) return std::nullopt;
        return n == 0 ? StartOf(As<IUxGeCurve2d>(curve).Get()) : EndOf(As<IUxGeCurve2d>(curve).Get());
    case UxCircArc2dType: {
        const auto arc = As<IUxGeCircArc2d>(curve);
        // The middle node is worked out from the arc on each read, so it follows every change of
        // the ends.
        if (n == 1) return Coordinates(ArcMidPoint(arc.Get()).Get());
        if (n > 2) return std::nullopt;
        return n == 0 ? StartOf(As<IUxGeCurve2d>(curve).Get()) : EndOf(As<IUxGeCurve2d>(curve).Get());
    }
    case UxPolyline2dType: {
        if (n > LastNodeIndex(curve)) return std::nullopt;
        com::ComPtr<IUxGePoint2d> point;
        Call(As<IUxGePolyline2d>(curve), &IUxGePolyline2d::fitPointAt, n, point.Put());
        return Coordinates(point.Get());
    }
    case UxBezierCurve2dType: {
        LONG count = 0;
        const auto bezier = As<IUxGeBezier>(curve);
        Call(bezier, &IUxGeBezier::GetCount, &count);
        // The limit here is the number of control points, not LastNodeIndex, so handles after the
        // last anchor can be read and moved as well.
        if (n >= count) return std::nullopt;
        com::ComPtr<IUxGePoint2d> point;
        Call(bezier, &IUxGeBezier::GetPoint, n, point.Put());
        return Coordinates(point.Get());
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

// Set x and y before the call: a refused node number writes nothing and gives no other sign.
void GetCurveNodePoint(IUxGeEntity2d* curve, int32_t n, double* x, double* y) {
    if (const auto point = NodePoint(curve, n)) {
        *x = point->x;
        *y = point->y;
    }
}

// The first check refuses numbers outside the curve, which the arc case relies on when it indexes
// its array of three. An elliptical arc passes the check but has no case below, so it stays as it
// is.
void SetCurveNodePoint(IUxGeEntity2d* curve, int32_t n, ge::Point2d point) {
    if (!NodePoint(curve, n)) return;
    switch (KindOf(curve)) {
    case UxLine2dType: {
        const auto line = As<IUxGeLineSeg2d>(curve);
        double xs = 0, ys = 0, xe = 0, ye = 0;
        // The segment is set with both ends at once, so the end that stays must be read first.
        Call(line, &IUxGeLineSeg2d::get, &xs, &ys, &xe, &ye);
        if (n == 0)
            Call(line, &IUxGeLineSeg2d::set, point.x, point.y, xe, ye);
        else
            Call(line, &IUxGeLineSeg2d::set, xs, ys, point.x, point.y);
        break;
    }
    case UxPolyline2dType:
        Call(As<IUxGePolyline2d>(curve), &IUxGePolyline2d::setFitPointAt, n, NewPoint(point).Get());
        break;
    case UxCircArc2dType: {
        // All three nodes are read before the arc is rebuilt. Moving node 2 keeps the start and
        // the old middle on the new arc, but the old middle need not halve the new sweep, so node
        // 1 may read differently afterwards.
        ge::Point2d nodes[3];
        for (int32_t k = 0; k < 3; ++k) nodes[k] = *NodePoint(curve, k);
        nodes[n] = point;
        Call(As<IUxGeCircArc2d>(curve), &IUxGeCircArc2d::set3Point, NewPoint(nodes[0]).Get(), NewPoint(nodes[1]).Get(),
             NewPoint(nodes[2]).Get());
        break;
    }
    case UxBezierCurve2dType:
        Call(As<IUxGeBezier>(curve), &IUxGeBezier::SetPoint, n, NewPoint(point).Get());
        break;
    default:
        break;
    }
}

// PickNodes uses positions in this list as node numbers, so the order must stay that of the nodes.
// For a Bezier chain the handles are included.
std::vector<ge::Point2d> NodePointsOf(IUxGeEntity2d* curve) {
    if (KindOf(curve) == UxPolyline2dType) return PolylinePoints(As<IUxGePolyline2d>(curve).Get());
    std::vector<ge::Point2d> points;
    const int32_t last = LastNodeIndex(curve);
    for (int32_t n = 0; n <= last; ++n)
        if (const auto point = NodePoint(curve, n)) points.push_back(*point);
    return points;
}

com::ComPtr<IUxGeEntity2d> CloneGeometry(IUxGeEntity2d* geometry) {
    com::ComPtr<IClone> copy;
    Call(QueryCore<IClone>(com::ComPtr<IUxGeEntity2d>(geometry)), &IClone::Clone, copy.Put());
    return QueryCore<IUxGeEntity2d>(copy);
}

// ---- The edited curve ----------------------------------------------------------------------------

com::ComPtr<IUxGeEntity2d> EditCurveCmd::GetEditedGeometry() {
    LONG id = 0;
    Call(SelectionOf(App()), &ISelection::GetSelect, 0, &id);
    // Node numbers and drag state belong to one entity, so they must not survive a change of
    // selection.
    if (id != editedEntityId_) {
        ResetEditState();
        editedEntityId_ = id;
    }
    const auto entity = FindEntity(ShapeTableOf(App()).Get(), id);
    // A missing entity is an error, while an entity that is not plain geometry gives null and
    // leaves the decision to the caller.
    if (!entity) throw com::ComError(E_POINTER, IUxDbEntity::iid);
    UXDBTYPE type{};
    Call(entity, &IUxDbEntity::get_type, &type);
    if (type != UxDbGeometryType) return nullptr;
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    return geometry;
}

// Gives null for an empty selection or an id without an entity; RecordEntityGeometryChange turns
// that null into an exception.
com::ComPtr<IUxDbGraphics> EditCurveCmd::GetEditedGraphics() {
    // Ids start at 0 in this drawing, so an empty selection, not id 0, means "none".
    const auto selection = SelectionOf(App());
    LONG count = 0;
    Call(selection, &ISelection::get_Count, &count);
    if (count == 0) return nullptr;
    LONG id = 0;
    Call(selection, &ISelection::GetSelect, 0, &id);
    const auto entity = FindEntity(ShapeTableOf(App()).Get(), id);
    return entity ? entity.As<IUxDbGraphics>() : nullptr;
}

bool EditCurveCmd::IsNodeEditable() { return IsOneNodeEditableSelected(App()); }

// ---- Click dispatch ------------------------------------------------------------------------------

void EditCurveCmd::NodeClick(LONG, LONG, double x, double y) {
    const auto geometry = GetEditedGeometry();
    if (!geometry) throw com::ComError(E_POINTER, IUxGeEntity2d::iid);
    switch (KindOf(geometry.Get())) {
    case UxLine2dType:
        LineNodeClick(QueryCore<IUxGeLineSeg2d>(geometry).Get(), x, y);
        break;
    case UxPolyline2dType:
        PolylineNodeClick(QueryCore<IUxGePolyline2d>(geometry).Get(), x, y);
        break;
    case UxCircArc2dType:
        ArcNodeClick(QueryCore<IUxGeCircArc2d>(geometry).Get(), x, y);
        break;
    case UxCompositeCurve2dType:
        CompositeNodeClick(QueryCore<IUxGeCompositeCurve2d>(geometry).Get(), x, y);
        break;
    case UxBezierCurve2dType:
        BezierNodeClick(QueryCore<IUxGeBezier>(geometry).Get(), x, y);
        break;
    // Kinds without a handler ignore the click, elliptical arcs among them.
    default:
        break;
    }
}

// ---- The common click frame ----------------------------------------------------------------------

EditCurveCmd::ClickFrame EditCurveCmd::BeginClick(IUxGeEntity2d* geometry, double x, double y) {
    // The clone and the bound are taken before anything changes: the clone becomes the old
    // geometry of the undo record, the bound the old area to repaint.
    return {SnapToleranceOf(App()), {x, y}, CloneGeometry(geometry), EditBoundOf(geometry)};
}

// PickNodes passes the node's own position as the grab point, not the press. A node at x 10
// pressed at 10.2 and dropped at 15 has the offset 5 and lands exactly on 15.
void EditCurveCmd::StartDrag(short state, ge::Point2d grab, IUxGeEntity2d* curve) {
    grabX_ = grab.x;
    grabY_ = grab.y;
    editState_ = state;
    SetDragCopy(CloneGeometry(curve));
}

// The node selection is kept, so the same nodes can be picked up again.
void EditCurveCmd::EndDrag() {
    editState_ = 0;
    SetDragCopy(nullptr);
    handleLine_ = nullptr;
}

com::ComPtr<IUxGeBound2d> EditCurveCmd::TrackRubberBand() {
    const auto rubber = CreateCoreObject<IRubberEnvelope>(CLSID_RubberEnvelope);
    com::ComPtr<IUxGeBound2d> box;
    Call(rubber, &IRubberEnvelope::TrackNew, DisplayOf(App()).Get(), nullptr, box.Put());
    return box;
}

void EditCurveCmd::RubberBandSelect(IUxGeEntity2d* geometry, const std::vector<ge::Point2d>& nodes, LONG step) {
    const auto box = TrackRubberBand();
    // Without a box the selection stays as it was.
    if (!box) return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(box, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    std::vector<LONG> inside;
    for (size_t n = 0; n < nodes.size(); ++n) {
        const ge::Point2d p = nodes[n];
        // Nodes on the edge of the box count as inside. The step turns a list position into a node
        // number: with step 3, position 2 becomes node 6, as needed for a list of anchors only.
        if (p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax) inside.push_back(static_cast<LONG>(n) * step);
    }
    // With Shift held, the box toggles: nodes 1 and 2 selected and 2 and 3 inside leave 1 and 3.
    // Without Shift the box replaces the selection, so an empty box clears it.
    if (GetAsyncKeyState(VK_SHIFT) < 0) {
        for (LONG n : inside) {
            const auto at = std::find(selectedNodes_.begin(), selectedNodes_.end(), n);
            if (at != selectedNodes_.end())
                selectedNodes_.erase(at);
            else
                selectedNodes_.push_back(n);
        }
    } else {
        selectedNodes_ = std::move(inside);
    }
    RepaintCurve(geometry);
}

void EditCurveCmd::RepaintCurve(IUxGeEntity2d* geometry) {
    RepaintTool();
    const NodeBound bound = EditBoundOf(geometry);
    if (bound.valid) Call(ViewOf(App()), &IUxView::PartRefresh, bound.xMin, bound.xMax, bound.yMin, bound.yMax);
}

void EditCurveCmd::RepaintTool() {
    const ux::WindowDrawing context(DisplayOf(App()).Get());
    if (context) Refresh(context.Context());
}

void RefreshDrawingBounds(IZvApplication* app, const NodeBound& region) {
    const auto view = ViewOf(app);
    // Tested before the region, so an active array output repaints the view even for an invalid
    // region.
    if (IsArrayOutputActive(app)) {
        Call(view, &IUxView::Refresh);
        return;
    }
    if (region.valid) Call(view, &IUxView::PartRefresh, region.xMin, region.xMax, region.yMin, region.yMax);
}

// One rectangle covers the old and the new place: a curve moved from x 0 to 10 to x 20 to 30
// repaints x 0 to 30.
void EditCurveCmd::RefreshBounds(const NodeBound& a, const NodeBound& b) { RefreshDrawingBounds(App(), a.United(b)); }

void RecordEntityGeometryChange(IZvApplication* app, IUxDbGraphics* graphics, IUxGeEntity2d* oldGeometry,
                                IUxGeEntity2d* newGeometry) {
    // Thrown before a record exists, so the undo stack is untouched.
    if (!graphics) throw com::ComError(E_POINTER, IUxDbGraphics::iid);
    const auto record = NewOperation<IModifyUxDbGraphicsOperation>(CLSID_ModifyUxDbGraphicsOperation, app);
    Call(record, &IModifyUxDbGraphicsOperation::SetRefObject, graphics);
    Call(record, &IModifyUxDbGraphicsOperation::ModifyGeometry, oldGeometry, newGeometry);
    PlaceOnUndoStack(record);
    // The entity gets the new geometry only once the change is recorded, so that a failure on the
    // way leaves it as it was.
    const auto entity = As<IUxDbEntity>(graphics);
    Call(entity, &IUxDbEntity::put_Geometry, newGeometry);
    if (const auto technics = entity.As<ITechnicsProp>()) Call(technics, &ITechnicsProp::InitTechnicsData);
    LONG id = -1;
    Call(ShapeTableOf(app), &IUxDbObjectTable::FindId, entity.Get(), &id);
    // The event comes last, so listeners that read the entity find the new geometry.
    FireElementEvent(app, NewIdList({id}).Get(), ChangeType_ModifyGeo);
}

// The entity is looked up from the selection again, so the selection must not change between the
// click and this call.
void EditCurveCmd::RecordGeometryChange(IUxGeEntity2d* oldGeometry, IUxGeEntity2d* newGeometry) {
    RecordEntityGeometryChange(App(), GetEditedGraphics().Get(), oldGeometry, newGeometry);
}

void EditCurveCmd::DropNodes(const ClickFrame& frame, IUxGeEntity2d* geometry) {
    // The drop changes a copy, which the entity gets once the change is recorded.
    const auto changed = CloneGeometry(geometry);
    // When MoveCopy returns false the copy is dropped and nothing is recorded.
    if (!MoveCopy(changed.Get(), frame.point, frame.point.x - grabX_, frame.point.y - grabY_)) {
        EndDrag();
        RepaintTool();
        return;
    }
    CommitNodeChange(frame, changed.Get());
}

void EditCurveCmd::CommitNodeChange(const ClickFrame& frame, IUxGeEntity2d* changed) {
    if (HasObjectOnLockedLayer(App(), {editedEntityId_})) {
        // The layer was locked after the pick: the drag ends without a change.
        EndDrag();
        RepaintTool();
        return;
    }
    RecordGeometryChange(frame.before.Get(), changed);
    // The drag ends before the repaint, so the tool is redrawn without drag state. If recording
    // throws, the drag stays open.
    EndDrag();
    RepaintTool();
    RefreshBounds(frame.beforeBound, EditBoundOf(changed));
}

}  // namespace kestrix
