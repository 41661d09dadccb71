#pragma once
// The NURBS curve's own interface: a non-rational B-spline handed in as degree, knots and
// control points, and taken out as a Bezier chain or as sample points.
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGeBezier;

struct IUxGeNurbCurve2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeNurbCurve2d);
    // E_INVALIDARG, and the previous spline kept, for a null or unreadable array, a degree below
    // 1, a knot count other than points + degree + 1 (or below 3), knots that decrease or are
    // not numbers, or a knot vector whose span between knot `degree` and knot `points` is empty.
    virtual HRESULT set(LONG nDegree, IArrayDouble* pKnotVector, IUxGePoint2dArray* pControlPts) = 0;
    // A new chain of cubic Bezier segments, one per knot span, for a cubic spline; null without
    // a spline; E_INVALIDARG (and null) for another degree.
    virtual HRESULT Convert2Beziers(IUxGeBezier** pBezier) = 0;

protected:
    ~IUxGeNurbCurve2d() = default;
};
