/*
 * Turns presses, moves, releases and double clicks on the selected curve into node edits. The
 * number in editState_ ties the steps together: a press goes to NodeClick, each move redraws a
 * preview for the present state, and the drop is committed by the mouse-up for the Bezier states
 * 1, 2 and 14 or by a later press for the others. Previews and results are built on clones, so the
 * entity's own geometry stays intact as the "before" side of the recorded change. Feedback is
 * erased by drawing the same figure again, so the old figure must be redrawn before its copy or
 * position is replaced. A double click bypasses the drag states and derives a new geometry from
 * the curve parameter under the pointer.
 */
#include "commands/edit/nodes/EditCurveCmd.h"

#include <QCursor>
#include <QWidget>

#include <cmath>
#include <optional>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/edit/nodes/BezierNodes.h"
#include "commands/edit/nodes/CompositeNodes.h"
#include "commands/edit/nodes/NodeListDialog.h"
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/TopoInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

namespace {

// Parameters closer than this to a node count as the node.
constexpr double kOnNode = 1e-14;
// Bezier chains keep at least one span; a closed one keeps at least three.
constexpr LONG kFewestBezierPoints = 4;
// A chain of n spans has 3n + 1 points, so 10 points are three spans. Below that no interior
// anchor is removed, nor the start of a closed chain.
constexpr LONG kFewestPointsForInteriorRemoval = 10;
// OLE_COLOR keeps red in the low byte and blue in the high one, so 0xFF0000 is blue here, not red.
constexpr OLE_COLOR kBlue = 0xFF0000;
constexpr OLE_COLOR kGreen = 0x00FF00;
constexpr OLE_COLOR kBlack = 0;
constexpr double kSnapMarkerSize = 6.0;
constexpr double kSeamMarkerSize = 3.0;
constexpr double kFullTurn = 6.283185307179586;
// Three points whose triangle is no larger than this (square units) lie on one line: no arc
// goes through them.
constexpr double kFlatTriangle = 1e-6;
// Arc ends closer than this in x and y close the arc into a full circle.
constexpr double kSameEnd = 1e-10;

// A symbol of the core drawing not-xor; a symbol the core cannot make fails the tool's
// construction with E_POINTER.
com::ComPtr<IUxSymbol> NewFeedbackSymbol(OLE_COLOR colour) {
    try {
        return NewRubberSymbol(colour);
    } catch (const com::ComError&) {
        throw com::ComError(E_POINTER, IUxSymbol::iid);
    }
}

com::ComPtr<IUxSymbol> NewPointSymbol(OLE_COLOR colour, SymbolPointType type) {
    auto symbol = NewFeedbackSymbol(colour);
    Call(symbol, &IUxSymbol::put_PointType, type);
    return symbol;
}

// The handle opposite the picked one while the pair is mirrored; -1 otherwise.
LONG MirroredHandle(IUxGeBezier* bezier, LONG handle, LONG mirrored) {
    // Callers test for a value of 0 or more, so an unmirrored drag and a handle without an
    // opposite take the same path.
    LONG opposite = -1;
    return mirrored && BezierOppositeHandle(bezier, handle, &opposite) ? opposite : -1;
}

// Moves the anchors of the list, each with its two handles, by (dx, dy).
void MoveBezierAnchors(IUxGeBezier* bezier, const std::vector<LONG>& anchors, double dx, double dy) {
    const LONG count = BezierCount(bezier);
    // Anchor 3 takes points 3, 2 and 4 along. At the chain ends one handle is missing, so anchor 0
    // would ask for point -1, which the range test skips. Anchors lie three apart, so no point
    // moves twice as long as the list holds distinct anchors. The two ends of a closed chain are
    // separate points: the seam stays shut only when both are listed.
    for (LONG k : anchors)
        for (LONG index : {k, k - 1, k + 1}) {
            if (index < 0 || index >= count) continue;
            const ge::Point2d p = BezierPoint(bezier, index);
            SetBezierPoint(bezier, index, {p.x + dx, p.y + dy});
        }
}

// The span of `bezierParam` bent through the point: its new inner control points. Nothing when the
// span cannot be bent there (a parameter on an anchor).
std::optional<std::pair<ge::Point2d, ge::Point2d>> BentSpan(IUxGeBezier* bezier, double bezierParam,
                                                            ge::Point2d through) {
    // The whole part of the parameter is the span and the rest the place within it: 2.25 means
    // span 2 at u = 0.25, with points 6 to 9.
    const LONG i = static_cast<LONG>(bezierParam);
    const double u = bezierParam - i;
    // This also stops the parameter at the very end of the chain, where i would name a span past
    // the last one, before any point is read.
    if (!(u > 0 && u < 1)) return std::nullopt;
    ge::Point2d p[4];
    for (LONG k = 0; k < 4; ++k) p[k] = BezierPoint(bezier, 3 * i + k);
    ge::Point2d p1 = p[1], p2 = p[2];
    if (!FitBezierSpanThroughPoint(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, u, through.x,
                                   through.y, &p1.x, &p1.y, &p2.x, &p2.y))
        return std::nullopt;
    return std::pair{p1, p2};
}

// Whether an arc goes through the three points: not when they lie on one line, unless the ends
// meet (the full circle over the start and the middle).
bool ArcGoesThrough(ge::Point2d s, ge::Point2d m, ge::Point2d e) {
    // This test has to come first: with the ends together the triangle has practically no area,
    // and the area test below would refuse a full circle.
    if (std::fabs(s.x - e.x) < kSameEnd && std::fabs(s.y - e.y) < kSameEnd) return true;
    // Half the cross product is the triangle's area. For (0,0), (1,0.001), (2,0) it is 0.001,
    // which passes; for (0,0), (1,0), (2,0) it is 0, which does not.
    const double cross = (m.x - s.x) * (e.y - s.y) - (m.y - s.y) * (e.x - s.x);
    return std::fabs(cross) / 2 > kFlatTriangle;
}

// The direction from the centre to the point, as the core measures it.
double AngleFromCentre(ge::Point2d centre, ge::Point2d point) {
    // The angle is handed back to the core in setAngles, so it is measured by the core's own
    // routine to keep zero direction and sense of rotation the same.
    const auto topo = CreateCoreObject<ITopo>(CLSID_Topo);
    double angle = 0;
    Call(topo, &ITopo::LineAngle, centre.x, centre.y, point.x, point.y, &angle);
    return angle;
}

// The parameter at the far end of the curve, which a double click compares with its own to
// recognise the last node.
double TotalParamOf(IUxGeCurve2d* curve) {
    double total = 0;
    Call(curve, &IUxGeCurve2d::GetTotalParam, &total);
    return total;
}

// Asks the core with a point tolerance of 1e-14, so ends that merely lie close together count as
// open and RemoveBezierStart does not pull them onto each other.
bool IsClosedExactly(IUxGeCurve2d* curve) {
    auto tol = CreateCoreObject<IUxGeTol>(CLSID_UxGeTol);
    Call(tol, &IUxGeTol::put_equalPoint, kOnNode);
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, tol.Get(), &closed);
    return closed != VARIANT_FALSE;
}

// ---- Double click: the new geometry by where the click lies --------------------------------------

com::ComPtr<IUxGeBezier> BezierCopy(IUxGeEntity2d* geometry) { return QueryCore<IUxGeBezier>(CloneGeometry(geometry)); }

// The Bezier chain without its start span; closed chains move their last anchor onto the new start.
com::ComPtr<IUxGeEntity2d> RemoveBezierStart(IUxGeEntity2d* geometry, bool closed) {
    const auto bezier = BezierCopy(geometry);
    const LONG count = BezierCount(bezier.Get());
    if (closed && count < kFewestPointsForInteriorRemoval) return nullptr;
    // Index 0 is removed three times because the rest moves down after each removal: the old
    // start, its handle and the next anchor's incoming handle go, and old point 3 becomes the
    // start.
    for (int k = 0; k < 3; ++k) Call(bezier, &IUxGeBezier::RemoveAt, 0);
    if (closed) {
        // Three points are gone, so the last index is count - 4: a chain of 10 keeps 7, the last
        // being 6.
        const LONG last = count - 4;
        const ge::Point2d start = BezierPoint(bezier.Get(), 0);
        const ge::Point2d end = BezierPoint(bezier.Get(), last);
        const ge::Point2d handle = BezierPoint(bezier.Get(), last - 1);
        SetBezierPoint(bezier.Get(), last, start);
        // The handle moves by the same offset as its anchor, which keeps the direction and length
        // in which the curve arrives at the new seam.
        SetBezierPoint(bezier.Get(), last - 1, {handle.x + start.x - end.x, handle.y + start.y - end.y});
    }
    return QueryCore<IUxGeEntity2d>(bezier);
}

// Drops the last span, counting down so that each index is the last one at that moment: 7 points
// lose 6, 5 and 4 and keep one span. The caller must make sure that more than 4 points exist.
com::ComPtr<IUxGeEntity2d> RemoveBezierEnd(IUxGeEntity2d* geometry) {
    const auto bezier = BezierCopy(geometry);
    const LONG count = BezierCount(bezier.Get());
    for (LONG k = 1; k <= 3; ++k) Call(bezier, &IUxGeBezier::RemoveAt, count - k);
    return QueryCore<IUxGeEntity2d>(bezier);
}

// Merges the two spans beside an interior anchor. For node 1 index 2 is removed three times,
// taking old points 2, 3 and 4 (the anchor and its two handles); old points 0, 1, 5 and 6 then
// form one span. The remaining handles are not refitted, so the shape there changes. The node must
// not be the first or last one.
com::ComPtr<IUxGeEntity2d> RemoveBezierNode(IUxGeEntity2d* geometry, LONG node) {
    const auto bezier = BezierCopy(geometry);
    for (int k = 0; k < 3; ++k) Call(bezier, &IUxGeBezier::RemoveAt, 3 * node - 1);
    return QueryCore<IUxGeEntity2d>(bezier);
}

com::ComPtr<IUxGeEntity2d> PolylineOf(const std::vector<ge::Point2d>& points) {
    auto polyline = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const ge::Point2d p : points) Call(polyline, &IUxGePolyline2d::Add, p.x, p.y);
    return QueryCore<IUxGeEntity2d>(polyline);
}

ge::Point2d PointAt(IUxGeCurve2d* curve, double param) {
    com::ComPtr<IUxGePoint2d> point;
    Call(curve, &IUxGeCurve2d::GetPointByParam, param, point.Put());
    return Coordinates(point.Get());
}

// A segment has no room for a third node, so the result is a polyline of three points and the
// entity's geometry changes its kind.
com::ComPtr<IUxGeEntity2d> InsertNodeInLine(IUxGeCurve2d* line, double param) {
    return PolylineOf({StartOf(line), PointAt(line, param), EndOf(line)});
}

com::ComPtr<IUxGeEntity2d> InsertNodeInPolyline(IUxGeCurve2d* curve, double param) {
    std::vector<ge::Point2d> points = PolylinePoints(As<IUxGePolyline2d>(curve).Get());
    // The whole part of the parameter is the vertex before the click: 1.5 gives 2, so the new
    // point goes between vertices 1 and 2. The tiny addition keeps a parameter a rounding error
    // below a vertex from falling into the segment before it, and the clamp below keeps the
    // position within the list.
    const auto after = static_cast<size_t>(param + kOnNode) + 1;
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(std::min(after, points.size())), PointAt(curve, param));
    return PolylineOf(points);
}

// The chain split at the parameter and joined again: one more anchor there. Null when the split
// gives nothing.
com::ComPtr<IUxGeEntity2d> InsertNodeInBezier(IUxGeCurve2d* curve, double param) {
    const auto pieces = PiecesAt(curve, param);
    if (pieces.empty()) return nullptr;
    auto joined = CreateCoreObject<IUxGeBezier>(CLSID_UxGeBezier);
    for (size_t k = 0; k < pieces.size() && k < 2; ++k) {
        const auto points = BezierPoints(QueryCore<IUxGeBezier>(pieces[k]).Get());
        // The second piece starts with the point the first one ended on, so its first point is
        // skipped; one span split in two gives 4 + 3 = 7 points.
        for (size_t n = k == 0 ? 0 : 1; n < points.size(); ++n)
            Call(joined, &IUxGeBezier::Add, points[n].x, points[n].y);
    }
    return QueryCore<IUxGeEntity2d>(joined);
}

// Curves that can't take an extra node of their own become a composite of their two pieces. With
// fewer than two pieces the result is null, which the double click treats as no change.
com::ComPtr<IUxGeEntity2d> SplitIntoComposite(IUxGeCurve2d* curve, double param) {
    const auto pieces = PiecesAt(curve, param);
    if (pieces.size() < 2) return nullptr;
    auto composite = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    AddMember(composite.Get(), pieces[0].Get());
    AddMember(composite.Get(), pieces[1].Get());
    return QueryCore<IUxGeEntity2d>(composite);
}

}  // namespace

// ---- Object --------------------------------------------------------------------------------------

EditCurveCmd::EditCurveCmd()
    : rubberSymbol_(NewFeedbackSymbol(kBlue)), snapSymbol_(nullptr), nodeSymbol_(NewPointSymbol(kBlack, spSquare)),
      curveSymbol_(nullptr) {
    Call(rubberSymbol_, &IUxSymbol::put_LineType, SymLS_DOT);
    anchorSymbol_ = NewPointSymbol(kBlue, spFillSquare);
    curveSymbol_ = NewFeedbackSymbol(kBlack);
    snapSymbol_ = NewPointSymbol(kGreen, spSquare);
    Call(snapSymbol_, &IUxSymbol::put_PointSize, kSnapMarkerSize);
    currentCursor_ = kCrossCursor;
    ResetEditState();
}

// The pointer clears itself when the owner window has already destroyed the list window, so the
// test prevents a second delete. The window lets go of the entity before it is deleted.
EditCurveCmd::~EditCurveCmd() {
    if (nodeWindow_) {
        nodeWindow_->DetachEntity();
        delete nodeWindow_.data();
    }
}

// The pointers are borrowed from the tool and last only as long as it does.
std::vector<IUxSymbol*> EditCurveCmd::Symbols() const {
    return {rubberSymbol_.Get(), nodeSymbol_.Get(), anchorSymbol_.Get(), curveSymbol_.Get(), snapSymbol_.Get()};
}

// The values must follow the declaration order of Fields. A handle drag counts as having a copy
// once its handle line exists, even if the Bezier copy is absent.
EditCurveCmd::Fields EditCurveCmd::State() const {
    return {pickedIndex_,
            mirrorHandle_,
            editedEntityId_,
            snapShown_,
            snapX_,
            snapY_,
            editState_,
            grabX_,
            grabY_,
            selectedNodes_,
            compositeSelection_.size(),
            static_cast<bool>(DragCopy()) || static_cast<bool>(handleLine_),
            bezierParam_};
}

// Every copy is released by name, because SetDragCopy with a state still set would clear only that
// state's copy. The grab point, span parameter and handle start keep their old values, as they are
// read only within a drag.
void EditCurveCmd::ResetEditState() {
    handleLine_ = nullptr;
    bezierCopy_ = nullptr;
    polylineCopy_ = nullptr;
    lineCopy_ = nullptr;
    arcCopy_ = nullptr;
    compositeCopy_ = nullptr;
    editState_ = 0;
    pickedIndex_ = -1;
    mirrorHandle_ = 0;
    editedEntityId_ = -1000;
    selectedNodes_.clear();
    compositeSelection_.clear();
    snapShown_ = 0;
    snapX_ = snapY_ = -1.0e7;
}

// ---- ICommand ------------------------------------------------------------------------------------

HRESULT EditCurveCmd::OnCreateBody(IZvApplication* pApp) {
    application_ = com::ComPtr<IZvApplication>(pApp);
    ResetEditState();
    return S_OK;
}

HRESULT EditCurveCmd::OnClickBody() {
    if (!application_ || !IsNodeEditable()) return S_OK;
    // Refills a node list window that already exists, without making or showing one; the refresh
    // after it repaints the view for the newly active tool.
    UpdateNodeList(0, 0, 0);
    Call(ViewOf(App()), &IUxView::Refresh);
    return S_OK;
}

HRESULT EditCurveCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = application_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT EditCurveCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(currentCursor_), pVal);
}

// Leaving the tool in mid-drag discards the drag with nothing recorded. The list window is
// detached and hidden but kept, and the answer is true on every path, so the tool never holds on
// to its activation.
HRESULT EditCurveCmd::DeactivateBody(VARIANT_BOOL* pRes) {
    ResetEditState();
    UpdateNodeList(0, 0, 1);
    if (nodeWindow_) nodeWindow_->hide();
    *pRes = VARIANT_TRUE;
    return S_OK;
}

// ---- Mouse down ----------------------------------------------------------------------------------

HRESULT EditCurveCmd::OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) {
    if (button != 0 || !application_) return S_OK;
    const double tolerance = SnapToleranceOf(App());
    ge::Point2d point = MapPointOf(App(), X, Y);
    if (IsNodeEditable()) {
        // Only a node click is snapped; PickCurve below gets the raw point and searches with the
        // tolerance itself.
        SnapToEntities(App(), &point, tolerance);
        // The same call serves the pick and the drop, told apart by the state. The node list is
        // refilled after it so that it shows the selection the click left.
        NodeClick(0, shift, point.x, point.y);
        UpdateNodeList(0, 0, 0);
    } else {
        // A layer locked (or hidden) since the pick ends the drag with nothing recorded.
        if (editState_ != 0) EndDrag();
        PickCurve(point, tolerance);
    }
    return S_OK;
}

namespace {

// Without a box the default bound comes back and is not marked valid here. The core hands out both
// x values before the y values, an order the four arguments must keep.
NodeBound SelectionBound(ISelection* selection) {
    com::ComPtr<IUxGeBound2d> box;
    Call(selection, &ISelection::GetBound, box.Put());
    NodeBound bound;
    if (!box) return bound;
    Call(box, &IUxGeBound2d::get, &bound.xMin, &bound.xMax, &bound.yMin, &bound.yMax);
    bound.valid = true;
    return bound;
}

}  // namespace

void EditCurveCmd::PickCurve(ge::Point2d point, double tolerance) {
    const auto selection = SelectionOf(App());
    LONG before = 0;
    Call(selection, &ISelection::get_Count, &before);
    // The bound has to be read before the selection is cleared, so that the area of the curve that
    // loses its highlight is repainted together with that of the new one.
    const NodeBound oldBound = SelectionBound(selection.Get());
    Call(selection, &ISelection::Clear);
    const LONG id = FindCurveAtPoint(App(), tolerance, point.x, point.y);
    if (id != -1) Call(selection, &ISelection::Add, id);
    LONG after = 0;
    Call(selection, &ISelection::get_Count, &after);
    // Picking the same curve again still fires the change, while a press on empty ground with
    // nothing selected before stays silent.
    if (before > 0 || after > 0) Call(MapOf(App()), &IUxMap::FireMapChanged, ChangeType_SelectionChange);
    RefreshBounds(oldBound, SelectionBound(selection.Get()));
}

// ---- Mouse move ----------------------------------------------------------------------------------

HRESULT EditCurveCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    ge::Point2d cursor = MapPointOf(App(), X, Y);
    // Snapping changes the cursor point in place, so both the marker and the preview below use the
    // snapped position.
    const bool snapped = SnapToEntities(App(), &cursor, SnapToleranceOf(App()));
    ShowSnap(snapped, cursor);
    if (editState_ != 0) MoveRubberBand(cursor);
    return S_OK;
}

void EditCurveCmd::ShowSnap(bool snapped, ge::Point2d point) {
    // Drawing the marker again at its stored place erases it. snapX_ and snapY_ must therefore
    // hold exactly the point last drawn, and snapShown_ must be 0 when nothing is on the window,
    // or this line would leave a stray marker.
    if (snapShown_) DrawOnWindow(App(), snapSymbol_.Get(), NewPoint({snapX_, snapY_}).Get());
    if (!snapped) {
        snapShown_ = 0;
        currentCursor_ = kCrossCursor;
        return;
    }
    currentCursor_ = kSnapCursor;
    DrawOnWindow(App(), snapSymbol_.Get(), NewPoint(point).Get());
    snapX_ = point.x;
    snapY_ = point.y;
    snapShown_ = 1;
}

// Maps the state to its copy: 1 moves Bezier anchors, 2 a handle and 14 bends a span; 4 and 5 move
// polyline nodes, 6 and 7 segment ends; 8 reshapes an arc through three points, 9 sets its radius,
// 10 its centre and 11 turns the seam of a full circle; 13 moves composite nodes. A new state with
// a preview needs an entry here, in SetDragCopy and in MoveCopy.
com::ComPtr<IUxGeEntity2d> EditCurveCmd::DragCopy() const {
    switch (editState_) {
    case 1:
    case 2:
    case 14:
        return bezierCopy_.As<IUxGeEntity2d>();
    case 4:
    case 5:
        return polylineCopy_.As<IUxGeEntity2d>();
    case 6:
    case 7:
        return lineCopy_.As<IUxGeEntity2d>();
    case 8:
    case 9:
    case 10:
    case 11:
        return arcCopy_.As<IUxGeEntity2d>();
    case 13:
        return compositeCopy_.As<IUxGeEntity2d>();
    default:
        return nullptr;
    }
}

// Writes only the slot of the present state, so editState_ must be set before a copy is stored. A
// state without a slot releases all copies and ignores the argument.
void EditCurveCmd::SetDragCopy(const com::ComPtr<IUxGeEntity2d>& copy) {
    switch (editState_) {
    case 1:
    case 2:
    case 14:
        bezierCopy_ = copy ? copy.As<IUxGeBezier>() : nullptr;
        break;
    case 4:
    case 5:
        polylineCopy_ = copy ? copy.As<IUxGePolyline2d>() : nullptr;
        break;
    case 6:
    case 7:
        lineCopy_ = copy ? copy.As<IUxGeLineSeg2d>() : nullptr;
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        arcCopy_ = copy ? copy.As<IUxGeCircArc2d>() : nullptr;
        break;
    case 13:
        compositeCopy_ = copy ? copy.As<IUxGeCompositeCurve2d>() : nullptr;
        break;
    default:
        // Idle: every copy goes.
        bezierCopy_ = nullptr;
        polylineCopy_ = nullptr;
        lineCopy_ = nullptr;
        arcCopy_ = nullptr;
        compositeCopy_ = nullptr;
        break;
    }
}

void EditCurveCmd::DrawFigure(IUxSymbol* symbol, IUxGeEntity2d* figure) { DrawOnWindow(App(), symbol, figure, 0, 0); }

void EditCurveCmd::MoveRubberBand(ge::Point2d cursor) {
    // A handle drag has a handle line as well as a curve to erase and draw, so it runs through its
    // own routine.
    if (editState_ == 2) {
        MoveBezierHandle(cursor);
        return;
    }
    const auto copy = DragCopy();
    if (!copy) return;
    // The size is set before the erasing and the drawing alike, since a marker cancels out only
    // when both are drawn at the same size.
    if (editState_ == 11) nodeSymbol_->put_PointSize(kSeamMarkerSize);
    IUxSymbol* symbol = editState_ == 11 ? nodeSymbol_.Get() : curveSymbol_.Get();
    const auto figureOf = [&](IUxGeEntity2d* curve) -> com::ComPtr<IUxGeEntity2d> {
        // The full circle's seam drag shows only the start point.
        if (editState_ != 11) return com::ComPtr<IUxGeEntity2d>(curve);
        return QueryCore<IUxGeEntity2d>(StartPointOf(As<IUxGeCurve2d>(curve).Get()));
    };
    // Erases the figure of the previous step while its copy still exists.
    DrawFigure(symbol, figureOf(copy.Get()).Get());
    const auto geometry = GetEditedGeometry();
    if (!geometry) {
        editState_ = 0;
        return;
    }
    // Each step starts from a fresh clone and applies the whole offset from the grab point, so
    // moves never add up: grabbed at x = 10, cursors at 12 and then 15 give offsets of 2 and 5,
    // not 7. State 14 instead keeps its one-span copy and rewrites its inner points from the
    // edited chain.
    const auto fresh = editState_ == 14 ? copy : CloneGeometry(geometry.Get());
    MoveCopy(editState_ == 14 ? geometry.Get() : fresh.Get(), cursor, cursor.x - grabX_, cursor.y - grabY_);
    SetDragCopy(fresh);
    DrawFigure(symbol, figureOf(fresh.Get()).Get());
}

bool EditCurveCmd::MoveCopy(IUxGeEntity2d* copy, ge::Point2d cursor, double dx, double dy) {
    switch (editState_) {
    case 1:
        MoveBezierAnchors(As<IUxGeBezier>(copy).Get(), selectedNodes_, dx, dy);
        break;
    case 14: {
        // `copy` is the edited chain here: the span copy takes the bent inner points.
        const auto bent = BentSpan(As<IUxGeBezier>(copy).Get(), bezierParam_, cursor);
        if (!bent) return false;
        // The span copy holds just the picked span, so its inner points are 1 and 2 whatever the
        // span's place in the chain. When the bend fails they keep their last values and the same
        // figure is drawn again.
        SetBezierPoint(bezierCopy_.Get(), 1, bent->first);
        SetBezierPoint(bezierCopy_.Get(), 2, bent->second);
        break;
    }
    case 4:
    case 5: {
        const auto polyline = As<IUxGePolyline2d>(copy);
        for (LONG v : selectedNodes_) {
            com::ComPtr<IUxGePoint2d> q;
            Call(polyline, &IUxGePolyline2d::fitPointAt, v, q.Put());
            const ge::Point2d p = Coordinates(q.Get());
            Call(polyline, &IUxGePolyline2d::setFitPointAt, v, NewPoint({p.x + dx, p.y + dy}).Get());
        }
        break;
    }
    case 6:
    case 7: {
        const auto line = As<IUxGeLineSeg2d>(copy);
        double xs = 0, ys = 0, xe = 0, ye = 0;
        Call(line, &IUxGeLineSeg2d::get, &xs, &ys, &xe, &ye);
        for (LONG v : selectedNodes_) {
            // Node 0 is the start and any other number the end. With {0} selected the start moves
            // alone; with {0, 1} both ends shift and the segment keeps its length and direction.
            double& x = v != 0 ? xe : xs;
            double& y = v != 0 ? ye : ys;
            x += dx;
            y += dy;
        }
        Call(line, &IUxGeLineSeg2d::set, xs, ys, xe, ye);
        break;
    }
    case 8: {
        const auto arc = As<IUxGeCircArc2d>(copy);
        const auto curve = As<IUxGeCurve2d>(copy);
        // The three points come from the arc as it was before the drag, and the picked one (1
        // start, 2 middle, 3 end) is replaced by the cursor. The other two stay fixed while the
        // arc bends.
        ge::Point2d points[3] = {StartOf(curve.Get()), Coordinates(ArcMidPoint(arc.Get()).Get()), EndOf(curve.Get())};
        if (pickedIndex_ >= 1 && pickedIndex_ <= 3) points[pickedIndex_ - 1] = cursor;
        if (!ArcGoesThrough(points[0], points[1], points[2])) return false;
        Call(arc, &IUxGeCircArc2d::set3Point, NewPoint(points[0]).Get(), NewPoint(points[1]).Get(),
             NewPoint(points[2]).Get());
        break;
    }
    case 9:
    case 10:
    case 11: {
        const auto arc = As<IUxGeCircArc2d>(copy);
        com::ComPtr<IUxGePoint2d> centre;
        Call(arc, &IUxGeCircArc2d::get_center, centre.Put());
        const ge::Point2d c = Coordinates(centre.Get());
        if (editState_ == 9) {
            // The radius is the cursor's distance from the centre, not a change by the offset:
            // centre (0,0) and cursor (3,4) give 5. A cursor on the centre gives 0 and is refused.
            const double radius = std::hypot(cursor.x - c.x, cursor.y - c.y);
            if (!(radius > 0)) return false;
            Call(arc, &IUxGeCircArc2d::put_radius, radius);
        }
        if (editState_ == 10) Call(arc, &IUxGeCircArc2d::put_center, NewPoint(cursor).Get());
        if (editState_ == 11) {
            const double a = AngleFromCentre(c, cursor);
            // The sweep stays a full turn, so the circle looks the same and only its start point,
            // the seam, turns towards the cursor.
            Call(arc, &IUxGeCircArc2d::setAngles, a, a + kFullTurn);
        }
        break;
    }
    case 13:
        return MoveCompositeNodes(As<IUxGeCompositeCurve2d>(copy).Get(), compositeSelection_, dx, dy);
    default:
        break;
    }
    return true;
}

void EditCurveCmd::MoveBezierHandle(ge::Point2d cursor) {
    if (!bezierCopy_ || selectedNodes_.empty()) return;
    // The line object is reused and overwritten below, so it has to be erased before its ends
    // change.
    if (handleLine_) DrawFigure(rubberSymbol_.Get(), QueryCore<IUxGeEntity2d>(handleLine_).Get());
    const auto geometry = GetEditedGeometry();
    if (!geometry) {
        editState_ = 0;
        return;
    }
    const auto edited = As<IUxGeBezier>(geometry.Get());
    const ge::Point2d anchor = BezierPoint(edited.Get(), selectedNodes_.front());
    // The place of the handle in the curve last drawn; the copy is put back there first to erase
    // that curve. It must be updated at the end of each step or the next one erases the wrong
    // figure.
    const ge::Point2d previous = handleStart_;
    // With mirroring the line runs through the anchor to the reflected point: anchor (5,5) and
    // cursor (7,6) give (3,4). Otherwise it stops at the anchor.
    const ge::Point2d lineEnd = mirrorHandle_ ? ge::Point2d{2 * anchor.x - cursor.x, 2 * anchor.y - cursor.y} : anchor;
    if (!handleLine_) handleLine_ = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    Call(handleLine_, &IUxGeLineSeg2d::set, cursor.x, cursor.y, lineEnd.x, lineEnd.y);
    DrawFigure(rubberSymbol_.Get(), QueryCore<IUxGeEntity2d>(handleLine_).Get());
    const LONG opposite = MirroredHandle(edited.Get(), pickedIndex_, mirrorHandle_);
    const auto placeHandles = [&](IUxGeBezier* copy, ge::Point2d at) {
        SetBezierPoint(copy, pickedIndex_, at);
        if (opposite >= 0) SetBezierPoint(copy, opposite, {2 * anchor.x - at.x, 2 * anchor.y - at.y});
    };
    const auto copy = QueryCore<IUxGeBezier>(CloneGeometry(geometry.Get()));
    placeHandles(copy.Get(), previous);
    DrawFigure(curveSymbol_.Get(), QueryCore<IUxGeEntity2d>(copy).Get());
    placeHandles(copy.Get(), cursor);
    DrawFigure(curveSymbol_.Get(), QueryCore<IUxGeEntity2d>(copy).Get());
    bezierCopy_ = copy;
    handleStart_ = cursor;
}

// ---- Mouse up: the Bezier drags end here ---------------------------------------------------------

HRESULT EditCurveCmd::OnMouseUpBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    UpdateNodeList(0, 0, 0);
    // The other states are click-move-click: releasing the button leaves them running, and a later
    // press drops the nodes.
    if (editState_ != 1 && editState_ != 2 && editState_ != 14) return S_OK;
    ge::Point2d point = MapPointOf(App(), X, Y);
    if (editState_ == 1) {
        // Escape held drops the nodes exactly at the cursor. The first reading only clears the
        // "pressed since" bit; the second tells.
        GetAsyncKeyState(VK_ESCAPE);
        if (GetAsyncKeyState(VK_ESCAPE) == 0) SnapToEntities(App(), &point, SnapToleranceOf(App()));
    }
    CommitBezierDrag(point);
    return S_OK;
}

void EditCurveCmd::CommitBezierDrag(ge::Point2d point) {
    const auto geometry = GetEditedGeometry();
    if (!geometry) return;
    const NodeBound oldBound = EditBoundOf(geometry.Get());
    // The change is made on a clone because the geometry itself serves as the old side of the
    // undoable record.
    const auto changed = CloneGeometry(geometry.Get());
    const auto bezier = As<IUxGeBezier>(changed.Get());
    if (editState_ == 1) {
        MoveBezierAnchors(bezier.Get(), selectedNodes_, point.x - grabX_, point.y - grabY_);
    } else if (editState_ == 2) {
        SetBezierPoint(bezier.Get(), pickedIndex_, point);
        const LONG opposite = MirroredHandle(bezier.Get(), pickedIndex_, mirrorHandle_);
        if (opposite >= 0 && !selectedNodes_.empty()) {
            const ge::Point2d anchor = BezierPoint(bezier.Get(), selectedNodes_.front());
            SetBezierPoint(bezier.Get(), opposite, {2 * anchor.x - point.x, 2 * anchor.y - point.y});
        }
    } else {
        // A span that cannot be bent at its parameter stays as it was, with nothing recorded.
        const auto bent = BentSpan(bezier.Get(), bezierParam_, point);
        if (!bent) {
            EndDrag();
            return;
        }
        // Unlike in the preview, the points are numbered along the whole chain: parameter 2.25
        // changes points 7 and 8, while anchors 6 and 9 stay.
        const LONG i = static_cast<LONG>(bezierParam_);
        SetBezierPoint(bezier.Get(), 3 * i + 1, bent->first);
        SetBezierPoint(bezier.Get(), 3 * i + 2, bent->second);
    }
    // Read now, because EndDrag returns the state to idle before the value is used.
    const bool repaint = editState_ == 1;
    const ClickFrame frame{0, point, geometry, oldBound};
    // The layer may have been locked during the drag, so it is checked again right before
    // recording.
    if (HasObjectOnLockedLayer(App(), {editedEntityId_})) {
        EndDrag();
        RepaintTool();
        return;
    }
    RecordGeometryChange(frame.before.Get(), changed.Get());
    EndDrag();
    if (repaint) RepaintTool();
    // Both areas are refreshed, since the changed curve can reach beyond its old bound and leave
    // parts of it.
    RefreshBounds(oldBound, EditBoundOf(changed.Get()));
}

// ---- Double click: a node in or out --------------------------------------------------------------

HRESULT EditCurveCmd::OnDblClickBody() {
    if (!application_) return S_OK;
    const auto graphics = GetEditedGraphics();
    if (!graphics) return S_OK;
    // A graphics entity was found, so the selection is not empty and front() has an element to
    // return.
    const LONG id = SelectedIds(SelectionOf(App()).Get()).front();
    if (HasObjectOnLockedLayer(App(), {id})) return S_OK;
    const ge::Point2d point = CursorMapPoint();
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(QueryCore<IUxDbEntity>(graphics), &IUxDbEntity::get_Geometry, geometry.Put());
    if (!geometry) return S_OK;
    const auto changed = DoubleClickGeometry(geometry.Get(), point, SnapToleranceOf(App()));
    if (!changed) return S_OK;
    const NodeBound oldBound = EditBoundOf(geometry.Get());
    RecordGeometryChange(geometry.Get(), changed.Get());
    // Adding or removing a node shifts the numbers after it, so the stored selection and any drag
    // copy no longer fit the new geometry.
    ResetEditState();
    RefreshBounds(oldBound, EditBoundOf(changed.Get()));
    return S_OK;
}

ge::Point2d EditCurveCmd::CursorMapPoint() {
    QWidget* window = ViewWidgetOf(App());
    // Without a view window the point falls back to pixel (0, 0).
    const QPoint cursor = window ? window->mapFromGlobal(QCursor::pos()) : QPoint();
    return MapPointOf(App(), cursor.x(), cursor.y());
}

com::ComPtr<IUxGeEntity2d> EditCurveCmd::DoubleClickGeometry(IUxGeEntity2d* geometry, ge::Point2d point,
                                                             double tolerance) {
    const auto curve = As<IUxGeCurve2d>(geometry);
    if (!curve) return nullptr;
    double p = -1;
    Call(curve, &IUxGeCurve2d::GetParam, NewPoint(point).Get(), tolerance, &p);
    // The parameter starts at -1, and a negative value means that the point is not on the curve
    // within the tolerance.
    if (p < 0) return nullptr;
    const double total = TotalParamOf(curve.Get());
    const UXGEOTYPE kind = KindOf(geometry);
    const bool closed = IsClosedExactly(curve.Get());
    const bool bezier = kind == UxBezierCurve2dType;
    const LONG count = bezier ? BezierCount(As<IUxGeBezier>(geometry).Get()) : 0;
    // The start and end are tested before interior nodes because removing them takes one span off
    // the chain instead of merging two. Only Bezier chains lose nodes this way; on other kinds a
    // double click on a node changes nothing.
    if (std::fabs(p) < kOnNode)
        return bezier && count > kFewestBezierPoints ? RemoveBezierStart(geometry, closed) : nullptr;
    if (std::fabs(p - total) < kOnNode)
        return bezier && count > kFewestBezierPoints ? RemoveBezierEnd(geometry) : nullptr;
    // The small addition lets a parameter a rounding error below a whole number reach its node
    // instead of the one before. It does not widen the hit: 2.9999999 gives node 3, but the
    // difference of 1e-7 is over 1e-14, so a node is inserted.
    const auto node = static_cast<LONG>(p + 1e-6);
    if (std::fabs(p - node) < kOnNode)
        return bezier && count >= kFewestPointsForInteriorRemoval ? RemoveBezierNode(geometry, node) : nullptr;
    switch (kind) {
    case UxLine2dType:
        return InsertNodeInLine(curve.Get(), p);
    case UxPolyline2dType:
        return InsertNodeInPolyline(curve.Get(), p);
    case UxBezierCurve2dType:
        // An insertion that yields nothing is reported to the operator, and the null result leaves
        // the curve as it was.
        if (auto joined = InsertNodeInBezier(curve.Get(), p)) return joined;
        MessageBox(ViewWidgetOf(App()), QStringLiteral("Error"), QString(), MB_OK);
        return nullptr;
    default:
        return SplitIntoComposite(curve.Get(), p);
    }
}

}  // namespace kestrix
