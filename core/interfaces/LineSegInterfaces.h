#pragma once
// The straight segment's own interface: the argument type of every geometry class's mirror.
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGeLineSeg2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeLineSeg2d);
    // New points; S_FALSE and null when a point cannot be made.
    virtual HRESULT startPoint(IUxGePoint2d** pPt) = 0;
    virtual HRESULT endPoint(IUxGePoint2d** pPt) = 0;
    virtual HRESULT baryComb(double param, IUxGePoint2d** pRes) = 0;
    virtual HRESULT midPoint(IUxGePoint2d** pRes) = 0;
    virtual HRESULT set(double xStart, double yStart, double xEnd, double yEnd) = 0;
    virtual HRESULT get(double* xStart, double* yStart, double* xEnd, double* yEnd) = 0;

protected:
    ~IUxGeLineSeg2d() = default;
};
