#pragma once
// The shared bodies that most command classes of the library put in their ICommand and ITool slots
// instead of writing their own. Apart from the four that take the kept application or the cursor,
// a body ignores the command it serves.
//
// Every body with an out-pointer returns E_POINTER for a null one and writes nothing. NoValue
// answers S_OK and writes nothing at all: every caller of ICommand and ITool sets its variable
// first (no text, no bitmap, not checked, and enabled), so that answer leaves the caller's own
// value standing.
#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/CommandInterfaces.h"
#include "platform/com/Bstr.h"

namespace kestrix {

namespace CommandDefaults {

// OnCreate: keeps the given application (a new reference) and lets the kept one go; the same
// pointer again changes nothing, and null clears what is kept.
HRESULT KeepApplication(com::ComPtr<IZvApplication>& kept, IZvApplication* pApp);
// The same, for the classes whose kept pointer sits behind one more interface or member.
HRESULT KeepApplicationTool(com::ComPtr<IZvApplication>& kept, IZvApplication* pApp);

HRESULT Exit();
// OnClick of most tools, OnDblClick, and Exit of the group and combine commands.
HRESULT IgnoreClick();
HRESULT IgnoreMouse(LONG button, LONG shift, LONG X, LONG Y);
HRESULT IgnoreKey(LONG keyCode, LONG shift);
HRESULT IgnoreRefresh(OLE_HANDLE hdc);

// VARIANT_TRUE.
HRESULT AlwaysEnabled(VARIANT_BOOL* pVal);
// VARIANT_TRUE while an application is kept, VARIANT_FALSE before.
HRESULT EnabledIfApplication(const com::ComPtr<IZvApplication>& kept, VARIANT_BOOL* pVal);
// VARIANT_FALSE.
HRESULT NotChecked(VARIANT_BOOL* pVal);
// 0: no bitmap.
HRESULT NoBitmap(OLE_HANDLE* pVal);
// The tool's cursor handle.
HRESULT GetCursor(OLE_HANDLE cursor, OLE_HANDLE* pVal);

template <class T>
HRESULT NoValue(T* pVal) {
    return pVal ? S_OK : E_POINTER;
}

// A new string for a string property; E_OUTOFMEMORY when it cannot be allocated.
HRESULT WriteString(const char16_t* text, BSTR* pVal);
// "graphics operate", "graphics", "Edit" and "edit".
HRESULT CategoryGraphicsOperate(BSTR* pVal);
HRESULT CategoryGraphics(BSTR* pVal);
HRESULT CategoryEdit(BSTR* pVal);
HRESULT CategoryEditLower(BSTR* pVal);

}  // namespace CommandDefaults

}  // namespace kestrix
