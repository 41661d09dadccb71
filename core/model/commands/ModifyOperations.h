#pragma once
// Edits of one entity: a new geometry of a geometry entity, and the whole state of any entity.
#include "core/model/commands/OperationObject.h"

namespace ux {

class ModifyUxDbGraphicsOperation
    : public EntityEditOperation<IModifyUxDbGraphicsOperation, IUxDbGraphics, IUxGeEntity2d> {
public:
    HRESULT SetRefObject(IUxDbGraphics* pUxDbGraphics) override;
    HRESULT ModifyGeometry(IUxGeEntity2d* pOldValue, IUxGeEntity2d* pNewValue) override;

protected:
    std::string_view Name() const override { return "ModifyGraphics"; }
    // Gives the entity a clone of the stored geometry, which stays the operation's own, together with
    // the rest of the entity's state on that side of the edit: the commands initialise the technics
    // data (lead points, direction) for the new shape, and undo must give those back as well.
    bool Restore(IUxGeEntity2d* geometry) override;

private:
    // The whole entity as it was when the change was handed over (before the technics data
    // followed the new shape), and as it was when the change was first undone.
    com::ComPtr<IClone> entityBefore_;
    com::ComPtr<IClone> entityAfter_;
};

class ModifyElementOperation : public EntityEditOperation<IModifyElementOperation, IUxDbEntity, IUxDbEntity> {
public:
    HRESULT SetRefObject(IUxDbEntity* pOldValue, IUxDbEntity* pCurValue) override;

protected:
    std::string_view Name() const override { return "ModifyElement"; }
    // Copies every field of the stored state into the live entity.
    bool Restore(IUxDbEntity* state) override;
};

}  // namespace ux
