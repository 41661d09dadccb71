#pragma once
#include <optional>
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/CurveSlots.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/PointListInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The control points of a Bezier chain argument: one of ours read directly, another through its
// GetCount and GetPoint.
HRESULT ReadBezierPoints(IUxGeBezier* bezier, std::vector<ge::Point2d>* points);

// A chain of cubic Bezier segments that share their end points (see BezierMath.h for the layout
// and the parameter). Its maths is done here from the control points; only the point test, the
// distances and the offset go through platform/ge. Length, bound and sample points come from the
// chain's sample polyline at a flattening tolerance; the area is the exact area the segments
// enclose. The bound and the area are cached until a change of the points marks them stale, the
// length until any change.
class UxGeBezier
    : public CurveSlots<UxGeBezier, BoxWatched<UxObject<IUxGeBezier, IUxGeExtent, IUxGeCurve2d, IClone, IPersistObject,
                                                        IPersist, IUxBoxWatch, IUxGePointList>>> {
public:
    static constexpr UXGEOTYPE kGeoType = UxBezierCurve2dType;
    static constexpr const CLSID& kClassId = CLSID_UxGeBezier;

    // A new chain through the points for a result, marked stale; E_OUTOFMEMORY when it cannot
    // be made.
    static HRESULT Create(std::vector<ge::Point2d> points, IUxGeBezier** result);
    static HRESULT Create(std::vector<ge::Point2d> points, IUxGeCurve2d** result);

    const std::vector<ge::Point2d>& Points() const { return f_.points; }

    // IUxGeBezier
    HRESULT GetPoint(LONG nIndex, IUxGePoint2d** pVal) override;
    HRESULT SetPoint(LONG nIndex, IUxGePoint2d* pPt) override;
    HRESULT GetCount(LONG* pVal) override;
    HRESULT AddPoint(IUxGePoint2d* pPt) override;
    HRESULT Add(double X, double Y) override;
    HRESULT Clear() override;
    HRESULT RemoveAt(LONG nIndex) override;
    HRESULT Normalize(VARIANT_BOOL* pRes) override;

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

    // IUxGePointList
    HRESULT CopyPoints(std::vector<ge::Point2d>& points) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist

private:
    friend CurveSlots;
    HRESULT CachedBox(Box* box);

    // CurveSlots hooks.
    double TotalParam() const { return static_cast<double>(Segments()); }
    HRESULT WithCurve(const CurveQuery& query) const;

    // Everything a copy takes over: the points, the stale flag and the cached box and area.
    struct Fields {
        std::vector<ge::Point2d> points;
        bool stale = true;
        Box bound{0.0, 0.0, 0.0, 0.0};
        double area = 0.0;
        // The refresh found the samples closed: `area` is to be worked out at the first question.
        bool areaPending = false;
    };

    size_t Segments() const;
    // Marks the caches stale after a change of the points.
    void Changed();
    void SetPoints(std::vector<ge::Point2d> points);
    // The length of the sample polyline at 0.01; 0 without a segment, NaN for points that are
    // not finite.
    double Length();
    // Refreshes the box from one sample polyline, and whether the area is to be worked out;
    // E_INVALIDARG for points that are not finite. Needs a segment.
    HRESULT RefreshCaches();
    // Applies a change to every control point and marks the caches stale.
    template <class Change>
    HRESULT ChangeEachPoint(Change&& change);
    // The parameter in segment k at the arc length `length` past `along` (the length where the
    // segment starts), or nothing when the length lies beyond the segment.
    std::optional<double> ParamInSegment(size_t k, double length, double& along) const;
    HRESULT CreateSampleArray(double step, IUxGePoint2dArray** result) const;
    // Runs a query on the chain as a platform/ge curve (null without a segment), guarded.
    template <class Query>
    HRESULT QueryAcGe(Query&& query) const;

    Fields f_;
    // The length of the sample polyline, kept until the next change.
    std::optional<double> length_;
};

}  // namespace ux
