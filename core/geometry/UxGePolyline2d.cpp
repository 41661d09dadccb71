/*
 * Holds a polyline as a chain of vertices and answers the curve interface from it. The editing
 * methods change f_.points and then call MarkStale; the box and the area are worked out again only
 * when someone asks for them. Lengths, parameters and cuts at a parameter come from the polyline::
 * functions, which work on the vertices directly, while rotating, mirroring, distances and cuts at
 * a length go through a temporary ge::Polyline2d. A new method that edits vertices must also end
 * in MarkStale, or the cached box and area go on describing the old chain.
 */
#include "core/geometry/UxGePolyline2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/CurveOperations.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/PolylineMath.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "platform/ge/Line2d.h"

namespace ux {

namespace {

// How close the first and last vertex must lie for the chain to enclose an area, and for
// isClosed without a tolerance.
constexpr double kPolylineClosingDistance = 1e-6;

// One of ours, or null. The class is final, so its type alone answers: a redraw asks this of
// every polyline it draws, and a dynamic_cast walks the bases comparing their names.
const UxGePolyline2d* AsOurs(IUxGePolyline2d* polyline) {
    // The null test has to come first, because typeid on a dereferenced null pointer throws. An
    // exact type match is also what makes the static_cast below valid.
    if (!polyline || typeid(*polyline) != typeid(UxGePolyline2d)) return nullptr;
    return static_cast<const UxGePolyline2d*>(polyline);
}

}  // namespace

HRESULT ReadPolylinePoints(IUxGePolyline2d* polyline, std::vector<ge::Point2d>* points) {
    if (!polyline) return E_POINTER;
    return com::GuardCall([&] {
        // Our own class hands over its vertices in one block. Any other implementation is asked
        // point by point, which costs a point object for each vertex.
        if (const auto* ours = dynamic_cast<UxGePolyline2d*>(polyline)) {
            const std::span<const ge::Point2d> held = ours->Points();
            points->assign(held.begin(), held.end());
            return S_OK;
        }
        return ReadPointsOneByOne(polyline, &IUxGePolyline2d::numFitPoints, &IUxGePolyline2d::fitPointAt, points);
    });
}

// The span looks into the polyline's own storage without copying, so it holds only while the
// polyline lives and its vertices are not changed. No value means the polyline is null or of
// another class; ReadPolylinePoints can read the latter.
std::optional<std::span<const ge::Point2d>> HeldPolylinePoints(IUxGePolyline2d* polyline) {
    if (const UxGePolyline2d* ours = AsOurs(polyline)) return ours->Points();
    return std::nullopt;
}

HRESULT UxGePolyline2d::Create(std::vector<ge::Point2d> points, IUxGeCurve2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto polyline = com::MakeObject<UxGePolyline2d>();
    if (polyline) polyline->f_.points.assign(points.begin(), points.end());
    return HandOut(polyline, result);
}

void UxGePolyline2d::SetFromAcGe(const ge::Polyline2d& polyline) {
    const std::vector<ge::Point2d> points = FromAcGePoints(polyline.points());
    f_.points.assign(points.begin(), points.end());
}

ge::Polyline2d UxGePolyline2d::ToAcGe() const { return ge::Polyline2d(ToAcGePoints(f_.points)); }

void UxGePolyline2d::SetPoints(std::vector<ge::Point2d> points) {
    f_.points.assign(points.begin(), points.end());
    MarkStale();
}

// An empty chain returns early with its flag and its old box untouched, so callers must deal with
// emptiness before they use f_.bound, as CachedBox and GetParam do.
void UxGePolyline2d::RefreshCache() {
    if (!f_.stale || f_.points.empty()) return;
    const polyline::Cache cache = polyline::RebuildCache(f_.points);
    f_.bound = cache.box;
    f_.area = cache.area;
    f_.stale = false;
}

// Copying from our own class takes all of f_, and with it the source's box, area and stale flag,
// so a cache that was fresh there need not be built again here. Another implementation gives only
// its points, and SetPoints marks the cache stale.
HRESULT UxGePolyline2d::CopyFrom(IUxGePolyline2d* source) {
    return com::GuardCall([&] {
        if (const auto* ours = dynamic_cast<UxGePolyline2d*>(source)) {
            f_ = ours->f_;
            // Called directly, since MarkStale would throw away the cache that was just copied.
            TellBoxChanged();
            return S_OK;
        }
        std::vector<ge::Point2d> points;
        const HRESULT hr = ReadPolylinePoints(source, &points);
        if (SUCCEEDED(hr)) SetPoints(std::move(points));
        return hr;
    });
}

// Runs a change on a temporary platform/ge copy and takes the vertices back afterwards. If the
// change throws, SetPoints is not reached and the polyline keeps its old vertices. Callers read
// their arguments beforehand, so a bad argument costs no conversion.
template <class Change>
HRESULT UxGePolyline2d::ChangeThroughAcGe(Change&& change) {
    return com::GuardCall([&] {
        ge::Polyline2d polyline = ToAcGe();
        change(polyline);
        SetPoints(FromAcGePoints(polyline.points()));
        return S_OK;
    });
}

// --- IUxGePolyline2d

HRESULT UxGePolyline2d::set(IUxGePolyline2d* pLine) { return pLine ? CopyFrom(pLine) : S_OK; }

HRESULT UxGePolyline2d::setWithPointArray(IUxGePoint2dArray* pPtCol) {
    // A null array changes nothing, whereas an array without points empties the polyline.
    if (!pPtCol) return S_OK;
    std::vector<ge::Point2d> points;
    const HRESULT hr = ReadPoints(pPtCol, &points);
    if (SUCCEEDED(hr)) SetPoints(std::move(points));
    return hr;
}

// Declared for approximating another curve; the polyline leaves its points as they are.
HRESULT UxGePolyline2d::setWithCurve(IUxGeCurve2d*, double) { return S_OK; }

HRESULT UxGePolyline2d::numFitPoints(LONG* nCount) {
    if (!nCount) return E_POINTER;
    *nCount = static_cast<LONG>(f_.points.size());
    return S_OK;
}

HRESULT UxGePolyline2d::fitPointAt(LONG nIndex, IUxGePoint2d** pRes) {
    if (!IsIndexIn(nIndex, f_.points.size())) return ReportNone(pRes);
    return UxGePoint2d::Create(f_.points[nIndex], pRes);
}

HRESULT UxGePolyline2d::setFitPointAt(LONG nIndex, IUxGePoint2d* pPt) {
    // A null point or an index outside the chain is ignored with S_OK, and the cache stays valid
    // because nothing changed.
    if (!pPt || !IsIndexIn(nIndex, f_.points.size())) return S_OK;
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(pPt, &xy);
    if (FAILED(hr)) return hr;
    f_.points[nIndex] = xy;
    MarkStale();
    return S_OK;
}

HRESULT UxGePolyline2d::insertFitPoint(LONG nIndex, IUxGePoint2d* pPt) {
    if (!pPt || nIndex < 0) return S_OK;
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(pPt, &xy);
    if (FAILED(hr)) return hr;
    return com::GuardCall([&] {
        // An index past the last vertex appends: with 4 vertices, index 9 inserts at position 4.
        const size_t at = std::min(static_cast<size_t>(nIndex), f_.points.size());
        f_.points.insert(f_.points.begin() + static_cast<std::ptrdiff_t>(at), xy);
        MarkStale();
        return S_OK;
    });
}

HRESULT UxGePolyline2d::deleteFitPoint(LONG nIndex) {
    if (!IsIndexIn(nIndex, f_.points.size())) return S_OK;
    f_.points.erase(f_.points.begin() + nIndex);
    MarkStale();
    return S_OK;
}

HRESULT UxGePolyline2d::addFitPoint(IUxGePoint2d* pPt) {
    if (!pPt) return S_OK;
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(pPt, &xy);
    return FAILED(hr) ? hr : Add(xy.x, xy.y);
}

HRESULT UxGePolyline2d::Clear() {
    // A chain that is already empty is left alone, so no change is signalled for it.
    if (!f_.points.empty()) SetPoints({});
    return S_OK;
}

HRESULT UxGePolyline2d::Add(double X, double Y) {
    return com::GuardCall([&] {
        f_.points.push_back({X, Y});
        MarkStale();
        return S_OK;
    });
}

// --- IUxGePolylinePoints

HRESULT UxGePolyline2d::SetPoints(const double* xy, LONG count) {
    // A null pointer is allowed only together with a count of zero, which empties the polyline.
    if (count < 0 || (count > 0 && !xy)) return E_INVALIDARG;
    if (count == 0) return Clear();
    return com::GuardCall([&] {
        // The new chain is built aside and moved in at the end, so running out of memory leaves
        // the old vertices intact.
        decltype(f_.points) points;
        points.reserve(static_cast<size_t>(count));
        // count is in vertices, not in numbers: vertex i sits at xy[2 * i] and xy[2 * i + 1], so 2
        // vertices take 4 doubles.
        for (LONG i = 0; i < count; ++i) points.push_back({xy[2 * i], xy[2 * i + 1]});
        f_.points = std::move(points);
        MarkStale();
        return S_OK;
    });
}

HRESULT UxGePolyline2d::GetPoints(double* xy, LONG capacity, LONG* count) {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(f_.points.size());
    // With a null buffer the call only reports the number of vertices, so a caller can ask for the
    // size first and fetch the points with a second call.
    if (!xy) return S_OK;
    // capacity is in vertices too. *count keeps the full number even when fewer fit: 5 vertices
    // and a capacity of 3 write 6 doubles and report 5. A negative capacity is raised to 0 before
    // the cast, which would otherwise make it enormous.
    const size_t wanted = std::min(f_.points.size(), static_cast<size_t>(std::max<LONG>(capacity, 0)));
    for (size_t i = 0; i < wanted; ++i) {
        xy[2 * i] = f_.points[i].x;
        xy[2 * i + 1] = f_.points[i].y;
    }
    return S_OK;
}

// --- IUxGeEntity2d

HRESULT UxGePolyline2d::setValue(IUxGeEntity2d* pEntity) {
    UXGEOTYPE type{};
    // Only an entity that reports the polyline type is copied. Anything else, null included,
    // leaves the chain as it is and answers S_OK.
    if (!pEntity || FAILED(pEntity->get_type(&type)) || type != UxPolyline2dType) return S_OK;
    if (const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGePolyline2d>()) return CopyFrom(other.Get());
    return S_OK;
}

HRESULT UxGePolyline2d::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pEntity || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    VARIANT_BOOL isPolyline = VARIANT_FALSE;
    // A failure while asking the other entity for its kind or its points counts as not equal, not
    // as an error.
    if (FAILED(pEntity->isKindOf(UxPolyline2dType, &isPolyline)) || !isPolyline) return S_OK;
    const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGePolyline2d>();
    std::vector<ge::Point2d> points;
    if (!other || FAILED(ReadPolylinePoints(other.Get(), &points))) return S_OK;
    return com::GuardCall([&] {
        const ge::Polyline2d theirs(ToAcGePoints(points));
        *pRes = ToVariantBool(ToAcGe().isEqualTo(theirs, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

HRESULT UxGePolyline2d::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    if (!pPt) return E_INVALIDARG;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return com::GuardCall([&] {
        *pRes = ToVariantBool(ToAcGe().isOn(point, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

// A single vertex has its own point as its box; an empty polyline has none.
HRESULT UxGePolyline2d::CachedBox(Box* box) {
    // S_FALSE tells the caller that there is no box and that *box was not written.
    if (f_.points.empty()) return S_FALSE;
    RefreshCache();
    *box = f_.bound;
    return S_OK;
}

HRESULT UxGePolyline2d::Move(double X, double Y) {
    for (ge::Point2d& p : f_.points) p = {p.x + X, p.y + Y};
    MarkStale();
    return S_OK;
}

HRESULT UxGePolyline2d::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    ge::Point2d c;
    const HRESULT hr = ReadPoint(pPt, &c);
    if (FAILED(hr)) return hr;
    // Worked out here vertex by vertex, since the two axes have factors of their own while the
    // scaleBy used in Curvescale takes one. With centre (2, 0) and factors 2 and 0.5, the vertex
    // (5, 4) goes to (2 + 2 * 3, 0 + 0.5 * 4) = (8, 2).
    for (ge::Point2d& p : f_.points) p = {c.x + xScale * (p.x - c.x), c.y + yScale * (p.y - c.y)};
    MarkStale();
    return S_OK;
}

HRESULT UxGePolyline2d::Rotate(double Angle, IUxGePoint2d* pPoint) {
    ge::Point2d centre;
    const HRESULT hr = MakeAcGePoint(pPoint, &centre);
    if (FAILED(hr)) return hr;
    return ChangeThroughAcGe([&](ge::Polyline2d& polyline) { polyline.rotateBy(Angle, centre); });
}

HRESULT UxGePolyline2d::mirror(IUxGeLineSeg2d* pLine) {
    ge::Point2d lineStart, lineEnd;
    // Both ends are read before the chain is converted, so a null or unreadable segment leaves the
    // polyline untouched.
    const HRESULT hr = ReadSegmentEnds(pLine, &lineStart, &lineEnd);
    if (FAILED(hr)) return hr;
    const ge::Line2d line(ToAcGePoint(lineStart), ToAcGePoint(lineEnd));
    return ChangeThroughAcGe([&](ge::Polyline2d& polyline) { polyline.mirror(line); });
}

// --- IUxGeCurve2d

HRESULT UxGePolyline2d::Curvescale(double scaleFactor, IUxGePoint2d* pPt) {
    ge::Point2d centre;
    const HRESULT hr = MakeAcGePoint(pPt, &centre);
    if (FAILED(hr)) return hr;
    return ChangeThroughAcGe([&](ge::Polyline2d& polyline) { polyline.scaleBy(scaleFactor, centre); });
}

HRESULT UxGePolyline2d::get_length(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = polyline::Length(f_.points);
    return S_OK;
}

HRESULT UxGePolyline2d::reverseParam() {
    std::reverse(f_.points.begin(), f_.points.end());
    // The box is the same after reversing, but the area is signed and changes its sign with the
    // direction, so the cache cannot be kept.
    MarkStale();
    return S_OK;
}

// An empty polyline lies infinitely far from every point.
HRESULT UxGePolyline2d::distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) {
    if (!pVal) return E_POINTER;
    if (!pPt) return E_INVALIDARG;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    if (f_.points.empty()) {
        *pVal = std::numeric_limits<double>::infinity();
        return S_OK;
    }
    // Every call builds a new platform/ge polyline from all the vertices, so many queries on a
    // long chain cost a conversion each.
    return com::GuardCall([&] {
        *pVal = ToAcGe().distanceTo(point, MakeAcGeTol(pTol));
        return S_OK;
    });
}

// An empty polyline has no closest point: S_OK and no result.
HRESULT UxGePolyline2d::closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = nullptr;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr) || f_.points.empty()) return hr;
    return com::GuardCall(
        [&] { return UxGePoint2d::Create(FromAcGePoint(ToAcGe().closestPointTo(point, MakeAcGeTol(pTol))), pRes); });
}

// The nearest points of two curves are not worked out: no point.
HRESULT UxGePolyline2d::closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) {
    return ReportNone(pRes);
}

HRESULT UxGePolyline2d::isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    // Fewer than three vertices do not count as closed, even when the first and the last coincide.
    if (f_.points.size() < 3) return S_OK;
    // The caller's tolerance matters only here; area uses the fixed distance. A chain whose ends
    // lie 0.01 apart is closed for a tolerance of 0.1 and still has no area.
    const double tolerance = pTol ? ReadTolerance(pTol).equalPoint : kPolylineClosingDistance;
    *pRes = ToVariantBool(DistanceBetween(f_.points.front(), f_.points.back()) <= tolerance);
    return S_OK;
}

// A stale cache has only its area refreshed here; the box waits for boundBlock.
HRESULT UxGePolyline2d::area(double* value, VARIANT_BOOL* pRes) {
    if (!value || !pRes) return E_POINTER;
    *value = 0.0;
    *pRes = VARIANT_FALSE;
    const bool closed =
        f_.points.size() >= 3 && DistanceBetween(f_.points.front(), f_.points.back()) <= kPolylineClosingDistance;
    if (!closed) return S_OK;
    // The stale flag must stay set: clearing it here would let RefreshCache pass over the box,
    // which still belongs to the earlier vertices.
    if (f_.stale) f_.area = polyline::SignedArea(f_.points);
    *value = f_.area;
    *pRes = VARIANT_TRUE;
    return S_OK;
}

HRESULT UxGePolyline2d::SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    if (!piece1 || !piece2) return E_INVALIDARG;
    *piece1 = nullptr;
    *piece2 = nullptr;
    // lengthscale is a distance along the chain, not a ratio: on a chain of length 10, the value 4
    // cuts after 4 units, while 0, 10 and 12 give two null pieces and S_OK. Written as a negation,
    // the test turns NaN away as well.
    if (!(lengthscale > 0.0 && lengthscale < polyline::Length(f_.points))) return S_OK;
    return com::GuardCall([&] {
        const ge::Polyline2d polyline = ToAcGe();
        const double startParam = polyline.paramOf(polyline.startPoint(), GetDefaultAcGeTol());
        // getSplitCurves cuts at a parameter, so the length is first turned into one, measured
        // from the parameter of the start point.
        const double cutParam = polyline.paramAtLength(startParam, lengthscale, true, kDefaultTolerance);
        // The platform/ge pieces are only a step between; each is converted to a curve of ours,
        // and Detach passes its reference to the caller, who has to release it.
        ge::CurvePtr first, second;
        polyline.getSplitCurves(cutParam, first, second);
        *piece1 = CreateUxCurveFromAcGe(first.get()).Detach();
        *piece2 = CreateUxCurveFromAcGe(second.get()).Detach();
        return S_OK;
    });
}

namespace {

// Shared by hasStartPoint and hasEndPoint. Both results are cleared first, and VARIANT_TRUE is set
// only once the point exists, so a true answer comes with a point.
HRESULT CreateEndPoint(bool has, ge::Point2d xy, IUxGePoint2d** point, VARIANT_BOOL* result) {
    if (!point || !result) return E_POINTER;
    *point = nullptr;
    *result = VARIANT_FALSE;
    if (!has) return S_OK;
    const HRESULT hr = UxGePoint2d::Create(xy, point);
    if (SUCCEEDED(hr)) *result = VARIANT_TRUE;
    return hr;
}

}  // namespace

HRESULT UxGePolyline2d::hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) {
    // A single vertex is not a curve with ends, so two are needed. The test also keeps front from
    // being called on an empty chain in the next line.
    const bool has = f_.points.size() >= 2;
    return CreateEndPoint(has, has ? f_.points.front() : ge::Point2d{}, pStartPoint, pRes);
}

HRESULT UxGePolyline2d::hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) {
    const bool has = f_.points.size() >= 2;
    return CreateEndPoint(has, has ? f_.points.back() : ge::Point2d{}, pPt, pRes);
}

HRESULT UxGePolyline2d::GetPointByParam(double param, IUxGePoint2d** pPt) {
    if (!pPt) return E_POINTER;
    *pPt = nullptr;
    const auto point = polyline::PointAt(f_.points, param);
    // A parameter for which PointAt finds no point is not an error: the result is null with S_OK.
    return point ? UxGePoint2d::Create(*point, pPt) : S_OK;
}

// Where the chain has no tangent the answer is 0.0 with S_OK, which a caller cannot tell from a
// real tangent of 0.
HRESULT UxGePolyline2d::GetTangentByParam(double param, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = polyline::TangentAt(f_.points, param).value_or(0.0);
    return S_OK;
}

HRESULT UxGePolyline2d::GetParam(IUxGePoint2d* pPt, double tol, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = -1.0;
    // The -1 set above stays the answer for a null point or an empty chain; it lies below the
    // parameter range, which starts at 0.
    if (!pPt || f_.points.empty()) return S_OK;
    ge::Point2d point;
    const HRESULT hr = ReadPoint(pPt, &point);
    if (FAILED(hr)) return hr;
    // ParamOf is given the box along with the vertices, so the box has to match them before the
    // call.
    RefreshCache();
    *pRes = polyline::ParamOf(f_.points, f_.bound, point, tol);
    return S_OK;
}

// The copy takes over the whole of f_, cached box and area included, and so needs no new
// calculation if this polyline's cache is fresh.
HRESULT UxGePolyline2d::CopyInto(std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const {
    auto copy = com::MakeObject<UxGePolyline2d>();
    if (!copy) return E_OUTOFMEMORY;
    copy->f_ = f_;
    pieces->emplace_back(static_cast<IUxGeCurve2d*>(copy.Get()));
    return S_OK;
}

// Each piece becomes a polyline of its own, in the order PiecesAt gives them. On a failure the
// pieces already added stay in the list, and the caller drops them with it.
HRESULT UxGePolyline2d::CutInto(double param, std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const {
    for (std::vector<ge::Point2d>& points : polyline::PiecesAt(f_.points, param)) {
        com::ComPtr<IUxGeCurve2d> piece;
        const HRESULT hr = Create(std::move(points), piece.Put());
        if (FAILED(hr)) return hr;
        pieces->push_back(std::move(piece));
    }
    return S_OK;
}

// At either end one full copy, outside the range nothing, inside two new polylines (or one, at a
// vertex next to an end).
HRESULT UxGePolyline2d::SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) {
    if (!pRetCurves) return E_POINTER;
    *pRetCurves = nullptr;
    return com::GuardCall([&] {
        // The parameter runs from 0 at the first vertex to the vertex count less one, so 5
        // vertices give last = 4. The size is converted before the subtraction; an empty chain
        // then gives -1 instead of wrapping round to a huge number.
        const double p = ParamOfPoint, last = static_cast<double>(f_.points.size()) - 1.0;
        std::vector<com::ComPtr<IUxGeCurve2d>> pieces;
        HRESULT hr = S_OK;
        // Nearness to an end is tested before the range, so a parameter that rounding has pushed
        // slightly past an end still gives the full copy, and one slightly inside does not cut off
        // a sliver.
        if (std::fabs(p) <= kParamSnap || std::fabs(p - last) <= kParamSnap)
            hr = CopyInto(&pieces);
        else if (p > 0.0 && p < last)
            hr = CutInto(p, &pieces);
        // For a parameter outside the range hr is still S_OK, and CreateSetOf is called with no
        // pieces.
        return FAILED(hr) ? hr : CreateSetOf(pieces, pRetCurves);
    });
}

HRESULT UxGePolyline2d::GetParamByLength(double length, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = polyline::ParamAtLength(f_.points, length);
    return S_OK;
}

// --- IClone

HRESULT UxGePolyline2d::Clonefrom(IClone* pClone) {
    // The result of the copy is dropped: a source that is no polyline, or one that cannot be read,
    // leaves the vertices as they are and still gives S_OK.
    if (const auto source = com::ComPtr<IClone>(pClone).As<IUxGePolyline2d>()) CopyFrom(source.Get());
    return S_OK;
}

// --- IPersistObject

HRESULT UxGePolyline2d::Write(IStream* pStream) { return WritePointChainRecord(pStream, f_.points); }

HRESULT UxGePolyline2d::Read(IStream* pStream, LONG) {
    return com::GuardCall([&] {
        std::vector<ge::Point2d> points;
        const HRESULT hr = ReadPointChainRecord(pStream, &points);
        // The record holds vertices only, so the box and the area must be worked out anew;
        // SetPoints marks them stale. A record that fails to read does not get this far and leaves
        // the polyline as it was.
        if (SUCCEEDED(hr)) SetPoints(std::move(points));
        return hr;
    });
}

double UxGePolyline2d::CurveLength() const { return polyline::Length(f_.points); }

}  // namespace ux
