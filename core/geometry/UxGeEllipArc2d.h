#pragma once
#include <optional>
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/CurveSlots.h"
#include "core/geometry/EllipseMath.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The values of an elliptical arc argument: one of ours read directly, another through its
// interface.
HRESULT ReadEllipArc(IUxGeEllipArc2d* arc, EllipArcValues* values);

// The platform/ge arc with the same points, parameter direction and extent; nothing when the
// values describe no arc (non-finite values). A negative radius runs along the opposite axis
// direction, as the arc's own point formula has it.
std::optional<ge::EllipArc2d> MakeAcGeEllipArc(const EllipArcValues& values);

// The elliptical arc, and with a full sweep the ellipse: centre, two radii, a rotation, two
// parametric angles and a direction flag. Points, tangents, parameters, bounds, area and every
// affine change (moves, scaling by axis or uniformly, rotation, mirroring) are worked out here;
// point tests, distances, offsets, length and splitting by length by platform/ge on a
// ge::EllipArc2d made from the fields. The bound and the area come from a sample polygon and are
// cached until a change marks them stale.
class UxGeEllipArc2d
    : public CurveSlots<UxGeEllipArc2d, BoxWatched<UxObject<IUxGeEllipArc2d, IUxGeExtent, IUxGeCurve2d, IClone,
                                                            IPersistObject, IPersist, IUxBoxWatch>>> {
public:
    static constexpr UXGEOTYPE kGeoType = UxEllipArc2dType;
    static constexpr const CLSID& kClassId = CLSID_UxGeEllipArc2d;

    // A new arc for a result, marked stale; E_OUTOFMEMORY when it cannot be made.
    static HRESULT Create(const EllipArcValues& values, IUxGeCurve2d** result);

    // The bridge's field transfer: centre, radii, direction, rotation and angles (callers mark
    // the caches).
    void SetFromAcGe(const ge::EllipArc2d& arc);
    std::optional<ge::EllipArc2d> ToAcGe() const { return MakeAcGeEllipArc(f_.arc); }
    const EllipArcValues& Values() const { return f_.arc; }

    // IUxGeEllipArc2d
    HRESULT get_center(IUxGePoint2d** pVal) override;
    HRESULT put_center(IUxGePoint2d* newVal) override;
    HRESULT get_minorRadius(double* pVal) override;
    HRESULT put_minorRadius(double newVal) override;
    HRESULT get_majorRadius(double* pVal) override;
    HRESULT put_majorRadius(double newVal) override;
    HRESULT startAng(double* startAng) override;
    HRESULT endAng(double* endAng) override;
    HRESULT setAngles(double startAngle, double endAngle) override;
    HRESULT get_isClockWise(VARIANT_BOOL* pVal) override;
    HRESULT setCenterAndAxis(IUxGePoint2d* pCenter, double RotateAngle, double majorRadius, double minorRadius,
                             VARIANT_BOOL bIsClockWise) override;
    HRESULT setCenterAxisAngle(IUxGePoint2d* pCenter, double RotateAngle, double majorRadius, double minorRadius,
                               double startAngle, double endAngle, VARIANT_BOOL bIsClockWise) override;
    HRESULT setCircle(IUxGeCircArc2d* pCircle) override;
    HRESULT intersectWith(IUxGeLinearEnt2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2, IUxGeTol* pTol,
                          VARIANT_BOOL* pRes) override;
    HRESULT isCircular(IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isInside(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT setEllipArc2d(IUxGeEllipArc2d* pEllipArc) override;
    HRESULT startPoint(IUxGePoint2d** pRes) override;
    HRESULT endPoint(IUxGePoint2d** pEndPt) override;
    HRESULT get_RotateAngle(double* pVal) override;
    HRESULT put_RotateAngle(double newVal) override;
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

    // Everything a copy takes over: the arc, the stale flag and both caches.
    struct Fields {
        EllipArcValues arc;
        bool stale = true;
        Box bound{0.0, 0.0, 0.0, 0.0};
        double area = 0.0;
    };

    // Takes over an elliptical arc argument: all fields of one of ours, else its values (marked
    // stale).
    HRESULT CopyFrom(IUxGeEllipArc2d* source);
    void SetArc(const EllipArcValues& values);
    // The arc length by platform/ge; NaN when the fields describe no arc.
    double Length() const;
    // The sample polygon of the caches.
    std::vector<ge::Point2d> SamplePolygon() const;
    // Runs `query` on the platform/ge arc; E_INVALIDARG when the fields describe no arc.
    template <class Query>
    HRESULT QueryAcGe(Query&& query) const;
    // Appends a new arc with every field of this one.
    HRESULT CopyInto(std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const;

    Fields f_;
};

}  // namespace ux
