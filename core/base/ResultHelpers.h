#pragma once
// Small helpers shared by the value classes for writing results the way every slot does.
#include <cstddef>

#include "platform/com/ComPtr.h"

namespace ux {

inline VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A plain value through an [out] argument; E_POINTER for a null one.
template <class T>
HRESULT Report(const T& value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// No object through an [out] argument: null, for the slots that have none to hand out; E_POINTER
// for a null argument.
template <class I>
HRESULT ReportNone(I** out) {
    return Report<I*>(nullptr, out);
}

// The object's identity (its IUnknown), for telling whether two interface pointers reach one
// object; null for null.
inline com::ComPtr<IUnknown> IdentityOf(IUnknown* object) {
    com::ComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, identity.PutVoid());
    return identity;
}

// Indexes of the lists start at 0; anything else is silently out of range.
inline bool IsIndexIn(LONG index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// Hands a new object out through an [out] argument as interface I, with one reference for the
// caller; a null object means that it could not be made.
template <class I, class T>
HRESULT HandOut(const com::ComPtr<T>& object, I** out) {
    if (!object) return E_OUTOFMEMORY;
    return com::ComPtr<I>(static_cast<I*>(object.Get())).CopyTo(out);
}

}  // namespace ux
