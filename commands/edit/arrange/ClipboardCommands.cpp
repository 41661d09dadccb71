/*
 * Moves object ids between the selection, the map's clipboard list and the drawing order. Copy and
 * cut write the list and paste reads it, so the list is the only state the three commands share.
 * Since it holds ids and not objects, paste looks each one up in the shape table and clones what
 * it finds there at that moment.
 */
#include "commands/edit/arrange/ClipboardCommands.h"

#include "commands/base/CommandHelpers.h"
#include "commands/edit/EditSteps.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

VARIANT_BOOL AnySelected(IZvApplication* app) {
    return app && !SelectedIds(SelectionOf(app).Get()).empty() ? VARIANT_TRUE : VARIANT_FALSE;
}

IdList ClipboardIds(IUxMap* map) {
    IdList ids;
    LONG count = 0;
    Call(map, &IUxMap::GetClipBoardIDCount, &count);
    for (LONG i = 0; i < count; ++i) {
        LONG id = -1;
        Call(map, &IUxMap::GetClipBoardID, i, &id);
        ids.push_back(id);
    }
    return ids;
}

}  // namespace

HRESULT ClipBoardCopyCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = AnySelected(application_.Get());
    return S_OK;
}

HRESULT ClipBoardCopyCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    // With nothing selected the command leaves before ClearClipBoard, so the earlier clipboard
    // content survives.
    if (selected.empty()) return S_OK;
    const auto map = MapOf(app);
    Call(map, &IUxMap::ClearClipBoard);
    for (LONG id : selected) Call(map, &IUxMap::AddClipBoardID, id);
    return S_OK;
}

HRESULT ClipBoardCutCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = AnySelected(application_.Get());
    return S_OK;
}

HRESULT ClipBoardCutCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.empty()) return S_OK;
    const auto map = MapOf(app);
    const auto shapes = ShapeTableOf(app);
    const auto system = SystemTableOf(app);
    Call(map, &IUxMap::ClearClipBoard);
    IdList removed;
    for (LONG id : selected) {
        const auto entity = FindEntity(shapes.Get(), id);
        // The test comes before both the clipboard and the removal, so a passed-over object is
        // neither listed nor taken out. With ids 4, 5 and 6 selected and 5 on a locked layer, the
        // clipboard and the undo record hold 4 and 6.
        if (!entity || IsOnLockedLayer(entity.Get())) continue;
        Call(map, &IUxMap::AddClipBoardID, id);
        // Only the drawing order loses the object. Its shape table entry is not touched here,
        // which is what lets a later paste find the cut object by its id.
        Call(system, &ISysObjectTable::Remove, id);
        removed.push_back(id);
    }
    Call(SelectionOf(app), &ISelection::Clear);
    // A cut that took nothing is no step to undo.
    if (!removed.empty()) {
        // The deletion record and the event share this one list, so both name exactly the ids that
        // were taken out.
        const auto ids = NewIdList(removed);
        const auto deletion = NewOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation, app);
        Call(deletion, &IDeleteObjectOperation::SetRefObjects, ids.Get());
        PlaceOnUndoStack(deletion);
        FireElementEvent(app, ids.Get(), ChangeType_DeleteGeo);
    }
    Call(ViewOf(app), &IUxView::Refresh);
    return S_OK;
}

HRESULT ClipBoardPasteCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    LONG count = 0;
    Call(MapOf(app), &IUxMap::GetClipBoardIDCount, &count);
    *pVal = count > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ClipBoardPasteCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const IdList sources = ClipboardIds(MapOf(app).Get());
    if (sources.empty()) return S_OK;
    const auto shapes = ShapeTableOf(app);
    // The guard is made before the first clone, so copies already added are still recorded if a
    // later one fails.
    CreationStep step(app);
    for (LONG id : sources) {
        const auto entity = FindEntity(shapes.Get(), id);
        // An id whose object the shape table no longer holds is skipped, and the other ids are
        // still pasted.
        if (!entity) continue;
        com::ComPtr<IClone> clone;
        Call(QueryCore<IClone>(entity), &IClone::Clone, clone.Put());
        step.Add(QueryCore<IUxDbEntity>(clone).Get());
    }
    if (step.Created().empty()) return S_OK;
    const auto selection = SelectionOf(app);
    Call(selection, &ISelection::Clear);
    // The selection is empty while the new ids are announced; the copies are selected only
    // afterwards.
    step.Record();
    for (LONG id : step.Created()) Call(selection, &ISelection::Add, id);
    Call(ViewOf(app), &IUxView::Refresh);
    return S_OK;
}

}  // namespace kestrix
