/*
 * Replaces texts and arcs in the selection by plain curves and records the run as one batch. Both
 * commands share ConvertSelection, which walks the selection and hands each object to a callback;
 * the callback changes the drawing at once and adds its operations to the batch. Only when
 * something was converted does the caller clear the selection, repaint and put the batch on the
 * undo stack. The Enabled side asks the same kind of questions without changing anything.
 */
#include "commands/draw/text/ConvertToCurveCommands.h"

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/draw/text/TextDialogs.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/TextEntityInterface.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

bool IsArc(UXGEOTYPE kind) { return kind == UxCircArc2dType || kind == UxEllipArc2dType; }

// Whether Convert2CurveCmd has something to do with the geometry entity.
bool HasArcs(IUxDbEntity* entity) {
    // HasGeometry is asked first, so CurveOf is called just for entities that have a geometry; a
    // geometry that is no curve ends at the null test below.
    const auto geometry = HasGeometry(entity) ? CurveOf(entity) : nullptr;
    if (!geometry) return false;
    const UXGEOTYPE kind = KindOf(geometry.Get());
    if (IsArc(kind)) return true;
    // A composite qualifies only through an arc member, the same test ConvertArcsToBeziers makes,
    // so the command is not offered for a composite it would leave alone.
    return kind == UxCompositeCurve2dType && !CompositeHasNoArcs(As<IUxGeCompositeCurve2d>(geometry.Get()).Get());
}

// Enabled of both commands: the selection in order, up to the first object on a locked layer or
// the first that qualifies.
template <class Qualifies>
HRESULT EnabledForSelection(const com::ComPtr<IZvApplication>& app, VARIANT_BOOL* pVal, Qualifies qualifies) {
    *pVal = VARIANT_FALSE;
    if (!app) return S_OK;
    const auto shapes = ShapeTableOf(app.Get());
    for (LONG id : SelectedIds(SelectionOf(app.Get()).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        // Ids without an entity in the table are passed over and do not end the search.
        if (!entity) continue;
        // The answer depends on the order of selection. A text followed by a locked object gives
        // true, because the text is met first; the same two the other way round give false.
        if (IsOnLockedLayer(entity.Get())) return S_OK;
        if (qualifies(entity.Get())) {
            *pVal = VARIANT_TRUE;
            return S_OK;
        }
    }
    return S_OK;
}

bool IsText(IUxDbEntity* entity) { return EntityTypeOf(entity) == UxDbTextType; }
bool IsTextOrArcs(IUxDbEntity* entity) {
    const UXDBTYPE type = EntityTypeOf(entity);
    return type == UxDbTextType || (type == UxDbGeometryType && HasArcs(entity));
}

// Replaces the text by curve entities of its outline on its layer, as a creation and a deletion
// added to the batch. False, with nothing changed, for a text without outline curves.
bool ReplaceTextByCurves(IZvApplication* app, LONG id, IUxDbEntity* text, IBatchOperation* batch, bool initTechnics) {
    // The outline is taken before anything is created or removed, so the early return below leaves
    // both the drawing and the batch untouched.
    const auto curves = OutlineCurvesOf(QueryCore<IUxDbText>(com::ComPtr<IUxDbEntity>(text)).Get());
    if (curves.empty()) return false;
    const auto layer = LayerOf(text);
    const auto shapes = ShapeTableOf(app);
    const auto creation = NewOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation, app);
    const auto created = NewIdList({});
    for (const auto& curve : curves) {
        const auto entity = CreateCoreObject<IUxDbEntity>(CLSID_UxDbGraphics);
        Call(entity, &IUxDbEntity::put_Geometry, curve.Get());
        // Convert2CurveCmd passes true here and ConvertText2CurveCmd false; entities that do not
        // offer ITechnicsProp go without the data in either case.
        if (initTechnics)
            if (const auto technics = entity.As<ITechnicsProp>()) Call(technics, &ITechnicsProp::InitTechnicsData);
        // The curves go to the layer of the text, not to the current layer, and get it before they
        // enter the table.
        Call(entity, &IUxDbEntity::put_Layer, layer.Get());
        LONG newId = -1;
        Call(shapes, &IUxDbObjectTable::Add, entity.Get(), &newId);
        Call(created, &IArrayLong::Add, newId);
    }
    // The operation receives the list after the loop, when it holds the ids of all the new curves.
    Call(creation, &ICreateObjectOperation::SetRefObjects, created.Get());
    FireElementEvent(app, created.Get(), ChangeType_NewGeo);

    const auto deletion = NewOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation, app);
    const auto deleted = NewIdList({id});
    Call(SystemTableOf(app), &ISysObjectTable::Remove, id);
    Call(deletion, &IDeleteObjectOperation::SetRefObjects, deleted.Get());
    FireElementEvent(app, deleted.Get(), ChangeType_DeleteGeo);

    // The batch receives the creation first and the deletion second, the order in which the
    // drawing was changed.
    Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(creation).Get());
    Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(deletion).Get());
    return true;
}

// Gives the geometry entity its arcs as Bezier chains, recorded in the batch. False when it has
// none.
bool ReplaceArcsByBeziers(IZvApplication* app, LONG id, IUxDbEntity* entity, IBatchOperation* batch) {
    // The old geometry is held here because the record needs it together with the new one after
    // the entity has moved on.
    com::ComPtr<IUxGeEntity2d> old;
    Call(entity, &IUxDbEntity::get_Geometry, old.Put());
    const auto converted = ConvertArcsToBeziers(old.Get());
    if (!converted) return false;
    const auto geometry = QueryCore<IUxGeEntity2d>(converted);
    const auto record = NewOperation<IModifyUxDbGraphicsOperation>(CLSID_ModifyUxDbGraphicsOperation, app);
    Call(record, &IModifyUxDbGraphicsOperation::SetRefObject,
         QueryCore<IUxDbGraphics>(com::ComPtr<IUxDbEntity>(entity)).Get());
    // The record takes both geometries before put_Geometry replaces the old one in the entity. The
    // old one is still unchanged, since a composite is converted as a clone.
    Call(record, &IModifyUxDbGraphicsOperation::ModifyGeometry, old.Get(), geometry.Get());
    Call(entity, &IUxDbEntity::put_Geometry, geometry.Get());
    // The technics data is set up again after the new geometry is in place, for entities that
    // carry such data.
    if (const auto technics = com::ComPtr<IUxDbEntity>(entity).As<ITechnicsProp>())
        Call(technics, &ITechnicsProp::InitTechnicsData);
    FireElementEvent(app, NewIdList({id}).Get(), ChangeType_ModifyGeo);
    Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(record).Get());
    return true;
}

// One run over the selection in order: each object on an unlocked layer goes through `convert`,
// which answers whether it changed it. Answers the batch when something was converted.
template <class Convert>
com::ComPtr<IBatchOperation> ConvertSelection(IZvApplication* app, Convert convert) {
    const auto batch = NewOperation<IBatchOperation>(CLSID_BatchOperation, app);
    const auto shapes = ShapeTableOf(app);
    bool converted = false;
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity || IsOnLockedLayer(entity.Get())) continue;
        // An object that declines leaves the flag as it is, so one converted object among many is
        // enough for the batch to be returned.
        if (convert(id, entity.Get(), batch.Get())) converted = true;
    }
    // Null tells the caller that nothing changed, so it keeps the selection and records no undo
    // step.
    return converted ? batch : nullptr;
}

void ClearSelection(IZvApplication* app) {
    const auto selection = SelectionOf(app);
    // The properties are hidden while the selection still holds its objects; after Clear there
    // would be none left to hide them for.
    HideSelectedEntityProperties(app, selection.Get());
    Call(selection, &ISelection::Clear);
}

}  // namespace

com::ComPtr<IUxGeCurve2d> ConvertArcsToBeziers(IUxGeEntity2d* geometry) {
    if (!geometry) return nullptr;
    const UXGEOTYPE kind = KindOf(geometry);
    // A single arc is passed on without a copy; just the composite path below needs one.
    if (IsArc(kind)) return ArcsToBeziers(As<IUxGeCurve2d>(geometry).Get());
    if (kind != UxCompositeCurve2dType) return nullptr;
    if (CompositeHasNoArcs(As<IUxGeCompositeCurve2d>(geometry).Get())) return nullptr;
    // ArcsToBeziers changes a composite in place; the drawing's composite must stay for undo.
    com::ComPtr<IClone> copy;
    Call(As<IClone>(geometry), &IClone::Clone, copy.Put());
    return ArcsToBeziers(QueryCore<IUxGeCurve2d>(copy).Get());
}

HRESULT ConvertText2CurveCmd::EnabledBody(VARIANT_BOOL* pVal) {
    return EnabledForSelection(application_, pVal, IsText);
}

HRESULT ConvertText2CurveCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto batch = ConvertSelection(app, [app](LONG id, IUxDbEntity* entity, IBatchOperation* batch) {
        // The type is tested first, so geometry in a mixed selection is passed over and the text
        // query inside ReplaceTextByCurves meets texts only.
        return IsText(entity) && ReplaceTextByCurves(app, id, entity, batch, false);
    });
    if (!batch) return S_OK;
    ClearSelection(app);
    Call(ViewOf(app), &IUxView::Refresh);
    PlaceOnUndoStack(batch);
    return S_OK;
}

HRESULT Convert2CurveCmd::EnabledBody(VARIANT_BOOL* pVal) {
    return EnabledForSelection(application_, pVal, IsTextOrArcs);
}

HRESULT Convert2CurveCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto batch = ConvertSelection(app, [app](LONG id, IUxDbEntity* entity, IBatchOperation* batch) {
        switch (EntityTypeOf(entity)) {
        case UxDbGeometryType:
            return ReplaceArcsByBeziers(app, id, entity, batch);
        case UxDbTextType:
            return ReplaceTextByCurves(app, id, entity, batch, true);
        default:
            return false;
        }
    });
    if (!batch) return S_OK;
    com::ComPtr<IUxGeBound2d> before;
    // The area to repaint is read from the selection before ClearSelection empties it.
    Call(SelectionOf(app), &ISelection::GetBound, before.Put());
    ClearSelection(app);
    PlaceOnUndoStack(batch);
    RepaintArea(app, before.Get());
    return S_OK;
}

}  // namespace kestrix
