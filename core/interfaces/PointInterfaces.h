#pragma once
// Points, vectors and point arrays: the positions that pass to and from every geometry operation.
#include "core/interfaces/GeometryInterfaces.h"

// A point as a geometry object (type code UxPointEnt2dType).
struct IUxGePoint2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGePoint2d);
    virtual HRESULT get_X(double* pVal) = 0;
    virtual HRESULT put_X(double newVal) = 0;
    virtual HRESULT get_Y(double* pVal) = 0;
    virtual HRESULT put_Y(double newVal) = 0;
    virtual HRESULT get(double* X, double* Y) = 0;
    virtual HRESULT set(double X, double Y) = 0;
    // Copies the coordinates of another point, read through its X and Y getters.
    virtual HRESULT SetValueByPoint(IUxGePoint2d* pPt) = 0;
    // About pPt, or about the origin when pPt is null; radians, counter-clockwise.
    virtual HRESULT Rotate(double Angle, IUxGePoint2d* pPt) = 0;
    // Reflects in the infinite line through the segment's start and end points.
    virtual HRESULT mirror(IUxGeLineSeg2d* pLine) = 0;
    // Scales the offset from pPt (the origin when null) by the factor.
    virtual HRESULT Curvescale(double scaleFactor, IUxGePoint2d* pPt) = 0;
    // The vector from pPt to this point.
    virtual HRESULT subtract(IUxGePoint2d* pPt, IUxGeVector2d** pRes) = 0;
    virtual HRESULT asVector(IUxGeVector2d** pRes) = 0;
    // A null pPt counts as the origin.
    virtual HRESULT distanceTo(IUxGePoint2d* pPt, double* pVal) = 0;

protected:
    ~IUxGePoint2d() = default;
};

// A 2-D vector. Every test that takes a tolerance requires one: a vector has no default.
struct IUxGeVector2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeVector2d);
    virtual HRESULT get_X(double* pVal) = 0;
    virtual HRESULT put_X(double newVal) = 0;
    virtual HRESULT get_Y(double* pVal) = 0;
    virtual HRESULT put_Y(double newVal) = 0;
    virtual HRESULT set(double X, double Y) = 0;
    virtual HRESULT get(double* X, double* Y) = 0;
    virtual HRESULT setValue(IUxGeVector2d* pVector) = 0;
    virtual HRESULT Rotate(double Angle) = 0;
    // Reflects in a line running along pLine's direction.
    virtual HRESULT mirror(IUxGeVector2d* pLine) = 0;
    virtual HRESULT multiply(double scl) = 0;
    // Division by exactly 0 leaves the vector unchanged.
    virtual HRESULT divide(double scl) = 0;
    virtual HRESULT plus(IUxGeVector2d* pVec) = 0;
    virtual HRESULT subtract(IUxGeVector2d* pVec) = 0;
    virtual HRESULT setToSum(IUxGeVector2d* pVec1, IUxGeVector2d* pVec2) = 0;
    virtual HRESULT negate() = 0;
    // A new vector turned a quarter turn counter-clockwise: (-Y, X).
    virtual HRESULT perpVector(IUxGeVector2d** pVector) = 0;
    // Direction angle in [0, 2π).
    virtual HRESULT Angle(double* pAngle) = 0;
    // The unsigned angle to pVec, in [0, π].
    virtual HRESULT angleTo(IUxGeVector2d* pVec, double* pAngle) = 0;
    // A new unit vector of the same direction; the zero vector gives a new zero vector.
    virtual HRESULT normal(IUxGeTol* pTol, IUxGeVector2d** pVec) = 0;
    virtual HRESULT length(double* pLength) = 0;
    virtual HRESULT lengthSqrd(double* pLengthSqrd) = 0;
    virtual HRESULT isUnitLength(IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT isZeroLength(IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT isParallelTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT isPerpendicularTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    // Both components exactly equal.
    virtual HRESULT isAbsEqualTo(IUxGeVector2d* pVec, VARIANT_BOOL* pVal) = 0;
    // Both component differences within the tolerance's equalVector.
    virtual HRESULT isEqualTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pVal) = 0;

protected:
    ~IUxGeVector2d() = default;
};

// An ordered list of points kept by value. An index outside the list is no error: the call does
// nothing, returns S_OK and leaves any result unwritten.
struct IUxGePoint2dArray : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGePoint2dArray);
    // Appends a copy of the point's coordinates; a null point does nothing.
    virtual HRESULT Add(IUxGePoint2d* pPt) = 0;
    virtual HRESULT GetCount(LONG* pRes) = 0;
    virtual HRESULT RemoveAt(LONG nIndex) = 0;
    // Inserts before the entry at nIndex; an index at or past the end appends, a negative one
    // does nothing.
    virtual HRESULT InsertAt(LONG nIndex, IUxGePoint2d* pPt) = 0;
    virtual HRESULT RemoveAll() = 0;
    // A new point with the entry's coordinates.
    virtual HRESULT GetAt(LONG nIndex, IUxGePoint2d** pRes) = 0;
    virtual HRESULT AddXY(double X, double Y) = 0;
    virtual HRESULT GetAtXY(LONG nIndex, double* X, double* Y) = 0;
    virtual HRESULT InsertAtXY(LONG nIndex, double X, double Y) = 0;
    virtual HRESULT SetAt(LONG nIndex, IUxGePoint2d* pPt) = 0;
    virtual HRESULT SetAtXY(LONG nIndex, double X, double Y) = 0;

protected:
    ~IUxGePoint2dArray() = default;
};
