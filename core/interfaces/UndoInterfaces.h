#pragma once
// Undo and redo: the contract of a recorded change and the one stack of an application that keeps
// the recorded changes.
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Interfaces.h"

struct IZvApplication;

// One recorded change of the drawing. The change is made first; the operation records it and can
// reverse and repeat it. "Done" is TRUE while the change is in effect.
struct IOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IOperation);
    // Keeps the application (one reference) through which the operation reaches the drawing and
    // the undo stack.
    virtual HRESULT InitOperation(IZvApplication* pApp) = 0;
    // TRUE when the record is complete and the change is in effect.
    virtual HRESULT CanUndo(VARIANT_BOOL* pRes) = 0;
    // TRUE when the record is complete and the change has been undone.
    virtual HRESULT CanRedo(VARIANT_BOOL* pRes) = 0;
    virtual HRESULT GetOperationName(BSTR* pRes) = 0;
    // Marks the change done and pushes the operation on the application's undo stack.
    virtual HRESULT Do() = 0;
    // Reverse and repeat the change; each does nothing when its Can... answers FALSE.
    virtual HRESULT Undo() = 0;
    virtual HRESULT Redo() = 0;

protected:
    ~IOperation() = default;
};

// The recorded operations, oldest first, with a cursor: the number of them currently done.
struct IUndoRedoOperationStack : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUndoRedoOperationStack);
    // Lets every operation go.
    virtual HRESULT Reset() = 0;
    // Drops the operations after the cursor and appends this one as done. Never calls the
    // operation itself. E_INVALIDARG for a null operation.
    virtual HRESULT Do(IOperation* pOperation) = 0;
    // Undoes the operation before the cursor and moves the cursor back over it, but only when the
    // operation could act (its own CanUndo); one that declines keeps the cursor where it is.
    virtual HRESULT Undo() = 0;
    // Redoes the operation at the cursor and moves the cursor past it, on the same condition
    // with the operation's CanRedo.
    virtual HRESULT Redo() = 0;
    // Whether an operation lies before (after) the cursor.
    virtual HRESULT CanUndo(VARIANT_BOOL* pRes) = 0;
    virtual HRESULT CanRedo(VARIANT_BOOL* pRes) = 0;

protected:
    ~IUndoRedoOperationStack() = default;
};
