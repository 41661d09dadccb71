#pragma once
// Lists that carry objects, identifiers, numbers and strings between libraries. Indexes start at
// 0; an index outside the list is no error: the call does nothing and returns S_OK.
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Interfaces.h"

// Objects, one reference held per entry; the same object may stand in it more than once.
struct ISet : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISet);
    // Keeps the very pointer passed and takes a reference to it.
    virtual HRESULT Add(IUnknown* pObj) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    // Removes the first entry that is the same object.
    virtual HRESULT Remove(IUnknown* pObj) = 0;
    virtual HRESULT RemoveAt(LONG nIndex) = 0;
    virtual HRESULT RemoveAll() = 0;
    // The entry's identity (IUnknown) pointer with a new reference; a bad index writes nothing.
    virtual HRESULT GetAt(LONG nIndex, IUnknown** pObj) = 0;
    virtual HRESULT Find(IUnknown* pObj, VARIANT_BOOL* pRes) = 0;

protected:
    ~ISet() = default;
};

// 32-bit integers; while IsUnique is set, a value already in the list is not added again.
struct IArrayLong : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IArrayLong);
    virtual HRESULT Add(LONG nValue) = 0;
    virtual HRESULT Find(LONG nValue, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT GetCount(LONG* pRes) = 0;
    // A bad index gives 0.
    virtual HRESULT GetAt(LONG nIndex, LONG* pRes) = 0;
    // Removes the first entry equal to the value.
    virtual HRESULT Remove(LONG nValue) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT RemoveAt(LONG nIndex) = 0;
    virtual HRESULT get_IsUnique(VARIANT_BOOL* pVal) = 0;
    // Turning it on keeps the duplicates already in the list.
    virtual HRESULT put_IsUnique(VARIANT_BOOL newVal) = 0;

protected:
    ~IArrayLong() = default;
};

struct IArrayDouble : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IArrayDouble);
    virtual HRESULT Add(double value) = 0;
    virtual HRESULT RemoveAt(LONG nIndex) = 0;
    virtual HRESULT RemoveAll() = 0;
    // A bad index gives 0.0.
    virtual HRESULT GetAt(LONG nIndex, double* pVal) = 0;
    virtual HRESULT GetCount(LONG* pRes) = 0;

protected:
    ~IArrayDouble() = default;
};

// Strings, each an owned copy; the caller keeps what it passes and owns what it receives.
struct IArrayString : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IArrayString);
    // Copies the text up to its first null character; a null string is stored as "".
    virtual HRESULT Add(BSTR strValue) = 0;
    virtual HRESULT RemoveAt(LONG nIndex) = 0;
    virtual HRESULT RemoveAll() = 0;
    // A new copy; a bad index gives a new empty string.
    virtual HRESULT GetAt(LONG nIndex, BSTR* pRes) = 0;
    virtual HRESULT GetCount(LONG* pRes) = 0;

protected:
    ~IArrayString() = default;
};
