#include "core/model/commands/UndoRedoOperationStack.h"

#include <algorithm>

namespace ux {

UndoRedoOperationStack::UndoRedoOperationStack() { Reset(); }

HRESULT UndoRedoOperationStack::Reset() {
    // Released after the stack is consistent again: an operation's release may reach back here.
    const auto released = std::move(operations_);
    operations_.clear();
    cursor_ = 0;
    return S_OK;
}

HRESULT UndoRedoOperationStack::Do(IOperation* pOperation) {
    if (!pOperation) return E_INVALIDARG;
    return com::GuardCall([&] {
        // Room first, so that running out of memory keeps the redo history as it was.
        if (operations_.size() == operations_.capacity()) operations_.reserve(std::max<size_t>(16, 2 * cursor_ + 2));
        std::vector<com::ComPtr<IOperation>> redoTail(std::make_move_iterator(operations_.begin() + cursor_),
                                                      std::make_move_iterator(operations_.end()));
        operations_.resize(cursor_);
        operations_.push_back(com::ComPtr<IOperation>(pOperation));
        cursor_ = operations_.size();
        return S_OK;
    });
}

HRESULT UndoRedoOperationStack::Undo() {
    if (cursor_ == 0) return S_OK;
    return Step(cursor_ - 1, &IOperation::CanUndo, &IOperation::Undo, cursor_ - 1);
}

HRESULT UndoRedoOperationStack::Redo() {
    if (cursor_ >= operations_.size()) return S_OK;
    return Step(cursor_, &IOperation::CanRedo, &IOperation::Redo, cursor_ + 1);
}

HRESULT UndoRedoOperationStack::Step(size_t index, Permission allowed, Action act, size_t cursorAfter) {
    // Held here in case the operation's work resets the history while it runs.
    const com::ComPtr<IOperation> operation = operations_[index];
    VARIANT_BOOL can = VARIANT_FALSE;
    if (FAILED((operation.Get()->*allowed)(&can)) || can == VARIANT_FALSE) return S_OK;
    const size_t cursorBefore = cursor_;
    cursor_ = cursorAfter;
    const HRESULT hr = (operation.Get()->*act)();
    if (FAILED(hr)) cursor_ = std::min(cursorBefore, operations_.size());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT UndoRedoOperationStack::CanUndo(VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = cursor_ > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT UndoRedoOperationStack::CanRedo(VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = cursor_ < operations_.size() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

}  // namespace ux
