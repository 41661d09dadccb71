#pragma once
// Tolerances and axis-aligned boxes.
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGePolyline2d;

// The two tolerances of geometry comparisons: between points (a distance) and between vectors.
struct IUxGeTol : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeTol);
    // A null pointer is ignored.
    virtual HRESULT get_equalPoint(double* pVal) = 0;
    virtual HRESULT put_equalPoint(double newVal) = 0;
    virtual HRESULT get_equalVector(double* pVal) = 0;
    virtual HRESULT put_equalVector(double newVal) = 0;

protected:
    ~IUxGeTol() = default;
};

// An axis-aligned box (type code UxEnvelopeType). It has no empty state: a new box is the tiny
// square from (0, 0) to (1e-10, 1e-10).
struct IUxGeBound2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeBound2d);
    virtual HRESULT get_XMin(double* pVal) = 0;
    // Refused when the value lies above XMax.
    virtual HRESULT put_XMin(double newVal) = 0;
    virtual HRESULT get_XMax(double* pVal) = 0;
    // Refused when the value lies below XMin.
    virtual HRESULT put_XMax(double newVal) = 0;
    virtual HRESULT get_YMin(double* pVal) = 0;
    virtual HRESULT put_YMin(double newVal) = 0;
    virtual HRESULT get_YMax(double* pVal) = 0;
    virtual HRESULT put_YMax(double newVal) = 0;
    // Takes the four values, ordering each pair.
    virtual HRESULT set(double XMin, double XMax, double YMin, double YMax) = 0;
    virtual HRESULT get(double* XMin, double* XMax, double* YMin, double* YMax) = 0;
    virtual HRESULT UnionBound(IUxGeBound2d* pBound) = 0;
    // Grows the box to take in the point.
    virtual HRESULT ExpandBound(double X, double Y) = 0;
    virtual HRESULT OffsetBound(double xOffset, double yOffset) = 0;
    // True when the closed boxes overlap or touch.
    virtual HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) = 0;
    // A new closed polyline of five points, clockwise from the top left corner.
    virtual HRESULT ConvertToPolyline(IUxGePolyline2d** pVal) = 0;
    virtual HRESULT GetWidth(double* width) = 0;
    virtual HRESULT GetHeight(double* height) = 0;
    // Inside the box grown by |tol| on every side, border included.
    virtual HRESULT IsIncludePoint(IUxGePoint2d* pPt, double tol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT GetCenter(IUxGePoint2d** pVal) = 0;

protected:
    ~IUxGeBound2d() = default;
};
