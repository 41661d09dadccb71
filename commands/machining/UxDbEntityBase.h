#pragma once
// What both machining entity classes are: the three core interfaces every stored entity
// implements (IClone, IUxDbEntity, IPersistObject), with IPersist so that the core can store the
// entity by its class, joined once for both.
#include "commands/base/library/KestrixModule.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/Object.h"

namespace kestrix {

template <class Default, class... More>
using UxDbEntityBase = com::Object<KestrixModule, Default, IClone, IUxDbEntity, IPersistObject, IPersist, More...>;

}  // namespace kestrix

namespace kestrix {

// A property that hands out or stores its field unchanged; E_POINTER for a null out-argument.
template <class T>
HRESULT GetPlain(const T& field, T* out) {
    if (!out) return E_POINTER;
    *out = field;
    return S_OK;
}

template <class T>
HRESULT PutPlain(T& field, T value) {
    field = value;
    return S_OK;
}

}  // namespace kestrix
