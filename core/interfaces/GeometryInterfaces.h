#pragma once
// The interfaces through which every library handles geometry without knowing its class.
//
// Shared conventions of the geometry classes:
//  - coordinates and lengths are doubles in drawing units; angles are radians, counter-clockwise
//    from the positive x axis, in [0, 2π) where a class computes one itself;
//  - an object keeps its geometry by value and no reference to an argument (the composite curve
//    excepted, which holds its pieces);
//  - every geometry object, set or point array handed out is new and carries one reference owned
//    by the caller;
//  - booleans are VARIANT_TRUE (-1) / VARIANT_FALSE (0);
//  - a null result pointer gives E_POINTER; a slot that answers S_OK has written every one of its
//    results, the neutral one (false, null, 0 or -1) where it has nothing to answer, so that a
//    caller's uninitialised variable never passes for an answer; an index or parameter outside
//    the range is no error: S_OK with that neutral result;
//  - a null tolerance means the class's default (1e-10 for both values where the geometry library
//    does the work).
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UxIdentifiers.h"

// Type codes, returned by IUxGeEntity2d::get_type and stored by the entities.
enum UXGEOTYPE : int32_t {
    UxPointEnt2dType = 0,
    UxLine2dType = 1,
    UxPolyline2dType = 2,
    UxCircArc2dType = 3,
    UxEllipArc2dType = 4,
    UxCompositeCurve2dType = 5,
    UxNurbCurve2dType = 6,
    UxBezierCurve2dType = 7,
    UxEnvelopeType = 8,
};

// Offset corner styles: rounded, chamfered, extended and trimmed.
enum BufferType : int32_t {
    BufferFillet = 0,
    BufferChamfer = 1,
    BufferExtern = 2,
};

struct IUxGePoint2d;
struct IUxGeVector2d;
struct IUxGePoint2dArray;
struct IUxGeTol;
struct IUxGeBound2d;
struct IUxGeLineSeg2d;
struct ISet;

struct IUxGeEntity2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeEntity2d);
    virtual HRESULT get_type(UXGEOTYPE* pVal) = 0;
    // True exactly for the class's own code: there is no hierarchy of kinds.
    virtual HRESULT isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) = 0;
    // Takes over the geometry of an object of the same class; another class is ignored.
    virtual HRESULT setValue(IUxGeEntity2d* pEntity) = 0;
    virtual HRESULT isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT boundBlock(IUxGeBound2d** pRes) = 0;
    virtual HRESULT Move(double X, double Y) = 0;
    virtual HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) = 0;
    virtual HRESULT Rotate(double Angle, IUxGePoint2d* pPoint) = 0;
    // Reflects in the infinite line through the segment's start and end points.
    virtual HRESULT mirror(IUxGeLineSeg2d* pLine) = 0;

protected:
    ~IUxGeEntity2d() = default;
};

struct IUxGeCurve2d : IUxGeEntity2d {
    COM_INTERFACE_ID(IUxGeEntity2d, IID_IUxGeCurve2d);
    virtual HRESULT Curvescale(double scaleFactor, IUxGePoint2d* pPt) = 0;
    virtual HRESULT get_length(double* pVal) = 0;
    virtual HRESULT reverseParam() = 0;
    virtual HRESULT distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) = 0;
    virtual HRESULT closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) = 0;
    virtual HRESULT closestPointToCurve(IUxGeCurve2d* pCurve, IUxGePoint2d* pntOnOtherCrv, IUxGeTol* pTol,
                                        IUxGePoint2d** pRes) = 0;
    virtual HRESULT isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT area(double* value, VARIANT_BOOL* pRes) = 0;
    // Two new curves cut `lengthscale` drawing units from the start, or two nulls when the length
    // is not strictly inside the curve.
    virtual HRESULT SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) = 0;
    virtual HRESULT hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT getSamplePoints(LONG numSample, IUxGePoint2dArray** pPtArray) = 0;
    // Offset by `dis`: a new set of the resulting curves, corners as `type` says.
    virtual HRESULT Buffer(double dis, BufferType type, IUxGeTol* pTol, ISet** pRes) = 0;
    virtual HRESULT Densify(double step, VARIANT_BOOL bOnlyNonlinear, IUxGePoint2dArray** pRes) = 0;
    virtual HRESULT GetTotalParam(double* pRes) = 0;
    virtual HRESULT GetPointByParam(double param, IUxGePoint2d** pPt) = 0;
    virtual HRESULT GetTangentByParam(double param, double* pRes) = 0;
    // -1 when the point does not lie on the curve within tol.
    virtual HRESULT GetParam(IUxGePoint2d* pPt, double tol, double* pRes) = 0;
    virtual HRESULT SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) = 0;
    virtual HRESULT GetParamByLength(double length, double* pVal) = 0;

protected:
    ~IUxGeCurve2d() = default;
};

struct IUxGeLinearEnt2d : IUxGeCurve2d {
    COM_INTERFACE_ID(IUxGeCurve2d, IID_IUxGeLinearEnt2d);
    virtual HRESULT isParallelTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT intersectWidth(IUxGeLinearEnt2d* pLine, IUxGePoint2d** pInterPt, IUxGeTol* pTol,
                                   VARIANT_BOOL* pRes) = 0;
    virtual HRESULT overlap(IUxGeLinearEnt2d* pLine, IUxGeLinearEnt2d** pOverlap, IUxGeTol* pTol,
                            VARIANT_BOOL* pRes) = 0;
    virtual HRESULT isColinearTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT isPerpendicularTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT direction(IUxGeVector2d** pVec) = 0;
    virtual HRESULT pointOnLine(IUxGePoint2d** pRes) = 0;

protected:
    ~IUxGeLinearEnt2d() = default;
};

// The geometry context: a creatable class with no operations of its own.
struct IUxGeContext : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeContext);

protected:
    ~IUxGeContext() = default;
};
