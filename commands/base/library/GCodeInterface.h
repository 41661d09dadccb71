#pragma once
// The interface of the G-code path entity UxDbGCode: an ordered list of 3-D curves of the
// geometry library (polylines, line segments, circular arcs and composites of them), each with a
// clockwise flag, and one feed speed. The NC reader fills it; the entity class lives with the
// machining commands.
//
// Curves cross as typed pointers of the geometry library, on the vtable only: they are in-process
// objects, never carried through integers or variants.
#include "commands/base/library/KestrixIdentifiers.h"
#include "platform/com/Interfaces.h"

namespace ge {
class Curve3d;
}

struct IUxDbGCode : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbGCode);

    // Appends a copy of a polyline, line segment, circular arc or composite of those; the caller
    // keeps its curve. E_POINTER for null, E_INVALIDARG for any other kind of curve.
    virtual HRESULT Add(const ge::Curve3d* pAcCurve3d, VARIANT_BOOL bIsClockWise) = 0;
    // Frees every item.
    virtual HRESULT Clear() = 0;
    virtual HRESULT GetCount(LONG* pVal) = 0;
    virtual HRESULT get_Speed(double* pVal) = 0;
    virtual HRESULT put_Speed(double newVal) = 0;
    // The item's own curve (valid until the next Clear, Exit or the entity's end; never freed by
    // the caller) and its flag; pVal FALSE and a null curve for an index out of range.
    virtual HRESULT GetCurve(LONG nIndex, const ge::Curve3d** pCurve, VARIANT_BOOL* bIsClockWise,
                             VARIANT_BOOL* pVal) = 0;
    // TRUE while the cached bound is stale.
    virtual HRESULT get_HasModify(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_HasModify(VARIANT_BOOL newVal) = 0;

protected:
    ~IUxDbGCode() = default;
};
