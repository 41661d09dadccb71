/*
 * Holds an elliptical arc as plain field values and answers geometry queries on it. Setters and
 * affine changes replace those values and mark the cached box and area stale; both are later
 * rebuilt from a polygon sampled along the arc. Points, tangents and parameters come straight from
 * the values, while distances, lengths, crossings and containment go through a platform/ge arc
 * built anew for the query by ToAcGe. Values that describe no arc surface there as E_INVALIDARG,
 * or as NaN from Length. A curve parameter runs from 0 at the start to 1 at the end, as a fraction
 * of the angular sweep rather than of the length.
 */
#include "core/geometry/UxGeEllipArc2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/ArcSplitting.h"
#include "core/geometry/CurveOperations.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/PolylineMath.h"
#include "core/geometry/UxGeCircArc2d.h"
#include "core/geometry/UxGeLineSeg2d.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"

namespace ux {

namespace {

// The sample polygon of the caches: 20 points per drawing unit of length, at least 4. The cap
// keeps a huge ellipse (or a length that is not a number) from asking for millions of points; it
// only matters beyond about 6,500 units of length, where the samples stay 0.05 % of it apart.
constexpr double kSamplesPerUnit = 20.0;
constexpr LONG kMinSamples = 4;
constexpr LONG kMaxSamples = 1 << 17;

// A length of 1.5 gives 30 samples; 0.19 gives 3.8, cut to 3 and raised to 4. The cap of 131,072
// is reached at 6,553.6 units.
LONG SampleCount(double length) {
    const double n = std::trunc(kSamplesPerUnit * length);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
    // up at the minimum.
    if (!(n >= kMinSamples)) return kMinSamples;
    // The cast comes after the cap test because converting a double that does not fit into LONG is
    // undefined behaviour.
    return n >= kMaxSamples ? kMaxSamples : static_cast<LONG>(n);
}

}  // namespace

// Fills *values only when every read succeeds, so a caller's values survive a failure halfway
// through. A null arc gives E_POINTER.
HRESULT ReadEllipArc(IUxGeEllipArc2d* arc, EllipArcValues* values) {
    if (!arc) return E_POINTER;
    if (const auto* ours = dynamic_cast<UxGeEllipArc2d*>(arc)) {
        *values = ours->Values();
        return S_OK;
    }
    // Another implementation is read getter by getter into a local; the first failure skips the
    // remaining calls and its code is returned.
    EllipArcValues read;
    com::ComPtr<IUxGePoint2d> center;
    VARIANT_BOOL clockwise = VARIANT_FALSE;
    HRESULT hr = arc->get_center(center.Put());
    if (SUCCEEDED(hr)) hr = ReadPoint(center.Get(), &read.center);
    if (SUCCEEDED(hr)) hr = arc->get_majorRadius(&read.majorRadius);
    if (SUCCEEDED(hr)) hr = arc->get_minorRadius(&read.minorRadius);
    if (SUCCEEDED(hr)) hr = arc->startAng(&read.startAng);
    if (SUCCEEDED(hr)) hr = arc->endAng(&read.endAng);
    if (SUCCEEDED(hr)) hr = arc->get_RotateAngle(&read.rotateAngle);
    if (SUCCEEDED(hr)) hr = arc->get_isClockWise(&clockwise);
    // The flag counts as clockwise whenever it is non-zero. This path stores -1, the numeric value
    // of VARIANT_TRUE, while SetFromAcGe and reverseParam store 1, so compare it with zero and not
    // with 1.
    read.clockwise = clockwise ? -1 : 0;
    if (SUCCEEDED(hr)) *values = read;
    return hr;
}

// Uses the swept extent rather than the raw stored angles, and builds the minor axis a quarter
// turn counter-clockwise from the major one.
std::optional<ge::EllipArc2d> MakeAcGeEllipArc(const EllipArcValues& values) {
    const arc::Extent extent = values.Extent();
    const double r = values.rotateAngle;
    ge::Vector2d major{std::cos(r), std::sin(r)},
        minor{std::cos(r + std::numbers::pi / 2), std::sin(r + std::numbers::pi / 2)};
    // Moving the sign from the radius to the axis leaves the points where they were: a radius of
    // -3 along (1, 0) reaches the same point as a radius of 3 along (-1, 0). The absolute radii
    // are passed on below.
    if (values.majorRadius < 0.0) major = -major;
    if (values.minorRadius < 0.0) minor = -minor;
    const ge::Point2d center = ToAcGePoint(values.center);
    const double a = std::fabs(values.majorRadius), b = std::fabs(values.minorRadius);
    ge::EllipArc2d arc;
    // platform/ge keeps its angles increasing: a clockwise arc is the counter-clockwise one from
    // the end to the start, reversed.
    if (values.clockwise == 0) {
        if (!arc.set(center, major, minor, a, b, extent.start, extent.end)) return std::nullopt;
    } else {
        // Start and end are swapped here. A clockwise extent from 3 down to 1 is set as 1 to 3,
        // and the reversal that follows makes the arc start at 3 again. Leaving out either step
        // would exchange the ends or the direction.
        if (!arc.set(center, major, minor, a, b, extent.end, extent.start)) return std::nullopt;
        arc.reverseParam();
    }
    return arc;
}

// The fields are written directly, without SetArc, because a new object already starts with its
// stale flag set.
HRESULT UxGeEllipArc2d::Create(const EllipArcValues& values, IUxGeCurve2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto arc = com::MakeObject<UxGeEllipArc2d>();
    if (arc) arc->f_.arc = values;
    return HandOut(arc, result);
}

// Overwrites the arc values and leaves the stale flag alone.
void UxGeEllipArc2d::SetFromAcGe(const ge::EllipArc2d& arc) {
    const ge::Vector2d axis = arc.majorAxis();
    const double alpha = ge::Vector2d(axis.x, axis.y).angle();
    EllipArcValues& v = f_.arc;
    v.center = FromAcGePoint(arc.center());
    v.majorRadius = arc.majorRadius();
    v.minorRadius = arc.minorRadius();
    v.clockwise = arc.isClockWise() ? 1 : 0;
    if (arc.isClockWise()) {
        // A clockwise platform/ge arc counts its angle the other way round, while the fields keep
        // a counter-clockwise minor axis. Turning the axis by π and replacing t with π - t gives
        // the same points: t = 0 becomes π, which on the turned axis is the original major tip.
        // Angles 0.5 to 2 become about 2.64 to 1.14, a falling and so clockwise sweep. The three
        // lines belong together.
        v.rotateAngle = alpha - std::numbers::pi;
        v.startAng = std::numbers::pi - arc.startAng();
        v.endAng = std::numbers::pi - arc.endAng();
    } else {
        v.rotateAngle = alpha;
        v.startAng = arc.startAng();
        v.endAng = arc.endAng();
    }
}

// The common way in for a complete new set of values. Callers read and check their arguments
// first, so a failed read leaves the arc and its caches as they were.
void UxGeEllipArc2d::SetArc(const EllipArcValues& values) {
    f_.arc = values;
    MarkStale();
}

// Copying from this class brings the caches and their stale flag along, so they still match the
// arc and need no MarkStale. The box has changed for this object all the same, hence the separate
// notice.
HRESULT UxGeEllipArc2d::CopyFrom(IUxGeEllipArc2d* source) {
    if (const auto* ours = dynamic_cast<UxGeEllipArc2d*>(source)) {
        f_ = ours->f_;
        TellBoxChanged();
        return S_OK;
    }
    EllipArcValues values;
    const HRESULT hr = ReadEllipArc(source, &values);
    if (SUCCEEDED(hr)) SetArc(values);
    return hr;
}

// Builds a temporary platform/ge arc and runs the query on it inside com::GuardCall. The arc is
// gone when the call returns, so a query must copy out what it needs and keep no reference to it.
template <class Query>
HRESULT UxGeEllipArc2d::QueryAcGe(Query&& query) const {
    const auto arc = ToAcGe();
    if (!arc) return E_INVALIDARG;
    return com::GuardCall([&] { return query(*arc); });
}

// Measures over the whole parameter interval with the global point tolerance. Callers that compare
// the result must word their tests so that NaN falls on the "no result" side.
double UxGeEllipArc2d::Length() const {
    const auto arc = ToAcGe();
    if (!arc) return NAN;
    const ge::Interval range = arc->getInterval();
    return arc->length(range.lowerBound(), range.upperBound(), ge::Context::gTol.equalPoint());
}

// Empty when the fields describe no arc; the cache code turns that into E_INVALIDARG. The number
// of points follows the arc length.
std::vector<ge::Point2d> UxGeEllipArc2d::SamplePolygon() const {
    const auto arc = ToAcGe();
    if (!arc) return {};
    return FromAcGePoints(arc->getSamplePoints(SampleCount(Length())));
}

// --- IUxGeEllipArc2d

HRESULT UxGeEllipArc2d::get_center(IUxGePoint2d** pVal) {
    if (!pVal) return E_POINTER;
    return UxGePoint2d::Create(f_.arc.center, pVal);
}

// A null point changes nothing and still reports success. The point is read into a local first, so
// a failed read does not disturb the centre.
HRESULT UxGeEllipArc2d::put_center(IUxGePoint2d* newVal) {
    if (!newVal) return S_OK;
    ge::Point2d center;
    const HRESULT hr = ReadPoint(newVal, &center);
    if (FAILED(hr)) return hr;
    f_.arc.center = center;
    MarkStale();
    return S_OK;
}

HRESULT UxGeEllipArc2d::get_minorRadius(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = f_.arc.minorRadius;
    return S_OK;
}

// The sign is kept as given: a negative radius is meaningful and is resolved into an axis
// direction when the platform/ge arc is built.
HRESULT UxGeEllipArc2d::put_minorRadius(double newVal) {
    f_.arc.minorRadius = newVal;
    MarkStale();
    return S_OK;
}

HRESULT UxGeEllipArc2d::get_majorRadius(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = f_.arc.majorRadius;
    return S_OK;
}

HRESULT UxGeEllipArc2d::put_majorRadius(double newVal) {
    f_.arc.majorRadius = newVal;
    MarkStale();
    return S_OK;
}

HRESULT UxGeEllipArc2d::startAng(double* startAng) {
    if (!startAng) return E_POINTER;
    *startAng = f_.arc.startAng;
    return S_OK;
}

HRESULT UxGeEllipArc2d::endAng(double* endAng) {
    if (!endAng) return E_POINTER;
    *endAng = f_.arc.endAng;
    return S_OK;
}

// The angles are stored as given, and startAng and endAng return them in that form. The extent
// used for points and sweeps is derived from them on demand; NormalizeAngle reports it.
HRESULT UxGeEllipArc2d::setAngles(double startAngle, double endAngle) {
    f_.arc.startAng = startAngle;
    f_.arc.endAng = endAngle;
    MarkStale();
    return S_OK;
}

HRESULT UxGeEllipArc2d::get_isClockWise(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = ToVariantBool(f_.arc.clockwise != 0);
    return S_OK;
}

// A whole ellipse is the same arc with a sweep from 0 to 2π.
HRESULT UxGeEllipArc2d::setCenterAndAxis(IUxGePoint2d* pCenter, double RotateAngle, double majorRadius,
                                         double minorRadius, VARIANT_BOOL bIsClockWise) {
    return setCenterAxisAngle(pCenter, RotateAngle, majorRadius, minorRadius, 0.0, arc::kTwoPi, bIsClockWise);
}

HRESULT UxGeEllipArc2d::setCenterAxisAngle(IUxGePoint2d* pCenter, double RotateAngle, double majorRadius,
                                           double minorRadius, double startAngle, double endAngle,
                                           VARIANT_BOOL bIsClockWise) {
    if (!pCenter) return E_INVALIDARG;
    // The centre is left empty here and filled by ReadPoint below; SetArc runs only if that
    // succeeds. The flag keeps its numeric value, so VARIANT_TRUE is stored as -1.
    EllipArcValues values{
        {}, majorRadius, minorRadius, startAngle, endAngle, RotateAngle, static_cast<LONG>(bIsClockWise)};
    const HRESULT hr = ReadPoint(pCenter, &values.center);
    if (SUCCEEDED(hr)) SetArc(values);
    return hr;
}

HRESULT UxGeEllipArc2d::setCircle(IUxGeCircArc2d* pCircle) {
    if (!pCircle) return S_OK;
    CircArcValues circle;
    const HRESULT hr = ReadCircArc(pCircle, &circle);
    if (FAILED(hr)) return hr;
    // With equal radii and no rotation, the circle's start and end angles can be taken over
    // unchanged.
    SetArc({circle.center, circle.radius, circle.radius, circle.startAng, circle.endAng, 0.0, circle.clockwise});
    return S_OK;
}

// A linear argument that is no segment of ours crosses nothing.
HRESULT UxGeEllipArc2d::intersectWith(IUxGeLinearEnt2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2,
                                      IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    const arc::Crossings crossings{intn, pPt1, pPt2, pRes};
    // Outputs are cleared before the line is examined, so the early returns below leave no old
    // values behind.
    const HRESULT hr = crossings.Clear();
    if (FAILED(hr)) return hr;
    if (!pLine) return E_INVALIDARG;
    const auto line = AcGeSegmentOf(pLine);
    if (!line) return S_OK;
    return QueryAcGe([&](const ge::EllipArc2d& arc) {
        int n = 0;
        ge::Point2d a, b;
        // No crossing is a success: the outputs stay as Clear left them.
        if (!arc.intersectWith(*line, n, a, b, MakeAcGeTol(pTol))) return S_OK;
        return crossings.Report(n, FromAcGePoint(a), FromAcGePoint(b));
    });
}

HRESULT UxGeEllipArc2d::isCircular(IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return QueryAcGe([&](const ge::EllipArc2d& arc) {
        *pRes = ToVariantBool(arc.isCircular(MakeAcGeTol(pTol)));
        return S_OK;
    });
}

HRESULT UxGeEllipArc2d::isInside(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::EllipArc2d& arc) {
        *pRes = ToVariantBool(arc.isInside(point, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

// Every field, the area cache included: a copy that took the fresh box without the area that
// goes with it would answer `area` with whatever it held before.
HRESULT UxGeEllipArc2d::setEllipArc2d(IUxGeEllipArc2d* pEllipArc) { return pEllipArc ? CopyFrom(pEllipArc) : S_OK; }

// Takes the start from the extent rather than from the raw stored angle, and needs no platform/ge
// arc.
HRESULT UxGeEllipArc2d::startPoint(IUxGePoint2d** pRes) {
    if (!pRes) return E_POINTER;
    return UxGePoint2d::Create(f_.arc.PointAt(f_.arc.Extent().start), pRes);
}

HRESULT UxGeEllipArc2d::endPoint(IUxGePoint2d** pEndPt) {
    if (!pEndPt) return E_POINTER;
    return UxGePoint2d::Create(f_.arc.PointAt(f_.arc.Extent().end), pEndPt);
}

HRESULT UxGeEllipArc2d::get_RotateAngle(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = f_.arc.rotateAngle;
    return S_OK;
}

HRESULT UxGeEllipArc2d::put_RotateAngle(double newVal) {
    f_.arc.rotateAngle = newVal;
    MarkStale();
    return S_OK;
}

// Both arguments are pure outputs: the angles passed in are ignored, and the stored ones are not
// changed.
HRESULT UxGeEllipArc2d::NormalizeAngle(double* startAngle, double* endAngle) {
    if (!startAngle || !endAngle) return E_POINTER;
    const arc::Extent extent = f_.arc.Extent();
    *startAngle = extent.start;
    *endAngle = extent.end;
    return S_OK;
}

// --- IUxGeEntity2d

// An elliptical arc is taken over whole, a circular arc as the same arc with equal radii.
HRESULT UxGeEllipArc2d::setValue(IUxGeEntity2d* pEntity) {
    UXGEOTYPE type{};
    if (!pEntity || FAILED(pEntity->get_type(&type))) return S_OK;
    const com::ComPtr<IUxGeEntity2d> entity(pEntity);
    if (type == UxEllipArc2dType) {
        if (const auto other = entity.As<IUxGeEllipArc2d>()) return setEllipArc2d(other.Get());
    } else if (type == UxCircArc2dType) {
        if (const auto other = entity.As<IUxGeCircArc2d>()) return setCircle(other.Get());
    }
    return S_OK;
}

// An argument that is no elliptical arc, cannot be read or describes no arc is simply unequal,
// with S_OK. If this object's own fields describe no arc, the result is E_INVALIDARG instead.
HRESULT UxGeEllipArc2d::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pEntity || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    VARIANT_BOOL isEllipse = VARIANT_FALSE;
    if (FAILED(pEntity->isKindOf(UxEllipArc2dType, &isEllipse)) || !isEllipse) return S_OK;
    const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGeEllipArc2d>();
    EllipArcValues theirs;
    if (!other || FAILED(ReadEllipArc(other.Get(), &theirs))) return S_OK;
    const auto theirArc = MakeAcGeEllipArc(theirs);
    if (!theirArc) return S_OK;
    return QueryAcGe([&](const ge::EllipArc2d& arc) {
        *pRes = ToVariantBool(arc.isEqualTo(*theirArc, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

HRESULT UxGeEllipArc2d::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    if (!pPt) return E_INVALIDARG;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::EllipArc2d& arc) {
        *pRes = ToVariantBool(arc.isOn(point, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

// Rebuilds the box and the area together from one polygon, so that the single stale flag can vouch
// for both. The box surrounds the sampled points, not the exact extremes of the curve.
HRESULT UxGeEllipArc2d::CachedBox(Box* box) {
    if (f_.stale) {
        const auto samples = com::GuardCall([&] {
            const std::vector<ge::Point2d> polygon = SamplePolygon();
            if (polygon.empty()) return E_INVALIDARG;
            f_.bound = BoxAround(polygon);
            f_.area = polyline::SignedArea(polygon);
            // Cleared last: if sampling fails or throws before this point, the flag stays set and
            // the next call tries again.
            f_.stale = false;
            return S_OK;
        });
        if (FAILED(samples)) return samples;
    }
    *box = f_.bound;
    return S_OK;
}

// The caches are marked stale rather than shifted, so the next box request samples the arc again.
HRESULT UxGeEllipArc2d::Move(double X, double Y) {
    f_.arc.center = {f_.arc.center.x + X, f_.arc.center.y + Y};
    MarkStale();
    return S_OK;
}

// The true image under the scaling, whatever the rotation: a rotated ellipse scaled along x and
// y is another ellipse with other axes, and a negative factor mirrors the arc.
HRESULT UxGeEllipArc2d::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    ge::Point2d about;
    const HRESULT hr = ReadPoint(pPt, &about);
    // Scale, Rotate, mirror and Curvescale share this pattern: read the argument, build a plane
    // transform, and replace all values with the arc's image. A null argument is accepted as no
    // change.
    if (SUCCEEDED(hr)) SetArc(AffineImage(f_.arc, plane::Scaling(about, xScale, yScale)));
    return hr;
}

HRESULT UxGeEllipArc2d::Rotate(double Angle, IUxGePoint2d* pPoint) {
    if (!pPoint) return S_OK;
    ge::Point2d about;
    const HRESULT hr = ReadPoint(pPoint, &about);
    if (SUCCEEDED(hr)) SetArc(AffineImage(f_.arc, plane::Rotation(about, Angle)));
    return hr;
}

// The two ends of the segment give the mirror axis.
HRESULT UxGeEllipArc2d::mirror(IUxGeLineSeg2d* pLine) {
    if (!pLine) return S_OK;
    ge::Point2d lineStart, lineEnd;
    const HRESULT hr = ReadSegmentEnds(pLine, &lineStart, &lineEnd);
    if (SUCCEEDED(hr)) SetArc(AffineImage(f_.arc, plane::Reflection(lineStart, lineEnd)));
    return hr;
}

// --- IUxGeCurve2d

HRESULT UxGeEllipArc2d::Curvescale(double scaleFactor, IUxGePoint2d* pPt) {
    if (!pPt) return S_OK;
    ge::Point2d about;
    const HRESULT hr = ReadPoint(pPt, &about);
    if (SUCCEEDED(hr)) SetArc(AffineImage(f_.arc, plane::Scaling(about, scaleFactor, scaleFactor)));
    return hr;
}

// Length would answer NaN for fields that describe no arc. Running it inside QueryAcGe, whose arc
// goes unused here, turns that case into E_INVALIDARG with 0.0 in the output.
HRESULT UxGeEllipArc2d::get_length(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return QueryAcGe([&](const ge::EllipArc2d&) {
        *pVal = Length();
        return S_OK;
    });
}

// The same points run the other way: the arc now starts where it ended and the direction
// flips. The caches stay valid.
HRESULT UxGeEllipArc2d::reverseParam() {
    // Read before the fields are written, since Extent works from those same fields. A
    // counter-clockwise arc from 0.5 to 2 becomes a clockwise one from 2 to 0.5.
    const arc::Extent extent = f_.arc.Extent();
    f_.arc.startAng = extent.end;
    f_.arc.endAng = extent.start;
    f_.arc.clockwise = f_.arc.clockwise == 0 ? 1 : 0;
    return S_OK;
}

HRESULT UxGeEllipArc2d::distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) {
    if (!pVal) return E_POINTER;
    if (!pPt) return E_INVALIDARG;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::EllipArc2d& arc) {
        *pVal = arc.distanceTo(point, MakeAcGeTol(pTol));
        return S_OK;
    });
}

// The output is set to null before the point is read, so a failure leaves no old pointer in it.
HRESULT UxGeEllipArc2d::closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = nullptr;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::EllipArc2d& arc) {
        return UxGePoint2d::Create(FromAcGePoint(arc.closestPointTo(point, MakeAcGeTol(pTol))), pRes);
    });
}

// The nearest points of two curves are not worked out: no point.
HRESULT UxGeEllipArc2d::closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) {
    return ReportNone(pRes);
}

// Decided by the swept angle alone; the tolerance is not used and the end points are not compared.
HRESULT UxGeEllipArc2d::isClosed(IUxGeTol*, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(arc::IsClosedSweep(f_.arc.Extent()));
    return S_OK;
}

// The area of the sample polygon, positive for a clockwise arc. While the caches are stale only
// the area is refreshed; the box waits for boundBlock.
HRESULT UxGeEllipArc2d::area(double* value, VARIANT_BOOL* pRes) {
    if (!value || !pRes) return E_POINTER;
    *value = 0.0;
    *pRes = VARIANT_FALSE;
    // An open arc has no area: the value stays 0.0 and the flag false, with S_OK.
    if (!arc::IsClosedSweep(f_.arc.Extent())) return S_OK;
    // The stale flag is deliberately left set, because f_.bound has not been refreshed; clearing
    // it here would make CachedBox return an old box. Until a box is asked for, each call on a
    // closed arc therefore samples again.
    if (f_.stale) {
        const HRESULT hr = com::GuardCall([&] {
            const std::vector<ge::Point2d> polygon = SamplePolygon();
            if (polygon.empty()) return E_INVALIDARG;
            f_.area = polyline::SignedArea(polygon);
            return S_OK;
        });
        if (FAILED(hr)) return hr;
    }
    *value = f_.area;
    *pRes = VARIANT_TRUE;
    return S_OK;
}

// platform/ge measures from its own start parameter, which is where the arc starts (the stored
// start angle is no parameter of platform/ge's arc when the arc runs clockwise or the angle lies
// outside [0, 2π)).
HRESULT UxGeEllipArc2d::SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    if (!piece1 || !piece2) return E_INVALIDARG;
    *piece1 = nullptr;
    *piece2 = nullptr;
    // The argument is a length, not a factor, and must lie strictly inside the arc: with a length
    // of 10, 4 splits it, while 0 and 10 give two null pieces and S_OK. A NaN on either side also
    // fails the test, so fields that describe no arc end here without an error.
    if (!(lengthscale > 0.0 && lengthscale < Length())) return S_OK;
    return QueryAcGe(
        [&](const ge::EllipArc2d& arc) { return arc::SplitGeArcByLength(arc, lengthscale, piece1, piece2); });
}

HRESULT UxGeEllipArc2d::hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) {
    return arc::CreateEndPoint(f_.arc.PointAt(f_.arc.Extent().start), pStartPoint, pRes);
}

HRESULT UxGeEllipArc2d::hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) {
    return arc::CreateEndPoint(f_.arc.PointAt(f_.arc.Extent().end), pPt, pRes);
}

// SnapParam decides whether the parameter is on the arc. If it is not, the result is a null point
// with S_OK, so callers must test the pointer as well as the return code.
HRESULT UxGeEllipArc2d::GetPointByParam(double param, IUxGePoint2d** pPt) {
    if (!pPt) return E_POINTER;
    *pPt = nullptr;
    const auto t = SnapParam(param, 1.0);
    return t ? UxGePoint2d::Create(f_.arc.PointAt(f_.arc.Extent().AngleAt(*t)), pPt) : S_OK;
}

// A parameter off the arc leaves 0.0 with S_OK.
HRESULT UxGeEllipArc2d::GetTangentByParam(double param, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = 0.0;
    if (const auto t = SnapParam(param, 1.0)) *pRes = f_.arc.TangentAt(f_.arc.Extent().AngleAt(*t));
    return S_OK;
}

// An answer of -1.0 means that no parameter was found; it lies outside the valid range of 0 to 1.
// A null point gives the same answer with S_OK.
HRESULT UxGeEllipArc2d::GetParam(IUxGePoint2d* pPt, double tol, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = -1.0;
    if (!pPt) return S_OK;
    ge::Point2d point;
    const HRESULT hr = ReadPoint(pPt, &point);
    if (SUCCEEDED(hr)) *pRes = EllipseParamOf(f_.arc, point, tol).value_or(-1.0);
    return hr;
}

// The caches are copied too, so a copy of an arc with fresh caches need not be sampled again.
HRESULT UxGeEllipArc2d::CopyInto(std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const {
    auto copy = com::MakeObject<UxGeEllipArc2d>();
    if (!copy) return E_OUTOFMEMORY;
    copy->f_ = f_;
    // The class implements several interfaces, so the cast names the one that the list holds.
    pieces->emplace_back(static_cast<IUxGeCurve2d*>(copy.Get()));
    return S_OK;
}

HRESULT UxGeEllipArc2d::SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) {
    if (!pRetCurves) return E_POINTER;
    *pRetCurves = nullptr;
    return com::GuardCall([&] {
        // The list holds references to the pieces until the set is built, so those already made
        // are released if a later step fails.
        std::vector<com::ComPtr<IUxGeCurve2d>> pieces;
        const HRESULT hr = arc::SplitValuesAt(
            f_.arc, ParamOfPoint, [&] { return CopyInto(&pieces); }, &Create, &pieces);
        return FAILED(hr) ? hr : CreateSetOf(pieces, pRetCurves);
    });
}

// The parameter where platform/ge's arc length from the start reaches the length, so that every
// length up to the arc's own reaches a point (a walk along chords falls short near the end).
HRESULT UxGeEllipArc2d::GetParamByLength(double length, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = -1.0;
    if (length < 0.0) return S_OK;
    // Tested before the arc is measured, so a length this close to zero gives 0.0 without using
    // platform/ge.
    if (length < kParamSnap) {
        *pVal = 0.0;
        return S_OK;
    }
    const double total = Length();
    // The negated tests also catch NaN in either number. Lengths beyond the arc's own by more than
    // kParamSnap keep the answer -1.0.
    if (!(total > 0.0) || !(length <= total + kParamSnap)) return S_OK;
    // Snapping gives exactly 1.0 at the far end, including for a length slightly over the total
    // that passed the test above.
    if (std::fabs(length - total) <= kParamSnap) {
        *pVal = 1.0;
        return S_OK;
    }
    return QueryAcGe([&](const ge::EllipArc2d& arc) {
        const ge::Interval range = arc.getInterval();
        // Turns platform/ge's parameter into a fraction of its interval: on an interval from 1 to
        // 3, a result of 1.5 becomes 0.25. The clamp removes rounding overshoot at either end.
        const double at = arc.paramAtLength(range.lowerBound(), length, true, kDefaultTolerance);
        *pVal = std::clamp((at - range.lowerBound()) / range.length(), 0.0, 1.0);
        return S_OK;
    });
}

// --- IClone

// A null source or one of another class changes nothing.
HRESULT UxGeEllipArc2d::Clonefrom(IClone* pClone) {
    if (const auto source = com::ComPtr<IClone>(pClone).As<IUxGeEllipArc2d>()) return CopyFrom(source.Get());
    return S_OK;
}

// --- IPersistObject

HRESULT UxGeEllipArc2d::Write(IStream* pStream) {
    // The record is seven doubles followed by the direction flag, and Read must take them in this
    // order. The angles are written as stored, and the caches are left out.
    const EllipArcValues& a = f_.arc;
    return RecordWriter(pStream)
        .R8(a.center.x)
        .R8(a.center.y)
        .R8(a.majorRadius)
        .R8(a.minorRadius)
        .R8(a.startAng)
        .R8(a.endAng)
        .R8(a.rotateAngle)
        .I4(a.clockwise)
        .End()
        .Result();
}

// Reads into a local and replaces the arc only once the whole record has been accepted, so a bad
// record leaves the object unchanged. SetArc then marks the caches stale, as the record carries
// none. The version number is not used.
HRESULT UxGeEllipArc2d::Read(IStream* pStream, LONG) {
    EllipArcValues read;
    RecordReader reader(pStream);
    reader.FiniteR8(read.center.x).FiniteR8(read.center.y).FiniteR8(read.majorRadius).FiniteR8(read.minorRadius);
    reader.FiniteR8(read.startAng).FiniteR8(read.endAng).FiniteR8(read.rotateAngle).I4(read.clockwise).End();
    if (!reader.Ok()) return reader.Result();
    read.clockwise = arc::FlagFromRecord(read.clockwise);
    SetArc(read);
    return S_OK;
}

// The pointer handed to the query refers to a temporary arc and is valid only while the query
// runs.
HRESULT UxGeEllipArc2d::WithCurve(const CurveQuery& query) const {
    return QueryAcGe([&](const ge::EllipArc2d& arc) { return query(&arc); });
}

}  // namespace ux
