#pragma once
// The command framework: the commands and tools that other libraries implement, the registry that
// the application keeps them in, and the dispatch of the drawing window's messages to the current
// tool.
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Interfaces.h"

struct IZvApplication;

// A command of the command and object-extension libraries, registered under its menu number.
// Called only from compiled code, so it is a plain interface, not a dual one. Handles (the
// bitmap) are pointer-sized.
struct ICommand : IUnknown {
    COM_INTERFACE_ID(IUnknown, IID_ICommand);
    // The manager calls it when the command is registered, with the application it belongs to.
    virtual HRESULT OnCreate(IZvApplication* pApp) = 0;
    virtual HRESULT OnClick() = 0;
    // Read before every message handed to the command as the current tool.
    virtual HRESULT get_Enabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Checked(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Name(BSTR* pVal) = 0;
    virtual HRESULT get_Category(BSTR* pVal) = 0;
    virtual HRESULT get_Bitmap(OLE_HANDLE* pVal) = 0;
    virtual HRESULT get_Tooltip(BSTR* pVal) = 0;
    // Called once when the manager empties its registry, before it lets the command go.
    virtual HRESULT Exit() = 0;

protected:
    ~ICommand() = default;
};

// The interactive side of a command: what the current tool receives from the drawing window.
// Mouse positions are client pixels of the window; they are negative left of or above it while
// the mouse is captured. The cursor is a platform/ui cursor handle, the device context an
// OLE_HANDLE holding a gdi::DeviceContext* (DeviceHandles.h).
struct ITool : IUnknown {
    COM_INTERFACE_ID(IUnknown, IID_ITool);
    virtual HRESULT get_Cursor(OLE_HANDLE* pVal) = 0;
    // button is 0 for the left and 1 for the right button; shift holds the MK_ key-state flags.
    virtual HRESULT OnMouseDown(LONG button, LONG shift, LONG X, LONG Y) = 0;
    virtual HRESULT OnMouseMove(LONG button, LONG shift, LONG X, LONG Y) = 0;
    virtual HRESULT OnMouseUp(LONG button, LONG shift, LONG X, LONG Y) = 0;
    virtual HRESULT OnDblClick() = 0;
    // shift is the key message's whole key data word (repeat count and flags), not a modifier state.
    virtual HRESULT OnKeyDown(LONG keyCode, LONG shift) = 0;
    virtual HRESULT OnKeyUp(LONG keyCode, LONG shift) = 0;
    // Redraws the tool's own feedback after the view has redrawn the screen.
    virtual HRESULT Refresh(OLE_HANDLE hdc) = 0;
    virtual HRESULT Deactivate(VARIANT_BOOL* pRes) = 0;

protected:
    ~ITool() = default;
};

// One registration: a command under its number.
struct ICommandItem : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICommandItem);
    virtual HRESULT get_ID(LONG* pVal) = 0;
    virtual HRESULT put_ID(LONG newVal) = 0;
    // A null command when the item has none.
    virtual HRESULT get_RefCommand(ICommand** pVal) = 0;
    // Takes a reference on the new command and lets the old one go; null is accepted.
    virtual HRESULT put_RefCommand(ICommand* newVal) = 0;

protected:
    ~ICommandItem() = default;
};

// The registry of the program's commands and the dispatcher of the drawing window's messages to
// the current tool. Window handles are pointer-sized.
struct ICommandManager : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICommandManager);
    // Hands one window message to the current tool. S_OK, or the failure of a tool call that left
    // error information for the caller to report (a plain refusal without it is not passed on).
    virtual HRESULT TranslateMsg(OLE_HANDLE nwnd, ULONG message, ULONG wParam, LONG lParam) = 0;
    virtual HRESULT get_FrameWnd(OLE_HANDLE* pVal) = 0;
    virtual HRESULT put_FrameWnd(OLE_HANDLE newVal) = 0;
    virtual HRESULT InitFrameWindow(OLE_HANDLE nFrameWnd) = 0;
    // Appends an item that has a command, after the command's OnCreate; others are not added.
    virtual HRESULT AddCommandItem(ICommandItem* pItem) = 0;
    virtual HRESULT GetCommandItemCount(LONG* pVal) = 0;
    // Null for an index outside the list.
    virtual HRESULT GetCommandItem(LONG nIndex, ICommandItem** pVal) = 0;
    // The command of the earliest registration under the number, or null.
    virtual HRESULT FindCommand(LONG nCmdID, ICommand** pVal) = 0;
    // Takes the first registration of that very command out of the list; calls no Exit and
    // leaves the current tool as it is.
    virtual HRESULT RemoveCommand(ICommand* pCmd) = 0;
    virtual HRESULT get_CurrentTool(ITool** pVal) = 0;
    // A null tool, or an object without ITool, leaves no current tool.
    virtual HRESULT put_CurrentTool(ITool* newVal) = 0;
    // Registers the command under the number: its OnCreate, then a new item at the end.
    virtual HRESULT Add(ICommand* pCmd, LONG nID) = 0;
    // The first command whose name and category match, ignoring case; a null string matches only
    // a null string.
    virtual HRESULT FindCommandByName(BSTR strName, BSTR strCategory, ICommand** pVal) = 0;
    // Clears the current tool, calls every command's Exit in registration order and empties the list.
    virtual HRESULT RemoveAll() = 0;

protected:
    ~ICommandManager() = default;
};
