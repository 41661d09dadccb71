#pragma once
#include <optional>
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/CurveSlots.h"
#include "core/interfaces/NurbCurveInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The non-rational B-spline that callers hand in to take it out again as a Bezier chain or as
// sample points. It is a transit object, not a full curve: its point tests, distances, length,
// closed test and end points are platform/ge's answers for the spline, but its transforms leave
// it alone, its cuts, offsets, area and parameter slots answer with neutral results, its box
// stays (0, 0, 0, 0), and its record keeps nothing of the spline.
class UxGeNurbCurve2d
    : public CurveSlots<UxGeNurbCurve2d,
                        UxObject<IUxGeNurbCurve2d, IUxGeExtent, IUxGeCurve2d, IClone, IPersistObject, IPersist>> {
public:
    static constexpr UXGEOTYPE kGeoType = UxNurbCurve2dType;
    static constexpr const CLSID& kClassId = CLSID_UxGeNurbCurve2d;

    // A new curve holding the spline, for a result; E_INVALIDARG for what set would refuse,
    // E_OUTOFMEMORY when the curve cannot be made.
    static HRESULT Create(int degree, std::vector<double> knots, std::vector<ge::Point2d> controlPoints,
                          IUxGeCurve2d** result);

    // The spline, for the conversions of the geometry bridge.
    int Degree() const { return f_.degree; }
    const std::vector<double>& Knots() const { return f_.knots; }
    const std::vector<ge::Point2d>& ControlPoints() const { return f_.controlPoints; }
    // Whether set has given the curve a spline.
    bool HasSpline() const { return !f_.controlPoints.empty(); }

    // IUxGeNurbCurve2d
    HRESULT set(LONG nDegree, IArrayDouble* pKnotVector, IUxGePoint2dArray* pControlPts) override;
    HRESULT Convert2Beziers(IUxGeBezier** pBezier) override;

    // IUxGeEntity2d
    HRESULT setValue(IUxGeEntity2d* pEntity) override;
    HRESULT isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT Move(double X, double Y) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT Rotate(double Angle, IUxGePoint2d* pPoint) override;
    HRESULT mirror(IUxGeLineSeg2d* pLine) override;

    // IUxGeCurve2d
    HRESULT Curvescale(double scaleFactor, IUxGePoint2d* pPt) override;
    HRESULT get_length(double* pVal) override;
    HRESULT reverseParam() override;
    HRESULT distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) override;
    HRESULT closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) override;
    HRESULT closestPointToCurve(IUxGeCurve2d* pCurve, IUxGePoint2d* pntOnOtherCrv, IUxGeTol* pTol,
                                IUxGePoint2d** pRes) override;
    HRESULT isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT area(double* value, VARIANT_BOOL* pRes) override;
    HRESULT SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) override;
    HRESULT hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) override;
    HRESULT hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) override;
    HRESULT getSamplePoints(LONG numSample, IUxGePoint2dArray** pPtArray) override;
    HRESULT Buffer(double dis, BufferType type, IUxGeTol* pTol, ISet** pRes) override;
    HRESULT Densify(double step, VARIANT_BOOL bOnlyNonlinear, IUxGePoint2dArray** pRes) override;
    HRESULT GetPointByParam(double param, IUxGePoint2d** pPt) override;
    HRESULT GetTangentByParam(double param, double* pRes) override;
    HRESULT GetParam(IUxGePoint2d* pPt, double tol, double* pRes) override;
    HRESULT SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) override;
    HRESULT GetParamByLength(double length, double* pVal) override;

    // IClone
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist

private:
    friend CurveSlots;
    HRESULT CachedBox(Box* box);

    // CurveSlots hooks.
    double TotalParam() const { return 1.0; }

    struct Fields {
        std::vector<double> knots;
        std::vector<ge::Point2d> controlPoints;
        int degree = 3;  // the usual degree, until set stores one
    };

    // numSample points at equal steps of the knot parameter over the spline's range, ending on
    // the spline's end point (with one sample: the first control point).
    std::vector<ge::Point2d> Samples(LONG numSample) const;
    // The spline as a platform/ge curve; nothing without a spline or for one platform/ge refuses.
    std::optional<ge::NurbCurve2d> ToAcGe() const;
    // Runs a query on that curve (null when there is none), guarded.
    template <class Query>
    HRESULT QueryAcGe(Query&& query) const;
    // hasStartPoint and hasEndPoint: VARIANT_FALSE and null first, then the end `has` finds.
    HRESULT EndPoint(bool (ge::Curve2d::*has)(ge::Point2d&) const, IUxGePoint2d** point, VARIANT_BOOL* result) const;

    Fields f_;
};

}  // namespace ux
