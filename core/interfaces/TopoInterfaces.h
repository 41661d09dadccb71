#pragma once
// Topology helpers: whether a curve touches a rectangle, the direction angle of a line, and
// circles, ellipses and Bezier chains converted into other curve classes.
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGeCircArc2d;
struct IUxGeEllipArc2d;
struct IUxGeBezier;

struct ITopo : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ITopo);
    // Whether the curve meets the closed rectangle: runs through it, touches its border or lies
    // inside it. A curve that only surrounds the rectangle does not meet it.
    virtual HRESULT GetIsIntersectBound(IUxGeCurve2d* pCurve, IUxGeBound2d* pBound, VARIANT_BOOL* pRes) = 0;
    // The direction angle in [0, 2π) of the line from (x1, y1) to (x2, y2); 0 for a line
    // shorter than 1e-6.
    virtual HRESULT LineAngle(double x1, double y1, double x2, double y2, double* pRes) = 0;
    // New Bezier chains following the arc, one cubic segment per 30 degrees; null for a null arc.
    virtual HRESULT ConvertCircle2Bezier(IUxGeCircArc2d* pArc, IUxGeBezier** pBezier) = 0;
    virtual HRESULT ConvertEllipse2Bezier(IUxGeEllipArc2d* pEllipse, IUxGeBezier** pBezier) = 0;
    // A new composite curve holding one cubic NURBS curve per segment of the chain; null for a
    // null chain.
    virtual HRESULT ConvertBezier2Nurbs(IUxGeBezier* pBezier, IUxGeCurve2d** pRes) = 0;

protected:
    ~ITopo() = default;
};
