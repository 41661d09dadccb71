/*
 * Gives command slots their stock answers. The getters go through Write or WriteString, which
 * check the out-pointer before they store anything, so a refused call leaves the caller's variable
 * as it was. No state is held here: the kept application belongs to the caller and comes in by
 * reference.
 */
#include "commands/base/CommandDefaults.h"

#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"

namespace kestrix {

namespace CommandDefaults {

HRESULT KeepApplication(com::ComPtr<IZvApplication>& kept, IZvApplication* pApp) {
    // The test compares raw interface pointers, so a different pointer replaces the kept one even
    // if both lead to the same object.
    if (kept.Get() != pApp) kept = com::ComPtr<IZvApplication>(pApp);
    return S_OK;
}

HRESULT KeepApplicationTool(com::ComPtr<IZvApplication>& kept, IZvApplication* pApp) {
    return KeepApplication(kept, pApp);
}

HRESULT Exit() { return S_OK; }
HRESULT IgnoreClick() { return S_OK; }
HRESULT IgnoreMouse(LONG, LONG, LONG, LONG) { return S_OK; }
HRESULT IgnoreKey(LONG, LONG) { return S_OK; }
HRESULT IgnoreRefresh(OLE_HANDLE) { return S_OK; }

namespace {

template <class T>
HRESULT Write(T value, T* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = value;
    return S_OK;
}

}  // namespace

HRESULT AlwaysEnabled(VARIANT_BOOL* pVal) { return Write<VARIANT_BOOL>(VARIANT_TRUE, pVal); }

HRESULT EnabledIfApplication(const com::ComPtr<IZvApplication>& kept, VARIANT_BOOL* pVal) {
    return Write<VARIANT_BOOL>(kept ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}

HRESULT NotChecked(VARIANT_BOOL* pVal) { return Write<VARIANT_BOOL>(VARIANT_FALSE, pVal); }
// The type is spelled out because a bare 0 would deduce int for T and clash with the type of pVal.
HRESULT NoBitmap(OLE_HANDLE* pVal) { return Write<OLE_HANDLE>(0, pVal); }
HRESULT GetCursor(OLE_HANDLE cursor, OLE_HANDLE* pVal) { return Write(cursor, pVal); }

HRESULT WriteString(const char16_t* text, BSTR* pVal) {
    if (!pVal) return E_POINTER;
    BSTR copy = SysAllocString(text);
    // The caller's variable is set only after the allocation succeeded; from then on the caller
    // owns the string and must free it.
    if (!copy) return E_OUTOFMEMORY;
    *pVal = copy;
    return S_OK;
}

HRESULT CategoryGraphicsOperate(BSTR* pVal) { return WriteString(u"graphics operate", pVal); }
HRESULT CategoryGraphics(BSTR* pVal) { return WriteString(u"graphics", pVal); }
HRESULT CategoryEdit(BSTR* pVal) { return WriteString(u"Edit", pVal); }
HRESULT CategoryEditLower(BSTR* pVal) { return WriteString(u"edit", pVal); }

}  // namespace CommandDefaults

}  // namespace kestrix
