#pragma once
// Calls into the core the way the interface wrappers made them: a failed result, or a null
// object where one is needed, raises com::ComError with the result and the identifier of the
// interface that declares the method. Nothing here catches it; the guard of the command method
// that is running turns it back into that method's HRESULT.
#include <utility>

#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"

namespace kestrix {

// Calls `method` on `object` and returns its (successful) result: Call(curve, &IUxGeCurve2d::get_length, &length).
template <class Object, class I, class... Params, class... Args>
HRESULT Call(Object* object, HRESULT (I::*method)(Params...), Args&&... args) {
    if (!object) throw com::ComError(E_POINTER, I::iid);
    const HRESULT hr = (static_cast<I*>(object)->*method)(std::forward<Args>(args)...);
    com::ThrowIfFailed(hr, I::iid);
    return hr;
}

template <class Object, class I, class... Params, class... Args>
HRESULT Call(const com::ComPtr<Object>& object, HRESULT (I::*method)(Params...), Args&&... args) {
    return Call(object.Get(), method, std::forward<Args>(args)...);
}

// A new core object of the class, as its interface I.
template <class I>
com::ComPtr<I> CreateCoreObject(REFCLSID clsid) {
    com::ComPtr<I> object;
    com::ThrowIfFailed(com::CreateInstance(clsid, &object), I::iid);
    if (!object) throw com::ComError(E_POINTER, I::iid);
    return object;
}

// The object's interface I; E_NOINTERFACE is raised when it has none, E_POINTER when it is null.
template <class I, class Object>
com::ComPtr<I> QueryCore(const com::ComPtr<Object>& object) {
    if (!object) throw com::ComError(E_POINTER, I::iid);
    com::ComPtr<I> result;
    com::ThrowIfFailed(object.template As<I>(&result), I::iid);
    return result;
}

}  // namespace kestrix
