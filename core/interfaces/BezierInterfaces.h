#pragma once
// The Bezier chain's own interface: a chain of cubic segments stored as its control points, a
// start point followed by three points per segment (two handles and the segment's end point).
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGeBezier : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeBezier);
    // A new point with the control point's coordinates; null for an index outside the list.
    virtual HRESULT GetPoint(LONG nIndex, IUxGePoint2d** pVal) = 0;
    virtual HRESULT SetPoint(LONG nIndex, IUxGePoint2d* pPt) = 0;
    virtual HRESULT GetCount(LONG* pVal) = 0;
    virtual HRESULT AddPoint(IUxGePoint2d* pPt) = 0;
    virtual HRESULT Add(double X, double Y) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT RemoveAt(LONG nIndex) = 0;
    // Drops the points behind the last complete segment; VARIANT_FALSE with fewer than 4 points.
    virtual HRESULT Normalize(VARIANT_BOOL* pRes) = 0;

protected:
    ~IUxGeBezier() = default;
};
