#pragma once
// The circular and elliptical arcs' own interfaces. Angles are radians, counter-clockwise from
// the positive x axis; the stored angles stay as they were set, and NormalizeAngle gives the
// extent they describe: the start angle, and the end angle moved by whole turns to the side the
// direction flag names (equal angles mean the full circle or ellipse).
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGeCircArc2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeCircArc2d);
    virtual HRESULT get_center(IUxGePoint2d** pVal) = 0;
    virtual HRESULT put_center(IUxGePoint2d* newVal) = 0;
    virtual HRESULT get_radius(double* pVal) = 0;
    virtual HRESULT put_radius(double newVal) = 0;
    virtual HRESULT startAng(double* startAng) = 0;
    virtual HRESULT endAng(double* endAng) = 0;
    virtual HRESULT get_isClockWise(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT setAngles(double startAng, double endAng) = 0;
    // The rest of the circle between the same two points: the direction flips.
    virtual HRESULT setToComplement() = 0;
    // The full counter-clockwise circle.
    virtual HRESULT setCR(IUxGePoint2d* pCenter, double radius) = 0;
    // pVec is not used: angles are always measured from the x axis.
    virtual HRESULT set(IUxGePoint2d* pCenter, double radius, double ang1, double ang2, IUxGeVector2d* pVec,
                        VARIANT_BOOL bIsClockWise) = 0;
    virtual HRESULT set3Point(IUxGePoint2d* pStartPt, IUxGePoint2d* pMiddlePt, IUxGePoint2d* pEndPt) = 0;
    virtual HRESULT setA1A2B(IUxGePoint2d* pStartPt, IUxGePoint2d* pEndPt, double bulge, VARIANT_BOOL bBulgeFlag) = 0;
    // Arcs tangent to other curves are not worked out: VARIANT_FALSE and the arc unchanged.
    virtual HRESULT setTangentCurve2Param(IUxGeCurve2d* pCurve1, IUxGeCurve2d* pCurve2, double radius, double parma1,
                                          double parma2, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT setTangentCurve3Param(IUxGeCurve2d* pCurve1, IUxGeCurve2d* pCurve2, IUxGeCurve2d* pCurve3,
                                          double radius, double param1, double param2, double param3,
                                          VARIANT_BOOL* pRes) = 0;
    // The crossings with a segment or another arc: their count, up to two new points (null where
    // there is none) and whether there is any.
    virtual HRESULT intersectWithLine(IUxGeLinearEnt2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2,
                                      IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT intersectWithArc(IUxGeCircArc2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2,
                                     IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    // For a point on the arc: the segment becomes the tangent there, one unit long in the direction
    // of travel, and the result VARIANT_TRUE; otherwise VARIANT_FALSE and the segment unchanged.
    virtual HRESULT tangent(IUxGePoint2d* pPt, IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    // Strictly inside the full circle.
    virtual HRESULT isInside(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    // Angles are measured from the x axis: the getter gives (1, 0) and the setter changes nothing.
    virtual HRESULT get_refVec(IUxGeVector2d** pVal) = 0;
    virtual HRESULT put_refVec(IUxGeVector2d* newVal) = 0;
    virtual HRESULT NormalizeAngle(double* startAngle, double* endAngle) = 0;

protected:
    ~IUxGeCircArc2d() = default;
};

// The angles are parametric: the point at angle θ is center + Rot(RotateAngle)·(majorRadius·cos θ,
// minorRadius·sin θ).
struct IUxGeEllipArc2d : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxGeEllipArc2d);
    virtual HRESULT get_center(IUxGePoint2d** pVal) = 0;
    virtual HRESULT put_center(IUxGePoint2d* newVal) = 0;
    virtual HRESULT get_minorRadius(double* pVal) = 0;
    virtual HRESULT put_minorRadius(double newVal) = 0;
    virtual HRESULT get_majorRadius(double* pVal) = 0;
    virtual HRESULT put_majorRadius(double newVal) = 0;
    virtual HRESULT startAng(double* startAng) = 0;
    virtual HRESULT endAng(double* endAng) = 0;
    virtual HRESULT setAngles(double startAngle, double endAngle) = 0;
    virtual HRESULT get_isClockWise(VARIANT_BOOL* pVal) = 0;
    // The full ellipse.
    virtual HRESULT setCenterAndAxis(IUxGePoint2d* pCenter, double RotateAngle, double majorRadius, double minorRadius,
                                     VARIANT_BOOL bIsClockWise) = 0;
    virtual HRESULT setCenterAxisAngle(IUxGePoint2d* pCenter, double RotateAngle, double majorRadius,
                                       double minorRadius, double startAngle, double endAngle,
                                       VARIANT_BOOL bIsClockWise) = 0;
    // The same arc as a circular arc: both radii its radius, no rotation.
    virtual HRESULT setCircle(IUxGeCircArc2d* pCircle) = 0;
    // The crossings with a segment, as the circular arc reports them.
    virtual HRESULT intersectWith(IUxGeLinearEnt2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2,
                                  IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT isCircular(IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    // Strictly inside the full ellipse.
    virtual HRESULT isInside(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT setEllipArc2d(IUxGeEllipArc2d* pEllipArc) = 0;
    virtual HRESULT startPoint(IUxGePoint2d** pRes) = 0;
    virtual HRESULT endPoint(IUxGePoint2d** pEndPt) = 0;
    virtual HRESULT get_RotateAngle(double* pVal) = 0;
    virtual HRESULT put_RotateAngle(double newVal) = 0;
    virtual HRESULT NormalizeAngle(double* startAngle, double* endAngle) = 0;

protected:
    ~IUxGeEllipArc2d() = default;
};
