/*
 * Keeps strings in insertion order: Add cuts and copies the caller's text, GetAt allocates a new
 * string per call, and RemoveAt shifts later indexes down by one.
 */
#include "core/geometry/collections/ArrayString.h"

#include "core/base/ResultHelpers.h"
#include "platform/com/Bstr.h"

namespace ux {

HRESULT ArrayString::Add(BSTR strValue) {
    std::u16string_view text = com::BstrView(strValue);
    // Without a null character find gives npos, and substr keeps the whole text.
    text = text.substr(0, text.find(u'\0'));
    return com::GuardCall([&] {
        values_.emplace_back(text);
        return S_OK;
    });
}

HRESULT ArrayString::RemoveAt(LONG nIndex) {
    if (IsIndexIn(nIndex, values_.size())) values_.erase(values_.begin() + nIndex);
    return S_OK;
}

HRESULT ArrayString::RemoveAll() {
    values_.clear();
    return S_OK;
}

HRESULT ArrayString::GetAt(LONG nIndex, BSTR* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    // Both branches yield a view, so the stored string is not copied here.
    const std::u16string_view text = IsIndexIn(nIndex, values_.size()) ? values_[nIndex] : std::u16string_view();
    *pRes = com::AllocBstr(text);
    return *pRes ? S_OK : E_OUTOFMEMORY;
}

HRESULT ArrayString::GetCount(LONG* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = static_cast<LONG>(values_.size());
    return S_OK;
}

}  // namespace ux
