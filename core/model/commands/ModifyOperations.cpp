/*
 * Puts one entity back into a recorded state, before or after an edit. The record holds clones
 * made when the edit is handed over, and the base class calls Restore with the old or the new one,
 * firing the change event only when Restore returns true. The geometry edit needs its entity set
 * before ModifyGeometry, which clones the whole entity at that moment.
 */
#include "core/model/commands/ModifyOperations.h"

#include "core/interfaces/ObjectContracts.h"

namespace ux {

HRESULT ModifyUxDbGraphicsOperation::SetRefObject(IUxDbGraphics* pUxDbGraphics) {
    entity_ = com::ComPtr<IUxDbGraphics>(pUxDbGraphics);
    return S_OK;
}

HRESULT ModifyUxDbGraphicsOperation::ModifyGeometry(IUxGeEntity2d* pOldValue, IUxGeEntity2d* pNewValue) {
    if (!pOldValue || !pNewValue) return E_INVALIDARG;
    return com::GuardCall([&] {
        KeepStates(pOldValue, pNewValue);
        // Without an entity there is no state to clone, and Restore then replaces the geometry
        // alone.
        entityBefore_ = entity_ ? CloneAs<IClone>(entity_.Get()) : nullptr;
        entityAfter_ = nullptr;
        return S_OK;
    });
}

bool ModifyUxDbGraphicsOperation::Restore(IUxGeEntity2d* geometry) {
    const auto entity = entity_.As<IUxDbEntity>();
    if (!entity) return false;
    const auto live = entity_.As<IClone>();
    if (live && entityBefore_) {
        // Undo and redo strictly alternate, so the entity at the first undo is the state after.
        const bool undoing = geometry == old_.Get();
        if (undoing && !entityAfter_) entityAfter_ = CloneAs<IClone>(entity_.Get());
        const auto& state = undoing ? entityBefore_ : entityAfter_;
        if (state) live->Clonefrom(state.Get());
    }
    // Set last, so the stored geometry wins over the one Clonefrom brought along.
    entity->put_Geometry(CloneAs<IUxGeEntity2d>(geometry).Get());
    return true;
}

HRESULT ModifyElementOperation::SetRefObject(IUxDbEntity* pOldValue, IUxDbEntity* pCurValue) {
    if (!pOldValue || !pCurValue) return E_INVALIDARG;
    return com::GuardCall([&] {
        KeepStates(pOldValue, pCurValue);
        entity_ = com::ComPtr<IUxDbEntity>(pCurValue);
        return S_OK;
    });
}

bool ModifyElementOperation::Restore(IUxDbEntity* state) {
    const auto live = entity_.As<IClone>();
    const auto source = com::ComPtr<IUxDbEntity>(state).As<IClone>();
    if (!live || !source) return false;
    live->Clonefrom(source.Get());
    return true;
}

}  // namespace ux
