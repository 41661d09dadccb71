#pragma once
#include <optional>
#include <span>
#include <vector>

#include "core/base/SmallBlocks.h"
#include "core/base/UxModule.h"
#include "core/geometry/CurveSlots.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Polyline2d.h"

namespace ux {

// The vertices of a polyline argument: the list of one of ours, else through its numFitPoints
// and fitPointAt.
HRESULT ReadPolylinePoints(IUxGePolyline2d* polyline, std::vector<ge::Point2d>* points);
// The list of one of ours where it lies, for a caller done with it before the polyline changes;
// nothing for a polyline of another kind.
std::optional<std::span<const ge::Point2d>> HeldPolylinePoints(IUxGePolyline2d* polyline);

// The open or closed chain of straight segments through a list of points. Its parameter is the
// vertex index. The box and the signed area are cached until a change of the points marks the
// cache stale; only boundBlock refreshes the whole cache. Rotation, mirroring, uniform scaling,
// closest points, sampling, offsets and splitting by length are worked out by platform/ge on a
// ge::Polyline2d built from the points.
class UxGePolyline2d final
    : public CurveSlots<UxGePolyline2d,
                        BoxWatched<UxObject<IUxGePolyline2d, IUxGeExtent, IUxGeCurve2d, IClone, IPersistObject,
                                            IPersist, IUxBoxWatch, IUxGePolylinePoints>>>,
      public SlabStored<UxGePolyline2d> {
public:
    static constexpr UXGEOTYPE kGeoType = UxPolyline2dType;
    static constexpr const CLSID& kClassId = CLSID_UxGePolyline2d;

    // A new polyline through the points for a result, marked stale; E_OUTOFMEMORY when it
    // cannot be made.
    static HRESULT Create(std::vector<ge::Point2d> points, IUxGeCurve2d** result);

    // The bridge's field transfer: the vertices only (callers mark the cache themselves).
    void SetFromAcGe(const ge::Polyline2d& polyline);
    ge::Polyline2d ToAcGe() const;
    std::span<const ge::Point2d> Points() const { return f_.points; }

    // IUxGePolyline2d
    HRESULT set(IUxGePolyline2d* pLine) override;
    HRESULT setWithPointArray(IUxGePoint2dArray* pPtCol) override;
    HRESULT setWithCurve(IUxGeCurve2d* pCurve, double apprEps) override;
    HRESULT numFitPoints(LONG* nCount) override;
    HRESULT fitPointAt(LONG nIndex, IUxGePoint2d** pRes) override;
    HRESULT setFitPointAt(LONG nIndex, IUxGePoint2d* pPt) override;
    HRESULT insertFitPoint(LONG nIndex, IUxGePoint2d* pPt) override;
    HRESULT deleteFitPoint(LONG nIndex) override;
    HRESULT addFitPoint(IUxGePoint2d* pPt) override;
    HRESULT Clear() override;
    HRESULT Add(double X, double Y) override;

    // IUxGePolylinePoints
    HRESULT SetPoints(const double* xy, LONG count) override;
    HRESULT GetPoints(double* xy, LONG capacity, LONG* count) override;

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
    double TotalParam() const { return static_cast<double>(f_.points.size()) - 1.0; }
    bool HasSamples(LONG) const { return f_.points.size() >= 2; }
    HRESULT WithCurve(const CurveQuery& query) const {
        return com::GuardCall([&] {
            const ge::Polyline2d polyline = ToAcGe();
            return query(&polyline);
        });
    }
    double CurveLength() const;
    std::vector<ge::Point2d> CornerPoints() const { return {f_.points.begin(), f_.points.end()}; }

    // Everything a copy takes over: the points, the stale flag and the cached box and area. The
    // points of short polylines, which a drawing holds by the hundred thousand, live in the slabs.
    struct Fields {
        std::vector<ge::Point2d, SlabAllocator<ge::Point2d>> points;
        bool stale = true;
        Box bound{0.0, 0.0, 0.0, 0.0};
        double area = 0.0;
    };

    // Takes over a polyline argument: all fields of one of ours, else its points (marked stale).
    HRESULT CopyFrom(IUxGePolyline2d* source);
    void SetPoints(std::vector<ge::Point2d> points);
    // Refreshes the box and the area when the cache is stale (needs a point).
    void RefreshCache();
    // Hands the points to platform/ge, lets `change` work on them and takes the result back.
    template <class Change>
    HRESULT ChangeThroughAcGe(Change&& change);
    // Appends the new polylines that cutting at a parameter strictly inside the range gives.
    HRESULT CutInto(double param, std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const;
    // Appends a new polyline with every field of this one.
    HRESULT CopyInto(std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const;

    Fields f_;
};

}  // namespace ux
