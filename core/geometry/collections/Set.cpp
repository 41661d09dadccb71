#include "core/geometry/collections/Set.h"

#include <algorithm>

#include "core/base/ResultHelpers.h"

namespace ux {

namespace {

// What the object answers for IUnknown; an object that does not answer is its own identity.
IUnknown* RawIdentityOf(IUnknown* object) {
    const auto identity = com::ComPtr<IUnknown>(object).As<IUnknown>();
    return identity ? identity.Get() : object;
}

}  // namespace

HRESULT Set::Add(IUnknown* pObj) {
    if (!pObj) return E_POINTER;
    return com::GuardCall([&] {
        entries_.push_back({com::ComPtr<IUnknown>(pObj), RawIdentityOf(pObj)});
        return S_OK;
    });
}

HRESULT Set::get_Count(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(entries_.size());
    return S_OK;
}

std::vector<Set::Entry>::iterator Set::FindEntry(IUnknown* pObj) {
    if (!pObj) return entries_.end();
    IUnknown* identity = RawIdentityOf(pObj);
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.identity == identity; });
}

HRESULT Set::Remove(IUnknown* pObj) {
    const auto found = FindEntry(pObj);
    // Erasing releases the entry, which may run the object's destructor and, from there, calls
    // back into this set: the list is consistent again before that happens.
    if (found != entries_.end()) {
        com::ComPtr<IUnknown> released = std::move(found->object);
        entries_.erase(found);
    }
    return S_OK;
}

HRESULT Set::RemoveAt(LONG nIndex) {
    if (!IsIndexIn(nIndex, entries_.size())) return S_OK;
    com::ComPtr<IUnknown> released = std::move(entries_[nIndex].object);
    entries_.erase(entries_.begin() + nIndex);
    return S_OK;
}

HRESULT Set::RemoveAll() {
    std::vector<Entry> released;
    released.swap(entries_);
    return S_OK;
}

// A bad index gives null; with a null pointer it leaves nothing to write.
HRESULT Set::GetAt(LONG nIndex, IUnknown** pObj) {
    if (!IsIndexIn(nIndex, entries_.size())) return pObj ? ReportNone(pObj) : S_OK;
    if (!pObj) return E_POINTER;
    return entries_[nIndex].object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pObj));
}

HRESULT Set::Find(IUnknown* pObj, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(FindEntry(pObj) != entries_.end());
    return S_OK;
}

}  // namespace ux
