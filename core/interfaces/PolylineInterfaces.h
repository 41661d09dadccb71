#pragma once
// The polyline's own interface: the open or closed chain of straight segments through its points.
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGePolyline2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGePolyline2d);
    virtual HRESULT set(IUxGePolyline2d* pLine) = 0;
    virtual HRESULT setWithPointArray(IUxGePoint2dArray* pPtCol) = 0;
    virtual HRESULT setWithCurve(IUxGeCurve2d* pCurve, double apprEps) = 0;
    virtual HRESULT numFitPoints(LONG* nCount) = 0;
    virtual HRESULT fitPointAt(LONG nIndex, IUxGePoint2d** pRes) = 0;
    virtual HRESULT setFitPointAt(LONG nIndex, IUxGePoint2d* pPt) = 0;
    virtual HRESULT insertFitPoint(LONG nIndex, IUxGePoint2d* pPt) = 0;
    virtual HRESULT deleteFitPoint(LONG nIndex) = 0;
    virtual HRESULT addFitPoint(IUxGePoint2d* pPt) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Add(double X, double Y) = 0;

protected:
    ~IUxGePolyline2d() = default;
};

// The vertices of a core polyline handed over or read whole, for callers that move thousands of
// vertices at once: one call instead of a call and a point object per vertex. `xy` holds
// x0, y0, x1, y1, ... for `count` vertices.
struct IUxGePolylinePoints : IUnknown {
    COM_INTERFACE(IUxGePolylinePoints, IUnknown, 0x3E0C5B71, 0x9A2D, 0x4F6E, 0x8B, 0x14, 0x52, 0xC7, 0x0D, 0xE9, 0x61,
                  0xA3);
    // Replaces every vertex, as Clear and one Add per vertex would.
    virtual HRESULT SetPoints(const double* xy, LONG count) = 0;
    // The number of vertices; with `xy` not null, also the first `capacity` of them.
    virtual HRESULT GetPoints(double* xy, LONG capacity, LONG* count) = 0;

protected:
    ~IUxGePolylinePoints() = default;
};
