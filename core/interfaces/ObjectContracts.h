#pragma once
// The copy and store contracts of every stored object of the core library.
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Stream.h"

struct IClone : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IClone);
    // A new object of the same class with every field copied; nothing is shared.
    virtual HRESULT Clone(IClone** pRes) = 0;
    // Copies every field of an object of the same class; another class or null changes nothing.
    virtual HRESULT Clonefrom(IClone* pClone) = 0;

protected:
    ~IClone() = default;
};

struct IPersistObject : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IPersistObject);
    // Appends the object's record: its values in a fixed order, then the end marker.
    virtual HRESULT Write(IStream* pStream) = 0;
    // Reads a record written by Write; nVersion is the file's version, passed on to nested reads.
    virtual HRESULT Read(IStream* pStream, LONG nVersion) = 0;

protected:
    ~IPersistObject() = default;
};
