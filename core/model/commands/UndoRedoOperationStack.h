#pragma once
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/UndoInterfaces.h"

namespace ux {

// The application's one history of recorded changes: the operations oldest first and the cursor,
// the number of them currently done. The operation before the cursor is the next to undo, the one
// at the cursor the next to redo.
class UndoRedoOperationStack : public UxObject<IUndoRedoOperationStack> {
public:
    UndoRedoOperationStack();

    HRESULT Reset() override;
    HRESULT Do(IOperation* pOperation) override;
    HRESULT Undo() override;
    HRESULT Redo() override;
    HRESULT CanUndo(VARIANT_BOOL* pRes) override;
    HRESULT CanRedo(VARIANT_BOOL* pRes) override;

private:
    using Permission = HRESULT (IOperation::*)(VARIANT_BOOL*);
    using Action = HRESULT (IOperation::*)();

    // Runs the operation at `index` when its own permission allows it, and only then moves the
    // cursor to `cursorAfter`: an operation that declines leaves the history where it was, so the
    // cursor never passes a change that is still in effect (or still undone).
    HRESULT Step(size_t index, Permission allowed, Action act, size_t cursorAfter);

    std::vector<com::ComPtr<IOperation>> operations_;
    size_t cursor_ = 0;
};

}  // namespace ux
