#pragma once
// The composite curve's own interface: an ordered list of curves that together form one outline.
// The composite holds the curve objects themselves: a curve added is shared with the caller, and
// a curve handed out is the stored one.
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGeCompositeCurve2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeCompositeCurve2d);
    // Appends a copy of each curve of the other composite; the curves already here stay.
    virtual HRESULT set(IUxGeCompositeCurve2d* pCurves) = 0;
    // Appends the curve itself (a new reference); a null or non-curve object is not added.
    virtual HRESULT AddCurve(IUxGeCurve2d* pCurve, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT DeleteBeginCurve() = 0;
    virtual HRESULT DeleteEndCurve() = 0;
    virtual HRESULT GetCount(LONG* pRes) = 0;
    // The stored curve with a new reference; null for an index outside the list.
    virtual HRESULT GetCurve(LONG nIndex, IUxGeCurve2d** pRes) = 0;
    // Removes pieces without length, splices in nested composites and turns pieces round so
    // that each runs on from the one before; never reorders or joins pieces.
    virtual HRESULT Normalize(VARIANT_BOOL* pRes) = 0;

protected:
    ~IUxGeCompositeCurve2d() = default;
};
