/*
 * Implements a straight 2D segment as a COM object whose state is two end points plus a lazily
 * computed bounding box. Operations that move an end must also mark the box stale, and most do so
 * by going through set or TakeBack; CachedBox recomputes the box on the next request. Simple
 * arithmetic works on the stored ends directly, while tolerance tests, projections and
 * intersections build a temporary ge::LineSeg2d with ToAcGe, ask it, and convert the answer back.
 * Segment arguments are read through their interface, so other implementations of IUxGeLineSeg2d
 * work too.
 */
#include "core/geometry/UxGeLineSeg2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/CurveOperations.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"
#include "core/geometry/UxGeVector2d.h"
#include "platform/ge/Line2d.h"

namespace ux {

HRESULT ReadLineSegEnds(IUxGeLineSeg2d* segment, ge::Point2d* start, ge::Point2d* end) {
    if (!segment) return E_POINTER;
    // Reading goes into locals first, so the caller's points stay untouched when get fails.
    ge::Point2d s, e;
    const HRESULT hr = segment->get(&s.x, &s.y, &e.x, &e.y);
    if (SUCCEEDED(hr)) {
        *start = s;
        *end = e;
    }
    return hr;
}

std::optional<ge::LineSeg2d> AcGeSegmentOf(IUxGeLinearEnt2d* line) {
    const auto segment = com::ComPtr<IUxGeLinearEnt2d>(line).As<IUxGeLineSeg2d>();
    ge::Point2d start, end;
    if (!segment || FAILED(ReadLineSegEnds(segment.Get(), &start, &end))) return std::nullopt;
    return ge::LineSeg2d(ToAcGePoint(start), ToAcGePoint(end));
}

HRESULT UxGeLineSeg2d::Create(ge::Point2d start, ge::Point2d end, IUxGeCurve2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // The ends are written straight into the fields. The new object's stale flag starts out true,
    // so its box is worked out on first use without a call to MarkStale.
    auto segment = com::MakeObject<UxGeLineSeg2d>();
    if (segment) {
        segment->f_.start = start;
        segment->f_.end = end;
    }
    return HandOut(segment, result);
}

void UxGeLineSeg2d::SetFromAcGe(const ge::LineSeg2d& segment) {
    f_.start = FromAcGePoint(segment.startPoint());
    f_.end = FromAcGePoint(segment.endPoint());
}

ge::LineSeg2d UxGeLineSeg2d::ToAcGe() const { return ge::LineSeg2d(ToAcGePoint(f_.start), ToAcGePoint(f_.end)); }

void UxGeLineSeg2d::TakeBack(const ge::LineSeg2d& segment) {
    SetFromAcGe(segment);
    MarkStale();
}

// Linear interpolation from the start: for a segment (0, 0) to (8, 4), parameter 0.25 gives (2,
// 1). The parameter is not clamped, so a value outside 0 to 1 gives a point on the extended line;
// callers check the range where it matters.
ge::Point2d UxGeLineSeg2d::PointAt(double param) const {
    return {f_.start.x + param * (f_.end.x - f_.start.x), f_.start.y + param * (f_.end.y - f_.start.y)};
}

double UxGeLineSeg2d::Length() const { return std::hypot(f_.start.x - f_.end.x, f_.start.y - f_.end.y); }

HRESULT UxGeLineSeg2d::CopyFrom(IUxGeLineSeg2d* source) {
    // One of our own objects hands over all its fields at once. The stale flag travels with the
    // box it describes, so a box already worked out stays usable here and only the change has to
    // be announced.
    if (const auto* ours = dynamic_cast<UxGeLineSeg2d*>(source)) {
        f_ = ours->f_;
        TellBoxChanged();
        return S_OK;
    }
    // Any other implementation offers just its ends. A null source also lands here, because
    // dynamic_cast of null gives null, and ReadLineSegEnds then answers E_POINTER.
    ge::Point2d start, end;
    const HRESULT hr = ReadLineSegEnds(source, &start, &end);
    if (SUCCEEDED(hr)) set(start.x, start.y, end.x, end.y);
    return hr;
}

// --- IUxGeLineSeg2d

HRESULT UxGeLineSeg2d::startPoint(IUxGePoint2d** pPt) { return CreatePointOrFalse(f_.start, pPt); }

HRESULT UxGeLineSeg2d::endPoint(IUxGePoint2d** pPt) { return CreatePointOrFalse(f_.end, pPt); }

// Evaluated by platform/ge, unlike midPoint, which uses PointAt.
HRESULT UxGeLineSeg2d::baryComb(double param, IUxGePoint2d** pRes) {
    return CreatePointOrFalse(FromAcGePoint(ToAcGe().baryComb(param)), pRes);
}

HRESULT UxGeLineSeg2d::midPoint(IUxGePoint2d** pRes) { return CreatePointOrFalse(PointAt(0.5), pRes); }

// The common way to store new ends: Move, Scale, Rotate, Read and overlap all pass through here,
// which is what keeps the cached box in step with the ends. The values are not checked, and equal
// ends are accepted.
HRESULT UxGeLineSeg2d::set(double xStart, double yStart, double xEnd, double yEnd) {
    f_.start = {xStart, yStart};
    f_.end = {xEnd, yEnd};
    MarkStale();
    return S_OK;
}

HRESULT UxGeLineSeg2d::get(double* xStart, double* yStart, double* xEnd, double* yEnd) {
    // All four pointers are checked before the first write, so a refused call leaves none of them
    // half filled.
    if (!xStart || !yStart || !xEnd || !yEnd) return E_POINTER;
    *xStart = f_.start.x;
    *yStart = f_.start.y;
    *xEnd = f_.end.x;
    *yEnd = f_.end.y;
    return S_OK;
}

// --- IUxGeEntity2d

namespace {

// The argument as a segment when it says it is one and answers the segment's interface.
com::ComPtr<IUxGeLineSeg2d> AsLineSeg(IUxGeEntity2d* entity) {
    // Starts as false so that the test below never reads an unset value.
    VARIANT_BOOL isLine = VARIANT_FALSE;
    if (!entity || FAILED(entity->isKindOf(UxLine2dType, &isLine)) || !isLine) return nullptr;
    return com::ComPtr<IUxGeEntity2d>(entity).As<IUxGeLineSeg2d>();
}

}  // namespace

// A null argument or one that is no segment leaves this segment as it is and still counts as
// success.
HRESULT UxGeLineSeg2d::setValue(IUxGeEntity2d* pEntity) {
    if (const auto other = AsLineSeg(pEntity)) CopyFrom(other.Get());
    return S_OK;
}

HRESULT UxGeLineSeg2d::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pEntity || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    ge::Point2d start, end;
    const auto other = AsLineSeg(pEntity);
    // Something that is no segment, or whose ends cannot be read, is simply not equal: the false
    // written above stands and the call succeeds.
    if (!other || FAILED(ReadLineSegEnds(other.Get(), &start, &end))) return S_OK;
    const ge::LineSeg2d theirs(ToAcGePoint(start), ToAcGePoint(end));
    *pRes = ToVariantBool(ToAcGe().isEqualTo(theirs, MakeAcGeTol(pTol)));
    return S_OK;
}

HRESULT UxGeLineSeg2d::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    if (!pPt) return E_INVALIDARG;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (SUCCEEDED(hr)) *pRes = ToVariantBool(ToAcGe().isOn(point, MakeAcGeTol(pTol)));
    return hr;
}

// Works the box out only when the ends have changed since the last request. The order is min x,
// max x, min y, max y: ends (4, 1) and (1, 3) give {1, 4, 1, 3}, whichever of them is the start.
HRESULT UxGeLineSeg2d::CachedBox(Box* box) {
    if (f_.stale) {
        f_.bound = {std::min(f_.start.x, f_.end.x), std::max(f_.start.x, f_.end.x), std::min(f_.start.y, f_.end.y),
                    std::max(f_.start.y, f_.end.y)};
        f_.stale = false;
    }
    *box = f_.bound;
    return S_OK;
}

HRESULT UxGeLineSeg2d::Move(double X, double Y) {
    return set(f_.start.x + X, f_.start.y + Y, f_.end.x + X, f_.end.y + Y);
}

HRESULT UxGeLineSeg2d::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    // Without a centre nothing is scaled, and the call still succeeds.
    if (!pPt) return S_OK;
    ge::Point2d c;
    const HRESULT hr = ReadPoint(pPt, &c);
    if (FAILED(hr)) return hr;
    // Each axis has its own factor, applied to the distance from the centre: with centre (1, 1)
    // and factors 2 and 3, the point (3, 2) becomes (1 + 2 * 2, 1 + 1 * 3) = (5, 4).
    const auto scaled = [&](ge::Point2d p) {
        return ge::Point2d{c.x + (p.x - c.x) * xScale, c.y + (p.y - c.y) * yScale};
    };
    const ge::Point2d start = scaled(f_.start), end = scaled(f_.end);
    return set(start.x, start.y, end.x, end.y);
}

// Both ends turn about the centre, counter-clockwise for a positive angle.
HRESULT UxGeLineSeg2d::Rotate(double Angle, IUxGePoint2d* pPoint) {
    ge::Point2d centre;
    const HRESULT hr = ReadPoint(pPoint, &centre);
    if (FAILED(hr)) return hr;
    // The rotation works on temporary copies, so the stored ends change only through set, which
    // marks the box stale as well.
    const ge::Point2d start = ge::Point2d(f_.start).rotateBy(Angle, centre);
    const ge::Point2d end = ge::Point2d(f_.end).rotateBy(Angle, centre);
    return set(start.x, start.y, end.x, end.y);
}

HRESULT UxGeLineSeg2d::mirror(IUxGeLineSeg2d* pLine) {
    ge::Point2d lineStart, lineEnd;
    const HRESULT hr = ReadSegmentEnds(pLine, &lineStart, &lineEnd);
    if (FAILED(hr)) return hr;
    ge::LineSeg2d segment = ToAcGe();
    // The axis is the unbounded line through the argument's two ends, so this segment is reflected
    // even where it lies beyond them.
    segment.mirror(ge::Line2d(ToAcGePoint(lineStart), ToAcGePoint(lineEnd)));
    TakeBack(segment);
    return S_OK;
}

// --- IUxGeCurve2d

HRESULT UxGeLineSeg2d::Curvescale(double scaleFactor, IUxGePoint2d* pPt) {
    ge::Point2d centre;
    const HRESULT hr = MakeAcGePoint(pPt, &centre);
    if (FAILED(hr)) return hr;
    // The scaling is done on a temporary ge::LineSeg2d; TakeBack then stores both ends and marks
    // the box, so the two cannot get out of step.
    ge::LineSeg2d segment = ToAcGe();
    segment.scaleBy(scaleFactor, centre);
    TakeBack(segment);
    return S_OK;
}

HRESULT UxGeLineSeg2d::get_length(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = Length();
    return S_OK;
}

// The box stays valid: it does not depend on the direction.
HRESULT UxGeLineSeg2d::reverseParam() {
    std::swap(f_.start, f_.end);
    return S_OK;
}

HRESULT UxGeLineSeg2d::distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) {
    if (!pPt) return E_INVALIDARG;
    if (!pVal) return E_POINTER;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (SUCCEEDED(hr)) *pVal = ToAcGe().distanceTo(point, MakeAcGeTol(pTol));
    return hr;
}

HRESULT UxGeLineSeg2d::closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = nullptr;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return UxGePoint2d::Create(FromAcGePoint(ToAcGe().closestPointTo(point, MakeAcGeTol(pTol))), pRes);
}

// The nearest points of two curves are not worked out: no point.
HRESULT UxGeLineSeg2d::closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) {
    return ReportNone(pRes);
}

// The answer is false for every segment, even one whose ends coincide; the tolerance plays no
// part.
HRESULT UxGeLineSeg2d::isClosed(IUxGeTol*, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return S_OK;
}

// A segment encloses nothing, so the area is 0 and the answer false, reported as success.
HRESULT UxGeLineSeg2d::area(double* value, VARIANT_BOOL* pRes) {
    if (!value) return E_INVALIDARG;
    if (!pRes) return E_POINTER;
    *value = 0.0;
    *pRes = VARIANT_FALSE;
    return S_OK;
}

HRESULT UxGeLineSeg2d::CutInto(double param, std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const {
    // The cut point is computed once and used for both pieces, so the first ends exactly where the
    // second starts. Both keep this segment's direction.
    const ge::Point2d cut = PointAt(param);
    com::ComPtr<IUxGeCurve2d> first, second;
    HRESULT hr = Create(f_.start, cut, first.Put());
    if (SUCCEEDED(hr)) hr = Create(cut, f_.end, second.Put());
    if (FAILED(hr)) return hr;
    // Nothing is appended until both pieces exist, so a failed creation leaves the list as it was.
    pieces->push_back(std::move(first));
    pieces->push_back(std::move(second));
    return S_OK;
}

HRESULT UxGeLineSeg2d::CopyInto(std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const {
    auto copy = com::MakeObject<UxGeLineSeg2d>();
    if (!copy) return E_OUTOFMEMORY;
    // Copies the box and its stale flag along with the ends, so a box that is already known need
    // not be worked out again for the copy.
    copy->f_ = f_;
    pieces->emplace_back(static_cast<IUxGeCurve2d*>(copy.Get()));
    return S_OK;
}

// Both pieces or none: a piece that cannot be made takes the other one with it.
HRESULT UxGeLineSeg2d::SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    if (!piece1 || !piece2) return E_INVALIDARG;
    *piece1 = nullptr;
    *piece2 = nullptr;
    const double length = Length();
    // A segment too short to divide by, or a cut at or beyond either end, gives no pieces and
    // still succeeds. The negated range test also turns away NaN, for which every comparison is
    // false.
    if (length < kParamSnap || !(lengthscale > 0.0 && lengthscale < length)) return S_OK;
    return com::GuardCall([&] {
        std::vector<com::ComPtr<IUxGeCurve2d>> pieces;
        // The length becomes a parameter: cutting a segment of length 10 at 4 uses 0.4. The range
        // test above keeps this ratio above 0, and CutInto returns the pieces in order from the
        // start.
        const HRESULT hr = CutInto(lengthscale / length, &pieces);
        if (FAILED(hr)) return hr;
        *piece1 = pieces[0].Detach();
        *piece2 = pieces[1].Detach();
        return S_OK;
    });
}

HRESULT UxGeLineSeg2d::hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) {
    if (!pStartPoint || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const HRESULT hr = UxGePoint2d::Create(f_.start, pStartPoint);
    // The flag turns true only once the point exists, so a caller that sees true also has a point.
    if (SUCCEEDED(hr)) *pRes = VARIANT_TRUE;
    return hr;
}

HRESULT UxGeLineSeg2d::hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) {
    if (!pPt) return E_INVALIDARG;
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const HRESULT hr = UxGePoint2d::Create(f_.end, pPt);
    if (SUCCEEDED(hr)) *pRes = VARIANT_TRUE;
    return hr;
}

HRESULT UxGeLineSeg2d::GetPointByParam(double param, IUxGePoint2d** pPt) {
    if (!pPt) return E_POINTER;
    *pPt = nullptr;
    // When SnapParam gives no value the result stays null and the call succeeds. The 1.0 is the
    // parameter at the end of the segment.
    const auto t = SnapParam(param, 1.0);
    return t ? UxGePoint2d::Create(PointAt(*t), pPt) : S_OK;
}

HRESULT UxGeLineSeg2d::GetTangentByParam(double param, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = 0.0;
    // The direction is the same all along a segment, so the parameter only decides whether there
    // is an answer; without one the 0 written above remains.
    if (SnapParam(param, 1.0)) *pRes = DirectionAngle(f_.start, f_.end);
    return S_OK;
}

// The parameter of a point within `tol` of the segment: the ends first (the start before the
// end), then the foot of the perpendicular from the point.
HRESULT UxGeLineSeg2d::GetParam(IUxGePoint2d* pPt, double tol, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = -1.0;
    if (!pPt) return S_OK;
    ge::Point2d point;
    const HRESULT hr = ReadPoint(pPt, &point);
    if (SUCCEEDED(hr)) *pRes = ParamNearSegment(f_.start, f_.end, point, tol).value_or(-1.0);
    return hr;
}

HRESULT UxGeLineSeg2d::SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) {
    if (!pRetCurves) return E_POINTER;
    *pRetCurves = nullptr;
    return com::GuardCall([&] {
        const double x = ParamOfPoint;
        std::vector<com::ComPtr<IUxGeCurve2d>> pieces;
        HRESULT hr = S_OK;
        // The ends are tested first, with a margin of kParamSnap on both sides, so a parameter
        // just outside 0 to 1 still counts as an end and gives one whole copy. A parameter
        // properly inside gives two pieces. Anything else, NaN included, leaves the list empty.
        if (std::fabs(x) <= kParamSnap || std::fabs(x - 1.0) <= kParamSnap)
            hr = CopyInto(&pieces);
        else if (x > 0.0 && x < 1.0)
            hr = CutInto(x, &pieces);
        return FAILED(hr) ? hr : CreateSetOf(pieces, pRetCurves);
    });
}

HRESULT UxGeLineSeg2d::GetParamByLength(double length, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = -1.0;
    if (length < 0.0) return S_OK;
    // A length this close to zero is the start itself. This is decided before the total is looked
    // at, so it also answers 0 for a segment without length.
    if (length < kParamSnap) {
        *pVal = 0.0;
        return S_OK;
    }
    double total = 0.0;
    get_length(&total);
    // Keeps the division below from dividing by zero and refuses lengths past the end, leaving -1.
    // A length beyond the total by no more than kParamSnap is let through and becomes exactly 1.
    // On a segment of length 10, length 5 gives 0.5 and length 12 gives -1.
    if (total == 0.0 || !(length <= total + kParamSnap)) return S_OK;
    *pVal = std::fabs(length - total) <= kParamSnap ? 1.0 : length / total;
    return S_OK;
}

// --- IUxGeLinearEnt2d

// The tests between two lines write VARIANT_FALSE first: a line that is no segment is parallel,
// colinear or perpendicular to nothing, and a null one is refused.
template <class Test>
HRESULT UxGeLineSeg2d::CompareWith(IUxGeLinearEnt2d* line, VARIANT_BOOL* result, Test&& test) const {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    if (!line) return E_INVALIDARG;
    // The test runs only when the argument really is a segment, so the lambdas passed in can rely
    // on two valid segments: this one first, the argument second.
    if (const auto theirs = AcGeSegmentOf(line)) *result = ToVariantBool(test(ToAcGe(), *theirs));
    return S_OK;
}

HRESULT UxGeLineSeg2d::isParallelTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pVal) {
    return CompareWith(pLine, pVal, [&](const ge::LineSeg2d& mine, const ge::LineSeg2d& theirs) {
        return mine.isParallelTo(theirs, MakeAcGeTol(pTol));
    });
}

HRESULT UxGeLineSeg2d::isColinearTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    return CompareWith(pLine, pRes, [&](const ge::LineSeg2d& mine, const ge::LineSeg2d& theirs) {
        return mine.isColinearTo(theirs, MakeAcGeTol(pTol));
    });
}

HRESULT UxGeLineSeg2d::isPerpendicularTo(IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    return CompareWith(pLine, pRes, [&](const ge::LineSeg2d& mine, const ge::LineSeg2d& theirs) {
        return mine.isPerpendicularTo(theirs, MakeAcGeTol(pTol));
    });
}

// The one point where the segments meet, touching ends included; parallel segments, overlapping
// ones too, have none.
HRESULT UxGeLineSeg2d::intersectWidth(IUxGeLinearEnt2d* pLine, IUxGePoint2d** pInterPt, IUxGeTol* pTol,
                                      VARIANT_BOOL* pRes) {
    if (!pInterPt || !pRes) return E_POINTER;
    *pInterPt = nullptr;
    *pRes = VARIANT_FALSE;
    if (!pLine) return E_INVALIDARG;
    const auto theirs = AcGeSegmentOf(pLine);
    ge::Point2d crossing;
    // Both an argument that is no segment and segments that do not meet end here, with a null
    // point, false and success.
    if (!theirs || !ToAcGe().intersectWith(*theirs, crossing, MakeAcGeTol(pTol))) return S_OK;
    const HRESULT hr = UxGePoint2d::Create(FromAcGePoint(crossing), pInterPt);
    if (SUCCEEDED(hr)) *pRes = VARIANT_TRUE;
    return hr;
}

namespace {

// The stretch of `mine` that a colinear segment covers too, as mine's parameters (from < to);
// nothing when they are not colinear or share no more than a point.
std::optional<std::pair<double, double>> SharedStretch(const ge::LineSeg2d& mine, const ge::LineSeg2d& theirs,
                                                       const ge::Tol& tol) {
    const ge::Vector2d along = mine.endPoint() - mine.startPoint();
    const double lengthSquared = along.lengthSqrd();
    // The length is checked first because paramOf divides by its square.
    if (!(lengthSquared > 0.0) || !mine.isColinearTo(theirs, tol)) return std::nullopt;
    // Projects a point onto this segment, giving 0 at its start and 1 at its end. With mine from
    // (0, 0) to (10, 0) and theirs from (14, 0) to (4, 0), the results are 1.4 and 0.4.
    const auto paramOf = [&](ge::Point2d p) { return (p - mine.startPoint()).dotProduct(along) / lengthSquared; };
    const double a = paramOf(theirs.startPoint()), b = paramOf(theirs.endPoint());
    // Sorting the two parameters makes the other segment's direction irrelevant, and clamping
    // keeps the stretch within this one: 1.4 and 0.4 become 0.4 to 1.
    const double from = std::max(0.0, std::min(a, b)), to = std::min(1.0, std::max(a, b));
    // The parameter span is turned back into a length before it meets the tolerance: 0.6 of a
    // segment of length 10 is 6. For segments that lie apart, from exceeds to and the product is
    // negative: parameters 1.2 and 1.5 give 1.2 to 1, so -2, and no stretch.
    if (!((to - from) * std::sqrt(lengthSquared) > tol.equalPoint())) return std::nullopt;
    return std::pair{from, to};
}

}  // namespace

// The shared stretch of two colinear segments, as a new segment in this one's direction.
HRESULT UxGeLineSeg2d::overlap(IUxGeLinearEnt2d* pLine, IUxGeLinearEnt2d** pOverlap, IUxGeTol* pTol,
                               VARIANT_BOOL* pRes) {
    if (!pOverlap || !pRes) return E_POINTER;
    *pOverlap = nullptr;
    *pRes = VARIANT_FALSE;
    if (!pLine) return E_INVALIDARG;
    const auto theirs = AcGeSegmentOf(pLine);
    const auto stretch = theirs ? SharedStretch(ToAcGe(), *theirs, MakeAcGeTol(pTol)) : std::nullopt;
    if (!stretch) return S_OK;
    // Since from is less than to, the new segment runs in this one's direction even when the other
    // runs against it.
    const ge::Point2d from = PointAt(stretch->first), to = PointAt(stretch->second);
    auto shared = com::MakeObject<UxGeLineSeg2d>();
    if (shared) shared->set(from.x, from.y, to.x, to.y);
    const HRESULT hr = HandOut(shared, pOverlap);
    if (SUCCEEDED(hr)) *pRes = VARIANT_TRUE;
    return hr;
}

// The unit vector from the start towards the end; the zero vector for a segment without length.
HRESULT UxGeLineSeg2d::direction(IUxGeVector2d** pVec) {
    if (!pVec) return E_POINTER;
    const ge::Vector2d unit = ToAcGe().direction();
    return UxGeVector2d::Create({unit.x, unit.y}, pVec);
}

// Answers with the midpoint, which lies on the segment.
HRESULT UxGeLineSeg2d::pointOnLine(IUxGePoint2d** pRes) { return midPoint(pRes); }

// --- IClone

HRESULT UxGeLineSeg2d::Clonefrom(IClone* pClone) {
    if (!pClone) return E_POINTER;
    // A source that is no segment changes nothing here and still counts as success.
    if (const auto source = com::ComPtr<IClone>(pClone).As<IUxGeLineSeg2d>()) CopyFrom(source.Get());
    return S_OK;
}

// --- IPersistObject

HRESULT UxGeLineSeg2d::Write(IStream* pStream) {
    // The order of the four numbers, start before end and x before y, is the stored format and
    // must match Read. The box is not stored.
    return RecordWriter(pStream).R8(f_.start.x).R8(f_.start.y).R8(f_.end.x).R8(f_.end.y).End().Result();
}

HRESULT UxGeLineSeg2d::Read(IStream* pStream, LONG) {
    ge::Point2d start, end;
    RecordReader reader(pStream);
    reader.FiniteR8(start.x).FiniteR8(start.y).FiniteR8(end.x).FiniteR8(end.y).End();
    // The ends are taken over only after all four numbers and the end marker have been read, so a
    // failed read leaves the segment unchanged. Going through set marks the box stale, as the
    // record holds none. The version argument is not used.
    if (reader.Ok()) set(start.x, start.y, end.x, end.y);
    return reader.Result();
}

}  // namespace ux
