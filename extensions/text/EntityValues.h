#pragma once
// What the entities of the library (mark text, barcodes) share at their interfaces: out-values,
// stored flags as 16-bit values, copies of core objects through IClone, and geometry objects made
// from the type code of a stored record.
#include <cstdint>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/ComPtr.h"

namespace marrowby {

template <class T>
HRESULT Get(const T& field, T* out) {
    if (!out) return E_POINTER;
    *out = field;
    return S_OK;
}

// A stored flag as the interfaces carry it: its low 16 bits.
inline VARIANT_BOOL Low16(std::int32_t value) {
    return static_cast<VARIANT_BOOL>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// The object's own copy through IClone; null stays null. Raises com::ComError when the copy fails.
template <class I>
com::ComPtr<I> CopyOf(I* object) {
    if (!object) return nullptr;
    const auto cloneable = kestrix::QueryCore<IClone>(com::ComPtr<I>(object));
    com::ComPtr<IClone> made;
    kestrix::Call(cloneable, &IClone::Clone, made.Put());
    return kestrix::QueryCore<I>(made);
}

// An empty geometry object of a stored geometry type, or null for a type that names none.
com::ComPtr<IUnknown> CreateGeometryByType(std::int32_t type);

}  // namespace marrowby
