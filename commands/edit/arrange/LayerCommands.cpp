/*
 * Moves the selected objects to another layer as one undo step, and opens the dialog with the
 * layer table. A click looks up the target layer by its code, then gathers, for each selected
 * object that may move, the objects whose own state holds the layer. Copies of these are taken,
 * the layer is changed, and each copy is paired with its changed object in one batch. The batch
 * goes on the undo stack after the last change; the change event and the redraw follow.
 */
#include "commands/edit/arrange/LayerCommands.h"

#include "commands/base/CommandHelpers.h"
#include "commands/edit/EditBounds.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/arrange/LayerPropertyDlg.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// The objects whose own state holds the layer: a group's layer is its members', at any depth, and
// a group cannot be copied whole for a record without its members taking new ids.
void CollectLayerHolders(IUxDbEntity* entity, std::vector<com::ComPtr<IUxDbEntity>>& holders) {
    UXDBTYPE kind = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &kind);
    if (kind != UxDbGroupType) {
        holders.emplace_back(entity);
        return;
    }
    const auto group = QueryCore<IUxDbGroup>(com::ComPtr<IUxDbEntity>(entity));
    LONG count = 0;
    Call(group, &IUxDbGroup::GetCount, &count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxDbEntity> member;
        // Nested groups recurse, so a group of A and a group of B and C yields A, B, C; an empty
        // group yields nothing.
        Call(group, &IUxDbGroup::GetObject, i, member.Put());
        if (member) CollectLayerHolders(member.Get(), holders);
    }
}

com::ComPtr<IUxDbEntity> CopyOfEntity(IUxDbEntity* entity) {
    com::ComPtr<IClone> copy;
    Call(QueryCore<IClone>(com::ComPtr<IUxDbEntity>(entity)), &IClone::Clone, copy.Put());
    return QueryCore<IUxDbEntity>(copy);
}

// Moves the entity to the layer and adds the change of every object holding it to the batch.
void ChangeLayerWithRecord(IZvApplication* app, IBatchOperation* batch, IUxDbEntity* entity, IUxLayer* target) {
    std::vector<com::ComPtr<IUxDbEntity>> holders;
    CollectLayerHolders(entity, holders);
    std::vector<com::ComPtr<IUxDbEntity>> before;
    // The copies must be taken before put_Layer, which changes the holders themselves; taken
    // later, they would already carry the target layer and undo would have nothing to go back to.
    for (const auto& holder : holders) before.push_back(CopyOfEntity(holder.Get()));
    // One call on the outer object is enough: a group hands the layer on to its members.
    Call(entity, &IUxDbEntity::put_Layer, target);
    for (size_t i = 0; i < holders.size(); ++i) {
        const auto record = NewOperation<IModifyElementOperation>(CLSID_ModifyElementOperation, app);
        // Both lists were filled in the same order, so index i names the old and the new state of
        // one object.
        Call(record, &IModifyElementOperation::SetRefObject, before[i].Get(), holders[i].Get());
        Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(record).Get());
    }
}

}  // namespace

HRESULT ChangeLayerCmd::get_LayerCode(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = layerCode_;
    return S_OK;
}

HRESULT ChangeLayerCmd::put_LayerCode(LONG newVal) {
    layerCode_ = newVal;
    return S_OK;
}

HRESULT ChangeLayerCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    com::ComPtr<IUxLayer> target;
    Call(LayerTableOf(app), &ILayerObjectTable::FindLayerByCode, layerCode_, target.Put());
    // The bounds from before the change are kept, so that the redraw at the end covers the old
    // extent as well as the new one.
    const NodeBound before = SelectionBounds(app);
    if (!target) return S_OK;
    const auto shapes = ShapeTableOf(app);
    const auto batch = NewOperation<IBatchOperation>(CLSID_BatchOperation, app);
    IdList moved;
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        const auto layer = LayerOf(entity.Get());
        if (layer.Get() == target.Get() || (layer && FlagsOf(layer.Get()).locked)) continue;
        ChangeLayerWithRecord(app, batch.Get(), entity.Get(), target.Get());
        moved.push_back(id);
    }
    // If no object could move, no empty step reaches the undo stack and no event is fired.
    if (moved.empty()) return S_OK;
    PlaceOnUndoStack(batch);
    FireElementEvent(app, NewIdList(moved).Get(), ChangeType_ChangeGeoLayer);
    const NodeBound after = SelectionBounds(app);
    if (after.valid) RefreshDrawingBounds(app, after.United(before));
    return S_OK;
}

HRESULT LayerPropCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    LONG count = 0;
    Call(LayerTableOf(app), &ILayerObjectTable::GetCount, &count);
    *pVal = count > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT LayerPropCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    // The dialog is built anew for each click, so its rows show the drawing as it is now.
    LayerPropertyDlg dialog(app, nullptr);
    dialog.Run();
    return S_OK;
}

}  // namespace kestrix
