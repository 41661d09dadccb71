#pragma once
// Name and value attributes that entities, layers and the document carry for data the core does
// not interpret itself.
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Interfaces.h"

// An ordered list of (name, value) pairs in order of first insertion. Names are stored and
// compared upper-cased (ASCII letters only); values are kept as given. An empty name never matches
// and is never stored.
struct IExternAttrib : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IExternAttrib);
    // Replaces the value of the pair with that name in place, or appends a new pair.
    virtual HRESULT SetAttrib(BSTR strFieldName, BSTR strFieldValue) = 0;
    virtual HRESULT RemoveAttrib(BSTR strFieldName) = 0;
    // Replaces the value of an existing pair; an absent name adds nothing.
    virtual HRESULT ModifyAttrib(BSTR strFieldName, BSTR strFieldValue) = 0;
    virtual HRESULT Clear() = 0;
    // A null pointer is ignored.
    virtual HRESULT get_Count(LONG* pVal) = 0;
    // Copies of the name and (when strFieldValue is not null) the value; an index outside the
    // list writes nothing.
    virtual HRESULT GetAttrib(LONG nIndex, BSTR* strFieldName, BSTR* strFieldValue) = 0;
    // A copy of the value, or a null string when the name is empty or absent.
    virtual HRESULT FindAttrib(BSTR strFileName, BSTR* strFieldValue) = 0;

protected:
    ~IExternAttrib() = default;
};
