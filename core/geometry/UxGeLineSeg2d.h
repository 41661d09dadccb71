#pragma once
#include <optional>
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/CurveSlots.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The two ends of a segment argument, through its get.
HRESULT ReadLineSegEnds(IUxGeLineSeg2d* segment, ge::Point2d* start, ge::Point2d* end);

// A linear argument as a platform/ge segment: nothing for null, for a linear entity that is no
// segment, or for one whose ends cannot be read.
std::optional<ge::LineSeg2d> AcGeSegmentOf(IUxGeLinearEnt2d* line);

// The straight segment: a start and an end point, directed from the first to the second, with
// the parameter running from 0 at the start to 1 at the end. Its shape queries and the mirror
// are worked out by platform/ge on a ge::LineSeg2d built from the two points.
class UxGeLineSeg2d
    : public CurveSlots<UxGeLineSeg2d, BoxWatched<UxObject<IUxGeLineSeg2d, IUxGeExtent, IClone, IUxGeLinearEnt2d,
                                                           IPersistObject, IPersist, IUxBoxWatch>>> {
public:
    static constexpr UXGEOTYPE kGeoType = UxLine2dType;
    static constexpr const CLSID& kClassId = CLSID_UxGeLineSeg2d;

    // A new segment for a result, marked stale; E_OUTOFMEMORY when it cannot be made.
    static HRESULT Create(ge::Point2d start, ge::Point2d end, IUxGeCurve2d** result);

    // The bridge's field transfer: the two ends only (callers mark the cache themselves).
    void SetFromAcGe(const ge::LineSeg2d& segment);
    ge::LineSeg2d ToAcGe() const;

    // IUxGeLineSeg2d
    HRESULT startPoint(IUxGePoint2d** pPt) override;
    HRESULT endPoint(IUxGePoint2d** pPt) override;
    HRESULT baryComb(double param, IUxGePoint2d** pRes) override;
    HRESULT midPoint(IUxGePoint2d** pRes) override;
    HRESULT set(double xStart, double yStart, double xEnd, double yEnd) override;
    HRESULT get(double* xStart, double* yStart, double* xEnd, double* yEnd) override;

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
    HRESULT GetPointByParam(double param, IUxGePoint2d** pPt) override;
    HRESULT GetTangentByParam(double param, double* pRes) override;
    HRESULT GetParam(IUxGePoint2d* pPt, double tol, double* pRes) override;
    HRESULT SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) override;
    HRESULT GetParamByLength(double length, double* pVal) override;

    // IUxGeLinearEnt2d
    HRESULT isParallelTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pVal) override;
    HRESULT intersectWidth(IUxGeLinearEnt2d* pLine, IUxGePoint2d** pInterPt, IUxGeTol* pTol,
                           VARIANT_BOOL* pRes) override;
    HRESULT overlap(IUxGeLinearEnt2d* pLine, IUxGeLinearEnt2d** pOverlap, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isColinearTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isPerpendicularTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT direction(IUxGeVector2d** pVec) override;
    HRESULT pointOnLine(IUxGePoint2d** pRes) override;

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
    bool HasSamples(LONG numSample) const { return numSample > 0; }
    HRESULT WithCurve(const CurveQuery& query) const {
        const ge::LineSeg2d segment = ToAcGe();
        return query(&segment);
    }
    double CurveLength() const { return Length(); }
    std::vector<ge::Point2d> CornerPoints() const { return {f_.start, f_.end}; }

    // Everything a copy takes over: the ends, the stale flag and the cached box.
    struct Fields {
        ge::Point2d start{0.0, 0.0};
        ge::Point2d end{1.0, 1.0};
        bool stale = true;
        Box bound{0.0, 0.0, 0.0, 0.0};
    };

    // Takes over a segment argument: all fields of one of ours, else its ends (marked stale).
    HRESULT CopyFrom(IUxGeLineSeg2d* source);
    // Sets the ends from a platform/ge segment that an operation changed, and marks the cache.
    void TakeBack(const ge::LineSeg2d& segment);
    ge::Point2d PointAt(double param) const;
    double Length() const;
    // Appends the two new segments that cutting at a parameter inside (0, 1) gives.
    HRESULT CutInto(double param, std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const;
    // Appends a new segment with every field of this one.
    HRESULT CopyInto(std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const;
    // A test of this segment against a linear argument: VARIANT_FALSE first, then the test's answer
    // when the argument is a segment.
    template <class Test>
    HRESULT CompareWith(IUxGeLinearEnt2d* line, VARIANT_BOOL* result, Test&& test) const;

    Fields f_;
};

}  // namespace ux
