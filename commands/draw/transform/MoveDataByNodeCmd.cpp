/*
 * Moves the single selected geometry object in two clicks: the first picks one of its nodes as the
 * base, the second gives the point where that node is to land. In between, the geometry is drawn
 * as a band shifted by band_ less base_, and nodePicked_ tells which click comes next. The band is
 * inverted onto the window, so drawing it twice at the same place removes it; mouse move, placing
 * and Escape therefore toggle it before they change that state. The object is not kept between
 * events: Working looks it up from the selection each time, and the handlers that need it do
 * nothing when it finds none.
 */
#include "commands/draw/transform/MoveDataByNodeCmd.h"

#include <algorithm>
#include <cmath>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/draw/TransformSupport.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {

constexpr double kNodeSize = 2.0;
constexpr OLE_COLOR kBlack = 0;

std::optional<IdList> OnlySelected(IZvApplication* app) {
    IdList ids = SelectedIdsOf(app);
    if (ids.size() != 1) return std::nullopt;
    return ids;
}

// The kind starts as one that is not geometry, so the answer is false if the call leaves it
// unwritten.
bool IsGeometryEntity(IUxDbEntity* entity) {
    UXDBTYPE kind = UxDbImageType;
    Call(entity, &IUxDbEntity::get_type, &kind);
    return kind == UxDbGeometryType;
}

}  // namespace

// A simple curve is wrapped in a new composite so that both sorts take the same path through
// CollectCurvePoints. The list may name a point more than once, as at joints; RefreshBody filters
// these out, while ChooseBase can ignore them.
std::vector<ge::Point2d> CurveNodes(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGeCompositeCurve2d> composite;
    if (curve) com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeCompositeCurve2d>(&composite);
    if (!composite) {
        composite = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
        AddMember(composite.Get(), curve);
    }
    const auto points = CollectCurvePoints(composite.Get());
    LONG count = 0;
    Call(points, &IUxGePoint2dArray::GetCount, &count);
    std::vector<ge::Point2d> nodes(static_cast<size_t>(count));
    for (LONG index = 0; index < count; ++index)
        Call(points, &IUxGePoint2dArray::GetAtXY, index, &nodes[index].x, &nodes[index].y);
    return nodes;
}

// Two symbols are needed because the nodes are drawn as square points and the band as the object's
// own geometry.
HRESULT MoveDataByNodeCmd::FinalConstruct() {
    return com::GuardCall([&] {
        nodeSymbol_ = NewRubberSymbol(kBlack);
        Call(nodeSymbol_, &IUxSymbol::put_PointType, spSquare);
        dragSymbol_ = NewRubberSymbol(kBlack);
        return S_OK;
    });
}

HRESULT MoveDataByNodeCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = application_ && IsOneNodeEditableSelected(application_.Get()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT MoveDataByNodeCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(pointer_.current), pVal);
}

// None unless exactly one object is selected, the shape table holds it, it is of the geometry kind
// and it has a curve.
std::optional<MoveDataByNodeCmd::WorkingObject> MoveDataByNodeCmd::Working() const {
    if (!application_) return std::nullopt;
    const auto ids = OnlySelected(application_.Get());
    if (!ids) return std::nullopt;
    const auto entity = FindEntity(ShapeTableOf(application_.Get()).Get(), ids->front());
    if (!entity || !IsGeometryEntity(entity.Get())) return std::nullopt;
    auto curve = CurveOf(entity.Get());
    if (!curve) return std::nullopt;
    // The members of a braced list are evaluated from left to right, so the geometry is queried
    // before the curve is moved away. Swapping the two would query an empty pointer.
    return WorkingObject{ids->front(), QueryCore<IUxGeEntity2d>(curve), std::move(curve)};
}

ge::Point2d MoveDataByNodeCmd::SnappedPoint(LONG X, LONG Y, double tolerance, bool* snapped) const {
    ge::Point2d point = MapPointOf(application_.Get(), X, Y);
    *snapped = SnapToEntities(application_.Get(), &point, tolerance);
    return point;
}

// The same tolerance serves for snapping the click and for matching it to a node.
HRESULT MoveDataByNodeCmd::OnMouseDownBody(LONG, LONG, LONG X, LONG Y) {
    const auto working = Working();
    if (!working) return S_OK;
    const double tolerance = SnapToleranceOf(application_.Get());
    bool snapped = false;
    const ge::Point2d point = SnappedPoint(X, Y, tolerance, &snapped);
    if (nodePicked_)
        PlaceAtTarget(point);
    else
        ChooseBase(*working, point, tolerance);
    return S_OK;
}

// Takes the first node in list order that lies closer than the tolerance, which need not be the
// nearest. With tolerance 2, a click at (1, 1) picks a node at (0, 0), as the distance is about
// 1.41. The base becomes the node itself and not the clicked point, so the later move is exact.
// With no node in reach, a click on another curve makes that the selected object, and a further
// click must pick its node.
void MoveDataByNodeCmd::ChooseBase(const WorkingObject& working, ge::Point2d point, double tolerance) {
    for (const ge::Point2d& node : CurveNodes(working.curve.Get())) {
        if (std::hypot(node.x - point.x, node.y - point.y) < tolerance) {
            // Starting the band at the base makes its first shift zero.
            base_ = band_ = node;
            nodePicked_ = true;
            return;
        }
    }
    const LONG other = FindCurveAtPoint(application_.Get(), tolerance, point.x, point.y);
    if (other != -1 && other != working.id) SwitchWorkingObject(other);
}

// The selection is cleared before the id is added, because Working accepts a selection of exactly
// one object.
void MoveDataByNodeCmd::SwitchWorkingObject(LONG id) {
    IZvApplication* app = application_.Get();
    ChangeSelectionAndRedraw(app, [&] {
        const auto selection = SelectionOf(app);
        Call(selection, &ISelection::Clear);
        Call(selection, &ISelection::Add, id);
        Call(MapOf(app), &IUxMap::FireMapChanged, ChangeType_SelectionChange);
        return true;
    });
}

void MoveDataByNodeCmd::PlaceAtTarget(ge::Point2d target) {
    IZvApplication* app = application_.Get();
    // The band goes before the drawing changes under it; a refused move must not leave it behind.
    if (const auto working = Working()) ToggleBand(*working);
    // Cleared before the move redraws the view, so that a RefreshBody run by that redraw does not
    // draw the band again.
    nodePicked_ = false;
    pointer_.marker.Erase(app);
    // With the base at (10, 10) and the target at (25, 4), the object moves by (15, -6).
    const double dx = target.x - base_.x;
    const double dy = target.y - base_.y;
    ChangeSelectionAndRedraw(
        app, [&] { return MoveObjectsWithUndo(app, SelectedIdsOf(app), dx, dy, TRUE, ChangeType_MoveGeo) != 0; });
}

// The marker follows the pointer before a node is picked too, so the operator sees where the first
// click would snap.
HRESULT MoveDataByNodeCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    const auto working = Working();
    if (!working) return S_OK;
    bool snapped = false;
    const ge::Point2d point = SnappedPoint(X, Y, SnapToleranceOf(application_.Get()), &snapped);
    pointer_.Show(application_.Get(), snapped, point);
    if (nodePicked_) {
        // Once a band is showing, the first toggle removes it at the old shift and the second
        // draws it at the new one. band_ must change between the two, or they would cancel out.
        ToggleBand(*working);
        band_ = point;
        ToggleBand(*working);
    }
    return S_OK;
}

void MoveDataByNodeCmd::ToggleBand(const WorkingObject& working) {
    DrawOnWindow(application_.Get(), dragSymbol_.Get(), working.geometry.Get(), band_.x - base_.x, band_.y - base_.y);
}

// Escape gives up the picked node and leaves the object where it is; without a picked node it does
// nothing.
HRESULT MoveDataByNodeCmd::OnKeyDownBody(LONG keyCode, LONG) {
    if (keyCode != VK_ESCAPE || !nodePicked_) return S_OK;
    const auto working = Working();
    if (!working) return S_OK;
    ToggleBand(*working);
    nodePicked_ = false;
    return S_OK;
}

HRESULT MoveDataByNodeCmd::RefreshBody(OLE_HANDLE hdc) {
    const auto working = Working();
    if (!working) return S_OK;
    const auto display = DisplayOf(application_.Get());
    Call(nodeSymbol_, &IUxSymbol::put_PointSize, kNodeSize);
    Call(display, &IDisplay::StartDrawing, hdc, nodeSymbol_.Get());
    // A failure is held back until FinishDrawing has closed the drawing begun above, and is thrown
    // after that. The band below is handled the same way.
    HRESULT drawn = S_OK;
    // A node listed twice (every joint, the start of a closed curve) is drawn once: a second
    // not-xor square would wipe the first.
    std::vector<ge::Point2d> drawnNodes;
    for (const ge::Point2d& node : CurveNodes(working->curve.Get())) {
        // The comparison is exact, so two nodes that differ even slightly are both drawn.
        const auto same = [&](const ge::Point2d& seen) { return seen.x == node.x && seen.y == node.y; };
        if (std::any_of(drawnNodes.begin(), drawnNodes.end(), same)) continue;
        drawnNodes.push_back(node);
        drawn = display->DrawPoint(NewPoint(node).Get(), nodeSymbol_.Get(), nullptr, 0.0, 0.0);
        if (FAILED(drawn)) break;
    }
    Call(display, &IDisplay::FinishDrawing, nodeSymbol_.Get());
    com::ThrowIfFailed(drawn, IDisplay::iid);
    if (!nodePicked_) return S_OK;
    // The band goes onto the repaint's own context: a repaint of part of the window is clipped to
    // that part, and only there did the repaint wipe the band.
    Call(display, &IDisplay::StartDrawing, hdc, dragSymbol_.Get());
    drawn = display->Draw(working->geometry.Get(), dragSymbol_.Get(), nullptr, band_.x - base_.x, band_.y - base_.y);
    Call(display, &IDisplay::FinishDrawing, dragSymbol_.Get());
    com::ThrowIfFailed(drawn, IDisplay::iid);
    return S_OK;
}

// Dropping the picked node makes the next use of the command begin with choosing a base again.
HRESULT MoveDataByNodeCmd::DeactivateBody(VARIANT_BOOL*) {
    nodePicked_ = false;
    return S_OK;
}

}  // namespace kestrix
