#include "core/model/commands/BatchOperation.h"

#include <algorithm>

#include "platform/com/ErrorInfo.h"

namespace ux {

HRESULT BatchOperation::Add(IOperation* pOperate) {
    if (!pOperate) return S_OK;
    // A batch inside itself would undo itself without end.
    if (com::SameObject(pOperate, static_cast<IOperation*>(this))) return E_INVALIDARG;
    return com::GuardCall([&] {
        // Room is made before the child learns of the application, so that nothing can fail
        // after it did; growing by half keeps a batch of many children linear.
        if (children_.size() == children_.capacity()) children_.reserve(children_.size() + children_.size() / 2 + 8);
        pOperate->InitOperation(context_.Application());
        children_.emplace_back(pOperate);
        return S_OK;
    });
}

HRESULT BatchOperation::InitOperation(IZvApplication* pApp) {
    context_.SetApplication(pApp);
    for (const auto& child : children_) child->InitOperation(pApp);
    return S_OK;
}

bool BatchOperation::EveryChild(Permission allowed) const {
    return std::all_of(children_.begin(), children_.end(), [&](const com::ComPtr<IOperation>& child) {
        VARIANT_BOOL can = VARIANT_FALSE;
        return SUCCEEDED((child.Get()->*allowed)(&can)) && can != VARIANT_FALSE;
    });
}

HRESULT BatchOperation::CanUndo(VARIANT_BOOL* pRes) { return AnswerFlag(EveryChild(&IOperation::CanUndo), pRes); }

HRESULT BatchOperation::CanRedo(VARIANT_BOOL* pRes) { return AnswerFlag(EveryChild(&IOperation::CanRedo), pRes); }

HRESULT BatchOperation::GetOperationName(BSTR* pRes) { return AnswerName("batch", pRes); }

HRESULT BatchOperation::Do() { return context_.Record(this); }

// Each child fires its own events; a child's result does not stop the others, so that the
// drawing is never left half undone.
HRESULT BatchOperation::Undo() {
    if (!EveryChild(&IOperation::CanUndo)) return S_OK;
    for (auto child = children_.rbegin(); child != children_.rend(); ++child) (*child)->Undo();
    return S_OK;
}

HRESULT BatchOperation::Redo() {
    if (!EveryChild(&IOperation::CanRedo)) return S_OK;
    for (const auto& child : children_) child->Redo();
    return S_OK;
}

}  // namespace ux
