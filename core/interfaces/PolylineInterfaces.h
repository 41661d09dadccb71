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
