#pragma once
#include <optional>
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/ArcCommon.h"
#include "core/geometry/CurveSlots.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The values that describe a circular arc, as it keeps them: the angles as they were set and
// the direction flag (0 counter-clockwise, anything else clockwise).
struct CircArcValues {
    ge::Point2d center{0.0, 0.0};
    double radius = 1.0;
    double startAng = 0.0;
    double endAng = arc::kTwoPi;
    LONG clockwise = 0;

    arc::Extent Extent() const { return arc::NormalizeAngles(startAng, endAng, clockwise != 0); }
    ge::Point2d PointAt(double angle) const;
};

// The values of an arc argument: one of ours read directly, another through its interface.
HRESULT ReadCircArc(IUxGeCircArc2d* arc, CircArcValues* values);

// The platform/ge arc with the same points, parameter direction and extent; nothing when the
// values describe no arc (non-finite values). A negative radius is the circle of its absolute
// value measured from the opposite direction, as the arc's own point formula has it.
std::optional<ge::CircArc2d> MakeAcGeCircArc(const CircArcValues& values);

// The circular arc, and with a full sweep the circle: centre, radius, two angles and a direction
// flag. Angles, points, length, bounds, parameters and the construction through three points
// are worked out here; point tests, distances, offsets, rotation, mirroring, uniform scaling,
// reversal and splitting by length by platform/ge on a ge::CircArc2d made from the fields.
class UxGeCircArc2d
    : public CurveSlots<UxGeCircArc2d, BoxWatched<UxObject<IUxGeCircArc2d, IUxGeExtent, IUxGeCurve2d, IClone,
                                                           IPersistObject, IPersist, IUxBoxWatch>>> {
public:
    static constexpr UXGEOTYPE kGeoType = UxCircArc2dType;
    static constexpr const CLSID& kClassId = CLSID_UxGeCircArc2d;

    // A new arc for a result, marked stale; E_OUTOFMEMORY when it cannot be made.
    static HRESULT Create(const CircArcValues& values, IUxGeCurve2d** result);

    // The bridge's field transfer: centre, radius, direction and angles (callers mark the cache).
    void SetFromAcGe(const ge::CircArc2d& arc);
    std::optional<ge::CircArc2d> ToAcGe() const { return MakeAcGeCircArc(f_.arc); }
    const CircArcValues& Values() const { return f_.arc; }

    // IUxGeCircArc2d
    HRESULT get_center(IUxGePoint2d** pVal) override;
    HRESULT put_center(IUxGePoint2d* newVal) override;
    HRESULT get_radius(double* pVal) override;
    HRESULT put_radius(double newVal) override;
    HRESULT startAng(double* startAng) override;
    HRESULT endAng(double* endAng) override;
    HRESULT get_isClockWise(VARIANT_BOOL* pVal) override;
    HRESULT setAngles(double startAng, double endAng) override;
    HRESULT setToComplement() override;
    HRESULT setCR(IUxGePoint2d* pCenter, double radius) override;
    HRESULT set(IUxGePoint2d* pCenter, double radius, double ang1, double ang2, IUxGeVector2d* pVec,
                VARIANT_BOOL bIsClockWise) override;
    HRESULT set3Point(IUxGePoint2d* pStartPt, IUxGePoint2d* pMiddlePt, IUxGePoint2d* pEndPt) override;
    HRESULT setA1A2B(IUxGePoint2d* pStartPt, IUxGePoint2d* pEndPt, double bulge, VARIANT_BOOL bBulgeFlag) override;
    HRESULT setTangentCurve2Param(IUxGeCurve2d* pCurve1, IUxGeCurve2d* pCurve2, double radius, double parma1,
                                  double parma2, VARIANT_BOOL* pRes) override;
    HRESULT setTangentCurve3Param(IUxGeCurve2d* pCurve1, IUxGeCurve2d* pCurve2, IUxGeCurve2d* pCurve3, double radius,
                                  double param1, double param2, double param3, VARIANT_BOOL* pRes) override;
    HRESULT intersectWithLine(IUxGeLinearEnt2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2,
                              IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT intersectWithArc(IUxGeCircArc2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2,
                             IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT tangent(IUxGePoint2d* pPt, IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isInside(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT get_refVec(IUxGeVector2d** pVal) override;
    HRESULT put_refVec(IUxGeVector2d* newVal) override;
    HRESULT NormalizeAngle(double* startAngle, double* endAngle) override;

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
    HRESULT WithCurve(const CurveQuery& query) const;
    double CurveLength() const { return Length(); }

    // Everything a copy takes over: the arc, the stale flag and the cached box.
    struct Fields {
        CircArcValues arc;
        bool stale = true;
        Box bound{0.0, 0.0, 0.0, 0.0};
    };

    // Takes over an arc argument: all fields of one of ours, else its values (marked stale).
    HRESULT CopyFrom(IUxGeCircArc2d* source);
    void SetArc(const CircArcValues& values);
    void RefreshBound();
    double Length() const;
    // Builds the platform/ge arc, lets `change` work on it and takes the result back (marked
    // stale); E_INVALIDARG when the fields describe no arc or the change cannot be made.
    template <class Change>
    HRESULT ChangeThroughAcGe(Change&& change);
    // Runs `query` on the platform/ge arc; E_INVALIDARG when the fields describe no arc.
    template <class Query>
    HRESULT QueryAcGe(Query&& query) const;
    // Appends a new arc with every field of this one.
    HRESULT CopyInto(std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const;

    Fields f_;
};

}  // namespace ux
