#pragma once
// Undo (menu command 7029), redo (7030) and refresh (7114): plain commands that drive the core's
// undo stack and repaint the view. Undo and redo are enabled by the stack's CanUndo and CanRedo;
// after the step, the current tool is deactivated, so that a tool in the middle of an interaction
// drops it, but it stays the current tool. The stack's refusal (nothing to take back or to apply
// again) is no failure: the view is refreshed all the same.
#include "commands/base/CommandObject.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "core/interfaces/UndoInterfaces.h"

namespace kestrix {

// Deactivates the command manager's current tool, if there is one, ignoring its answer.
void DeactivateCurrentTool(IZvApplication* app);

template <const CLSID& ClassId, class OwnInterface, HRESULT (IUndoRedoOperationStack::*Can)(VARIANT_BOOL*),
          HRESULT (IUndoRedoOperationStack::*Step)()>
class UndoStackCommand : public CommandObject<ClassId, OwnInterface, ICommand> {
protected:
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override {
        VARIANT_BOOL can = VARIANT_FALSE;
        if (this->application_) Call(Stack(), Can, &can);
        *pVal = can != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT OnClickBody() override {
        if (!this->application_) return S_OK;
        Call(Stack(), Step);
        DeactivateCurrentTool(this->application_.Get());
        Call(ViewOf(this->application_.Get()), &IUxView::Refresh);
        return S_OK;
    }

private:
    com::ComPtr<IUndoRedoOperationStack> Stack() const {
        com::ComPtr<IUndoRedoOperationStack> stack;
        Call(this->application_, &IZvApplication::GetUndoRedoOperationStack, stack.Put());
        return stack;
    }
};

class UndoCmd final : public UndoStackCommand<CLSID_UndoCmd, IUndoCmd, &IUndoRedoOperationStack::CanUndo,
                                              &IUndoRedoOperationStack::Undo> {};

class RedoCmd final : public UndoStackCommand<CLSID_RedoCmd, IRedoCmd, &IUndoRedoOperationStack::CanRedo,
                                              &IUndoRedoOperationStack::Redo> {};

class RefreshViewCmd final : public CommandObject<CLSID_RefreshViewCmd, IRefreshViewCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT BitmapBody(OLE_HANDLE* pVal) override { return CommandDefaults::NoBitmap(pVal); }
};

}  // namespace kestrix
