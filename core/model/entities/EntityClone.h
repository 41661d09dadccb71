#pragma once
// The two IClone slots of the entity classes, written once. An entity class T gives
// HRESULT CopyFrom(T& source): take over everything a copy holds from another entity of its
// class, leaving the entity as it was when it fails.
#include <new>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Object.h"

namespace ux {

// Clone: a new entity of the class that copies the original. A class whose CopyFrom replaces all
// that its FinalConstruct makes sets kCopyStartsBlank, so that a copy does not make what it would
// throw away at once.
template <class T>
HRESULT CloneEntity(T& original, IClone** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return com::GuardCall([&] {
        constexpr bool kBlank = requires { requires T::kCopyStartsBlank; };
        const auto copy = kBlank ? com::ComPtr<T>(new (std::nothrow) T) : com::MakeObject<T>();
        if (!copy) return E_OUTOFMEMORY;
        const HRESULT hr = copy->CopyFrom(original);
        return SUCCEEDED(hr) ? HandOut<IClone>(copy, result) : hr;
    });
}

// Clonefrom: only an entity of the same class of this library, found through its own interface
// Marker, can be the source, since not all it holds is reachable through the interfaces. Any
// other source changes nothing, and neither does the entity itself: it already holds itself,
// and copying would only swap its parts for equal new ones under those who hold them.
template <class Marker, class T>
HRESULT CloneEntityFrom(T& target, IClone* source) {
    const auto marker = com::ComPtr<IClone>(source).As<Marker>();
    auto* ours = dynamic_cast<T*>(marker.Get());
    if (!ours || ours == &target) return S_OK;
    return com::GuardCall([&] { return target.CopyFrom(*ours); });
}

// CopyFrom of an entity class that copies into an OwnedState of its own (CopyOwnedState) and takes
// one over (TakeOwnedState): the entity changes only once the whole copy is made, and the layer
// is shared with the source.
template <class T>
HRESULT CopyOwnedStateFrom(T& target, const T& source) {
    typename T::OwnedState state;
    const HRESULT hr = source.CopyOwnedState(&state);
    if (FAILED(hr)) return hr;
    target.TakeOwnedState(std::move(state));
    target.layer_ = source.layer_;
    return S_OK;
}

}  // namespace ux
