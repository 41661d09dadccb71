/*
 * Cuts a selected curve at the clicked point and puts two new entities in its place. A mouse press
 * first tries SplitSelectedAt on the current selection; only when that cuts nothing does it search
 * the drawing for an object to select. Mouse moves affect just the cursor number, which CursorBody
 * turns into a handle when the host asks for it.
 */
#include "commands/edit/curves/SplitCurveByPointCmd.h"

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/draw/select/SelectCommand.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

LONG SplitCurveByPointCmd::FindEntityAtPoint(IZvApplication* app, ge::Point2d point, double tolerance) {
    const auto corePoint = NewPoint(point);
    // isOn takes its tolerance as an object, so the one distance is written to both its point and
    // its vector part.
    const auto tol = CreateCoreObject<IUxGeTol>(CLSID_UxGeTol);
    Call(tol, &IUxGeTol::put_equalPoint, tolerance);
    Call(tol, &IUxGeTol::put_equalVector, tolerance);
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity || !IsPathEntity(entity.Get()) || !HasGeometry(entity.Get())) continue;
        // An entity without a layer passes this test; only a layer that is not selectable rules it
        // out.
        if (const auto layer = LayerOf(entity.Get()); layer && !FlagsOf(layer.Get()).selectable) continue;
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
        VARIANT_BOOL on = VARIANT_FALSE;
        Call(geometry, &IUxGeEntity2d::isOn, corePoint.Get(), tol.Get(), &on);
        if (on != VARIANT_FALSE) return id;
    }
    // OnMouseDownBody accepts any id from 0 upwards, so the miss value has to be negative.
    return -1;
}

HRESULT SplitCurveByPointCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    const bool any = app && AnyOnUnlockedFeatureLayer(app, [](const com::ComPtr<IUxDbEntity>& entity) {
                         return CurveOf(entity.Get()) != nullptr;
                     });
    *pVal = any ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT SplitCurveByPointCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(currentCursor_), pVal);
}

// The snapped point is dropped after the test, as only the fact that a snap happened matters for
// choosing the cursor.
HRESULT SplitCurveByPointCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    ge::Point2d point = MapPointOf(app, X, Y);
    const bool snapped = SnapToEntities(app, &point, SnapToleranceOf(app));
    currentCursor_ = snapped ? kSnapCursor : kCrossCursor;
    return S_OK;
}

HRESULT SplitCurveByPointCmd::OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    if (button != 0 || !app) return S_OK;
    // Taken before the split or the new selection changes anything, so that the refresh at the end
    // covers the area of the old selection as well as the new one.
    const auto before = SelectionExtent(app);
    const double tolerance = SnapToleranceOf(app);
    const ge::Point2d point = MapPointOf(app, X, Y);
    if (!SplitSelectedAt(point, tolerance)) {
        const auto selection = SelectionOf(app);
        Call(selection, &ISelection::Clear);
        if (const LONG found = FindEntityAtPoint(app, point, tolerance); found >= 0)
            Call(selection, &ISelection::Add, found);
    }
    RefreshSelectionArea(app, before.Get(), SelectionExtent(app).Get(), false);
    return S_OK;
}

// Tries the selected curves in selection order and stops at the first one cut, so one click splits
// at most one curve even where several cross.
bool SplitCurveByPointCmd::SplitSelectedAt(ge::Point2d point, double tolerance) {
    IZvApplication* app = application_.Get();
    const auto shapes = ShapeTableOf(app);
    const auto corePoint = NewPoint(point);
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity || IsOnLockedLayer(entity.Get()) || !IsPathEntity(entity.Get())) continue;
        const auto curve = CurveOf(entity.Get());
        if (!curve) continue;
        // A parameter still below zero after the call means that the point is not on this curve,
        // and the next one is tried.
        double param = -1;
        Call(curve, &IUxGeCurve2d::GetParam, corePoint.Get(), tolerance, &param);
        if (param < 0) continue;
        const auto pieces = PiecesAt(curve.Get(), param);
        // A point that leaves fewer than two pieces, such as the end of an open curve, is no cut.
        // ReplaceByPieces relies on this test, as it reads pieces[0] and pieces[1] unchecked.
        if (pieces.size() < 2) continue;
        ReplaceByPieces(id, entity.Get(), pieces);
        return true;
    }
    return false;
}

void SplitCurveByPointCmd::ReplaceByPieces(LONG id, IUxDbEntity* entity,
                                           const std::vector<com::ComPtr<IUxGeCurve2d>>& pieces) {
    IZvApplication* app = application_.Get();
    const auto selection = SelectionOf(app);
    // The old entity is about to be removed, so its id must not stay in the selection.
    Call(selection, &ISelection::Clear);
    // Read from the old entity before it is removed, to be given to both pieces.
    const auto layer = LayerOf(entity);
    ReplacementStep step(app);
    step.Remove(id);
    const CLSID& entityClass = NewEntityClass();
    for (size_t k = 0; k < 2; ++k) {
        const auto piece = CreateCoreObject<IUxDbEntity>(entityClass);
        // Each new entity gets a clone, so it does not share its geometry object with the pieces
        // list.
        Call(piece, &IUxDbEntity::put_Geometry, CloneGeometry(As<IUxGeEntity2d>(pieces[k].Get()).Get()).Get());
        Call(piece, &IUxDbEntity::put_Layer, layer.Get());
        step.Add(piece.Get());
        InitTechnicsOf(piece.Get());
    }
    // The ids come from the step, so selecting the pieces has to wait until both have been added.
    for (LONG created : step.Created()) Call(selection, &ISelection::Add, created);
    step.Record();
}

}  // namespace kestrix
