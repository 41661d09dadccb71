#pragma once
#include <vector>

#include "core/model/commands/OperationObject.h"

namespace ux {

// Operations recorded as one undo step. The batch has no done flag of its own: it can be undone
// (redone) when every child can. Undoing runs the children from the last added to the first, so
// that each finds the drawing as it left it; redoing runs them in the order they were added.
class BatchOperation : public UxObject<IBatchOperation, IOperation> {
public:
    // IBatchOperation
    HRESULT Add(IOperation* pOperate) override;

    // IOperation
    HRESULT InitOperation(IZvApplication* pApp) override;
    HRESULT CanUndo(VARIANT_BOOL* pRes) override;
    HRESULT CanRedo(VARIANT_BOOL* pRes) override;
    HRESULT GetOperationName(BSTR* pRes) override;
    // Records the batch alone: the children are recorded only inside it.
    HRESULT Do() override;
    HRESULT Undo() override;
    HRESULT Redo() override;

private:
    using Permission = HRESULT (IOperation::*)(VARIANT_BOOL*);
    bool EveryChild(Permission allowed) const;

    OperationContext context_;
    std::vector<com::ComPtr<IOperation>> children_;
};

}  // namespace ux
