#include "core/geometry/UxGeCircArc2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/ArcSplitting.h"
#include "core/geometry/CurveOperations.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGeLineSeg2d.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"
#include "core/geometry/UxGeVector2d.h"
#include "platform/ge/Line2d.h"

namespace ux {

namespace {

bool FiniteArcPoint(ge::Point2d p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// setCR and set take a radius that is a length: finite and not below zero.
bool IsUsableRadius(double radius) { return std::isfinite(radius) && radius >= 0.0; }

// The polar angle of a point about a centre, in [0, 2π); 0 within a millionth of the centre.
double PolarAngle(ge::Point2d point, ge::Point2d center) {
    if (DistanceBetween(point, center) <= kParamSnap) return 0.0;
    return arc::ReducedAngle(std::atan2(point.y - center.y, point.x - center.x));
}

}  // namespace

ge::Point2d CircArcValues::PointAt(double angle) const {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

HRESULT ReadCircArc(IUxGeCircArc2d* arc, CircArcValues* values) {
    if (!arc) return E_POINTER;
    if (const auto* ours = dynamic_cast<UxGeCircArc2d*>(arc)) {
        *values = ours->Values();
        return S_OK;
    }
    CircArcValues read;
    com::ComPtr<IUxGePoint2d> center;
    VARIANT_BOOL clockwise = VARIANT_FALSE;
    HRESULT hr = arc->get_center(center.Put());
    if (SUCCEEDED(hr)) hr = ReadPoint(center.Get(), &read.center);
    if (SUCCEEDED(hr)) hr = arc->get_radius(&read.radius);
    if (SUCCEEDED(hr)) hr = arc->startAng(&read.startAng);
    if (SUCCEEDED(hr)) hr = arc->endAng(&read.endAng);
    if (SUCCEEDED(hr)) hr = arc->get_isClockWise(&clockwise);
    read.clockwise = clockwise ? -1 : 0;
    if (SUCCEEDED(hr)) *values = read;
    return hr;
}

std::optional<ge::CircArc2d> MakeAcGeCircArc(const CircArcValues& values) {
    const arc::Extent extent = values.Extent();
    const ge::Vector2d reference = values.radius < 0.0 ? -ge::Vector2d::kXAxis : ge::Vector2d::kXAxis;
    const ge::Point2d center = ToAcGePoint(values.center);
    const double radius = std::fabs(values.radius);
    ge::CircArc2d arc;
    // platform/ge keeps its angles increasing: a clockwise arc is the counter-clockwise one from
    // the end to the start, reversed.
    if (values.clockwise == 0) {
        if (!arc.set(center, radius, extent.start, extent.end, reference, false)) return std::nullopt;
    } else {
        if (!arc.set(center, radius, extent.end, extent.start, reference, false)) return std::nullopt;
        arc.reverseParam();
    }
    return arc;
}

HRESULT UxGeCircArc2d::Create(const CircArcValues& values, IUxGeCurve2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto arc = com::MakeObject<UxGeCircArc2d>();
    if (arc) arc->f_.arc = values;
    return HandOut(arc, result);
}

void UxGeCircArc2d::SetFromAcGe(const ge::CircArc2d& arc) {
    const ge::Vector2d reference = arc.refVec();
    const double rho = ge::Vector2d(reference.x, reference.y).angle();
    f_.arc.center = FromAcGePoint(arc.center());
    f_.arc.radius = arc.radius();
    f_.arc.clockwise = arc.isClockWise() ? 1 : 0;
    const double sign = arc.isClockWise() ? -1.0 : 1.0;
    f_.arc.startAng = rho + sign * arc.startAng();
    f_.arc.endAng = rho + sign * arc.endAng();
}

void UxGeCircArc2d::SetArc(const CircArcValues& values) {
    f_.arc = values;
    MarkStale();
}

HRESULT UxGeCircArc2d::CopyFrom(IUxGeCircArc2d* source) {
    if (const auto* ours = dynamic_cast<UxGeCircArc2d*>(source)) {
        f_ = ours->f_;
        TellBoxChanged();
        return S_OK;
    }
    CircArcValues values;
    const HRESULT hr = ReadCircArc(source, &values);
    if (SUCCEEDED(hr)) SetArc(values);
    return hr;
}

double UxGeCircArc2d::Length() const { return std::fabs(f_.arc.Extent().Sweep()) * std::fabs(f_.arc.radius); }

template <class Change>
HRESULT UxGeCircArc2d::ChangeThroughAcGe(Change&& change) {
    auto arc = ToAcGe();
    if (!arc || !change(*arc)) return E_INVALIDARG;
    SetFromAcGe(*arc);
    MarkStale();
    return S_OK;
}

template <class Query>
HRESULT UxGeCircArc2d::QueryAcGe(Query&& query) const {
    const auto arc = ToAcGe();
    if (!arc) return E_INVALIDARG;
    return com::GuardCall([&] { return query(*arc); });
}

// --- IUxGeCircArc2d

HRESULT UxGeCircArc2d::get_center(IUxGePoint2d** pVal) {
    if (!pVal) return E_POINTER;
    return UxGePoint2d::Create(f_.arc.center, pVal);
}

HRESULT UxGeCircArc2d::put_center(IUxGePoint2d* newVal) {
    ge::Point2d center;
    const HRESULT hr = ReadPoint(newVal, &center);
    if (FAILED(hr)) return hr;
    f_.arc.center = center;
    MarkStale();
    return S_OK;
}

HRESULT UxGeCircArc2d::get_radius(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = f_.arc.radius;
    return S_OK;
}

HRESULT UxGeCircArc2d::put_radius(double newVal) {
    f_.arc.radius = newVal;
    MarkStale();
    return S_OK;
}

HRESULT UxGeCircArc2d::startAng(double* startAng) {
    if (!startAng) return E_POINTER;
    *startAng = f_.arc.startAng;
    return S_OK;
}

HRESULT UxGeCircArc2d::endAng(double* endAng) {
    if (!endAng) return E_POINTER;
    *endAng = f_.arc.endAng;
    return S_OK;
}

HRESULT UxGeCircArc2d::get_isClockWise(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = ToVariantBool(f_.arc.clockwise != 0);
    return S_OK;
}

HRESULT UxGeCircArc2d::setAngles(double startAng, double endAng) {
    f_.arc.startAng = startAng;
    f_.arc.endAng = endAng;
    MarkStale();
    return S_OK;
}

HRESULT UxGeCircArc2d::setToComplement() {
    f_.arc.clockwise = f_.arc.clockwise == 0 ? 1 : 0;
    MarkStale();
    return S_OK;
}

HRESULT UxGeCircArc2d::setCR(IUxGePoint2d* pCenter, double radius) {
    return set(pCenter, radius, 0.0, arc::kTwoPi, nullptr, VARIANT_FALSE);
}

HRESULT UxGeCircArc2d::set(IUxGePoint2d* pCenter, double radius, double ang1, double ang2, IUxGeVector2d*,
                           VARIANT_BOOL bIsClockWise) {
    if (!pCenter) return E_POINTER;
    if (!IsUsableRadius(radius)) return E_INVALIDARG;
    CircArcValues values{{}, radius, ang1, ang2, static_cast<LONG>(bIsClockWise)};
    const HRESULT hr = ReadPoint(pCenter, &values.center);
    if (SUCCEEDED(hr)) SetArc(values);
    return hr;
}

namespace {

double ArcCross(ge::Point2d u, ge::Point2d v) { return u.x * v.y - u.y * v.x; }

// Three points on one line: a near-straight arc of very large radius over the chord, bulging to
// the side the turn of start → middle → end gives (counter-clockwise for a left turn or none).
CircArcValues LargeRadiusArc(ge::Point2d s, ge::Point2d e, bool counterClockwise) {
    const double radius = 1e6 * DistanceBetween(s, e);
    const double chord = std::atan2(e.y - s.y, e.x - s.x);
    const double towardsCenter = counterClockwise ? chord + std::numbers::pi / 2 : chord - std::numbers::pi / 2;
    const ge::Point2d mid{(s.x + e.x) / 2, (s.y + e.y) / 2};
    return {{mid.x + radius * std::cos(towardsCenter), mid.y + radius * std::sin(towardsCenter)},
            radius,
            0.0,
            0.0,
            counterClockwise ? 0 : -1};
}

// The centre of the circle through three points that do not lie on one line, worked from the
// start point (the crossing of the perpendicular bisectors of SM and ME, with the rounding of
// the plain coordinates); nothing when they are too close to one line for a centre to exist.
std::optional<ge::Point2d> CenterThrough(ge::Point2d s, ge::Point2d m, ge::Point2d e) {
    const ge::Point2d b{m.x - s.x, m.y - s.y}, c{e.x - s.x, e.y - s.y};
    const double d = 2 * ArcCross(b, c);
    const double bb = b.x * b.x + b.y * b.y, cc = c.x * c.x + c.y * c.y;
    const ge::Point2d center{s.x + (c.y * bb - b.y * cc) / d, s.y + (b.x * cc - c.x * bb) / d};
    if (d == 0.0 || !std::isfinite(center.x) || !std::isfinite(center.y)) return std::nullopt;
    return center;
}

CircArcValues ArcThrough(ge::Point2d s, ge::Point2d m, ge::Point2d e) {
    // Start and end together: the full circle with SM as a diameter.
    if (std::fabs(s.x - e.x) < 1e-10 && std::fabs(s.y - e.y) < 1e-10) {
        const double start = std::atan2(s.y - m.y, s.x - m.x);
        return {{(s.x + m.x) / 2, (s.y + m.y) / 2}, DistanceBetween(s, m) / 2, start, start + arc::kTwoPi, 0};
    }
    // The signed area of the triangle: positive when S → M → E turns counter-clockwise.
    const double w = ((m.x + e.x) * (e.y - m.y) + (m.x + s.x) * (m.y - s.y) + (e.x + s.x) * (s.y - e.y)) / 2;
    CircArcValues values;
    const auto center = std::fabs(w) <= 1e-6 ? std::nullopt : CenterThrough(s, m, e);
    if (center)
        values = {*center, DistanceBetween(*center, s), 0.0, 0.0, w <= 0.0 ? -1 : 0};
    else
        values = LargeRadiusArc(s, e, w >= 0.0);
    values.startAng = std::atan2(s.y - values.center.y, s.x - values.center.x);
    values.endAng = std::atan2(e.y - values.center.y, e.x - values.center.x);
    return values;
}

}  // namespace

// Points that are not finite describe no arc: the call is refused and the arc stays as it was.
HRESULT UxGeCircArc2d::set3Point(IUxGePoint2d* pStartPt, IUxGePoint2d* pMiddlePt, IUxGePoint2d* pEndPt) {
    if (!pStartPt || !pMiddlePt || !pEndPt) return E_INVALIDARG;
    ge::Point2d s, m, e;
    HRESULT hr = ReadPoint(pStartPt, &s);
    if (SUCCEEDED(hr)) hr = ReadPoint(pMiddlePt, &m);
    if (SUCCEEDED(hr)) hr = ReadPoint(pEndPt, &e);
    if (FAILED(hr)) return hr;
    if (!FiniteArcPoint(s) || !FiniteArcPoint(m) || !FiniteArcPoint(e)) return E_INVALIDARG;
    SetArc(ArcThrough(s, m, e));
    return S_OK;
}

// Input that describes no arc (coincident ends, a zero or non-finite bulge) is refused and the
// arc stays as it was, instead of becoming whatever platform/ge was left holding.
HRESULT UxGeCircArc2d::setA1A2B(IUxGePoint2d* pStartPt, IUxGePoint2d* pEndPt, double bulge, VARIANT_BOOL bBulgeFlag) {
    if (!pStartPt || !pEndPt) return E_INVALIDARG;
    ge::Point2d start, end;
    HRESULT hr = MakeAcGePoint(pStartPt, &start);
    if (SUCCEEDED(hr)) hr = MakeAcGePoint(pEndPt, &end);
    if (FAILED(hr)) return hr;
    ge::CircArc2d arc;
    if (!arc.set(start, end, bulge, bBulgeFlag != 0)) return E_INVALIDARG;
    SetFromAcGe(arc);
    MarkStale();
    return S_OK;
}

// Arcs tangent to other curves are not worked out: the arc stays as it is.
HRESULT UxGeCircArc2d::setTangentCurve2Param(IUxGeCurve2d*, IUxGeCurve2d*, double, double, double, VARIANT_BOOL* pRes) {
    return Report(VARIANT_FALSE, pRes);
}
HRESULT UxGeCircArc2d::setTangentCurve3Param(IUxGeCurve2d*, IUxGeCurve2d*, IUxGeCurve2d*, double, double, double,
                                             double, VARIANT_BOOL* pRes) {
    return Report(VARIANT_FALSE, pRes);
}

// A linear argument that is no segment of ours crosses nothing.
HRESULT UxGeCircArc2d::intersectWithLine(IUxGeLinearEnt2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2,
                                         IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    const arc::Crossings crossings{intn, pPt1, pPt2, pRes};
    const HRESULT hr = crossings.Clear();
    if (FAILED(hr)) return hr;
    if (!pLine) return E_INVALIDARG;
    const auto line = AcGeSegmentOf(pLine);
    if (!line) return S_OK;
    return QueryAcGe([&](const ge::CircArc2d& arc) {
        int n = 0;
        ge::Point2d a, b;
        if (!arc.intersectWith(*line, n, a, b, MakeAcGeTol(pTol))) return S_OK;
        return crossings.Report(n, FromAcGePoint(a), FromAcGePoint(b));
    });
}

// Two arcs on one circle have no crossing.
HRESULT UxGeCircArc2d::intersectWithArc(IUxGeCircArc2d* pLine, LONG* intn, IUxGePoint2d** pPt1, IUxGePoint2d** pPt2,
                                        IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    const arc::Crossings crossings{intn, pPt1, pPt2, pRes};
    HRESULT hr = crossings.Clear();
    if (FAILED(hr)) return hr;
    if (!pLine) return E_INVALIDARG;
    CircArcValues theirs;
    hr = ReadCircArc(pLine, &theirs);
    if (FAILED(hr)) return hr;
    const auto other = MakeAcGeCircArc(theirs);
    if (!other) return S_OK;
    return QueryAcGe([&](const ge::CircArc2d& arc) {
        int n = 0;
        ge::Point2d a, b;
        if (!arc.intersectWith(*other, n, a, b, MakeAcGeTol(pTol))) return S_OK;
        return crossings.Report(n, FromAcGePoint(a), FromAcGePoint(b));
    });
}

HRESULT UxGeCircArc2d::tangent(IUxGePoint2d* pPt, IUxGeLinearEnt2d* pLine, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pPt || !pLine) return E_INVALIDARG;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    const auto segment = com::ComPtr<IUxGeLinearEnt2d>(pLine).As<IUxGeLineSeg2d>();
    if (FAILED(hr) || !segment) return hr;
    return QueryAcGe([&](const ge::CircArc2d& arc) {
        double param = 0.0;
        if (!arc.isOn(point, param, MakeAcGeTol(pTol))) return S_OK;
        const ge::Vector2d along = arc.tangentAt(param);
        const HRESULT set = segment->set(point.x, point.y, point.x + along.x, point.y + along.y);
        if (SUCCEEDED(set)) *pRes = VARIANT_TRUE;
        return set;
    });
}

HRESULT UxGeCircArc2d::isInside(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pPt) return E_INVALIDARG;
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::CircArc2d& arc) {
        *pRes = ToVariantBool(arc.isInside(point, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

// Angles are always measured from the x axis: that is the reference vector, and it cannot be set.
HRESULT UxGeCircArc2d::get_refVec(IUxGeVector2d** pVal) { return UxGeVector2d::Create({1.0, 0.0}, pVal); }
HRESULT UxGeCircArc2d::put_refVec(IUxGeVector2d*) { return S_OK; }

HRESULT UxGeCircArc2d::NormalizeAngle(double* startAngle, double* endAngle) {
    if (!startAngle || !endAngle) return E_POINTER;
    const arc::Extent extent = f_.arc.Extent();
    *startAngle = extent.start;
    *endAngle = extent.end;
    return S_OK;
}

// --- IUxGeEntity2d

namespace {

// The argument as an arc when it says it is one and answers the arc's interface.
com::ComPtr<IUxGeCircArc2d> AsCircArc(IUxGeEntity2d* entity) {
    VARIANT_BOOL isArc = VARIANT_FALSE;
    if (!entity || FAILED(entity->isKindOf(UxCircArc2dType, &isArc)) || !isArc) return nullptr;
    return com::ComPtr<IUxGeEntity2d>(entity).As<IUxGeCircArc2d>();
}

}  // namespace

HRESULT UxGeCircArc2d::setValue(IUxGeEntity2d* pEntity) {
    if (const auto other = AsCircArc(pEntity)) return CopyFrom(other.Get());
    return S_OK;
}

HRESULT UxGeCircArc2d::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pEntity || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    CircArcValues theirs;
    const auto other = AsCircArc(pEntity);
    if (!other || FAILED(ReadCircArc(other.Get(), &theirs))) return S_OK;
    const auto theirArc = MakeAcGeCircArc(theirs);
    if (!theirArc) return S_OK;
    return QueryAcGe([&](const ge::CircArc2d& arc) {
        *pRes = ToVariantBool(arc.isEqualTo(*theirArc, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

HRESULT UxGeCircArc2d::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    if (!pPt) return E_INVALIDARG;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::CircArc2d& arc) {
        *pRes = ToVariantBool(arc.isOn(point, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

namespace {

void Extend(Box& box, ge::Point2d p) {
    if (p.x < box.xMin)
        box.xMin = p.x;
    else if (p.x > box.xMax)
        box.xMax = p.x;
    if (p.y < box.yMin)
        box.yMin = p.y;
    else if (p.y > box.yMax)
        box.yMax = p.y;
}

// The box of an open arc: its two ends, then every quarter-turn point that lies strictly inside
// the extent. The extent spans at most a turn, so a handful of quarter turns are tried (the
// bound on the count also ends the walk for angles too large to step through).
Box OpenArcBox(const CircArcValues& values) {
    const ge::Point2d start = values.PointAt(values.startAng), end = values.PointAt(values.endAng);
    Box box{start.x, start.x, start.y, start.y};
    if (end.x > box.xMax)
        box.xMax = end.x;
    else
        box.xMin = end.x;
    if (end.y > box.yMax)
        box.yMax = end.y;
    else
        box.yMin = end.y;
    const arc::Extent extent = values.Extent();
    const double lo = std::min(extent.start, extent.end), hi = std::max(extent.start, extent.end);
    const double first = std::trunc((lo - 1e-9) * 2 / std::numbers::pi),
                 last = std::floor((hi + 1e-9) * 2 / std::numbers::pi);
    for (int i = 0; i < 8 && first + i <= last; ++i) {
        const double angle = (first + i) * std::numbers::pi / 2;
        if (angle > lo && angle < hi) Extend(box, values.PointAt(angle));
    }
    return box;
}

}  // namespace

void UxGeCircArc2d::RefreshBound() {
    if (!f_.stale) return;
    if (arc::IsClosedSweep(f_.arc.Extent())) {
        const ge::Point2d c = f_.arc.center;
        const double r = std::fabs(f_.arc.radius);
        f_.bound = {c.x - r, c.x + r, c.y - r, c.y + r};
    } else {
        f_.bound = OpenArcBox(f_.arc);
    }
    f_.stale = false;
}

HRESULT UxGeCircArc2d::CachedBox(Box* box) {
    RefreshBound();
    *box = f_.bound;
    return S_OK;
}

HRESULT UxGeCircArc2d::Move(double X, double Y) {
    f_.arc.center = {f_.arc.center.x + X, f_.arc.center.y + Y};
    MarkStale();
    return S_OK;
}

// Scaling keeps a circle a circle only when both factors have the same size: then the centre
// moves, the radius grows by the factor, and a factor below zero mirrors the arc (turning the
// angles round and, for one negative factor, the direction). With factors of different sizes
// the image is an ellipse, which this class cannot hold: the call is refused and nothing
// changes (a caller that wants the ellipse scales a UxGeEllipArc2d made with setCircle).
HRESULT UxGeCircArc2d::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    ge::Point2d p;
    const HRESULT hr = ReadPoint(pPt, &p);
    if (FAILED(hr)) return hr;
    const double size = std::fabs(xScale);
    if (!(std::fabs(size - std::fabs(yScale)) <= 1e-12 * size) || !std::isfinite(size)) return E_INVALIDARG;
    CircArcValues values = f_.arc;
    values.center = {p.x + (values.center.x - p.x) * xScale, p.y + (values.center.y - p.y) * yScale};
    values.radius *= size;
    if (xScale < 0.0 && yScale < 0.0) {
        values.startAng += std::numbers::pi;
        values.endAng += std::numbers::pi;
    } else if (xScale < 0.0 || yScale < 0.0) {
        const double mirror = xScale < 0.0 ? std::numbers::pi : 0.0;  // θ → π − θ in the y axis, −θ in the x axis
        values.startAng = mirror - values.startAng;
        values.endAng = mirror - values.endAng;
        values.clockwise = values.clockwise == 0 ? 1 : 0;
    }
    SetArc(values);
    return S_OK;
}

HRESULT UxGeCircArc2d::Rotate(double Angle, IUxGePoint2d* pPoint) {
    ge::Point2d centre;
    const HRESULT hr = MakeAcGePoint(pPoint, &centre);
    if (FAILED(hr)) return hr;
    return ChangeThroughAcGe([&](ge::CircArc2d& arc) { return arc.rotateBy(Angle, centre); });
}

HRESULT UxGeCircArc2d::mirror(IUxGeLineSeg2d* pLine) {
    ge::Point2d lineStart, lineEnd;
    const HRESULT hr = ReadSegmentEnds(pLine, &lineStart, &lineEnd);
    if (FAILED(hr)) return hr;
    const ge::Line2d line(ToAcGePoint(lineStart), ToAcGePoint(lineEnd));
    return ChangeThroughAcGe([&](ge::CircArc2d& arc) { return arc.mirror(line); });
}

// --- IUxGeCurve2d

HRESULT UxGeCircArc2d::Curvescale(double scaleFactor, IUxGePoint2d* pPt) {
    ge::Point2d centre;
    const HRESULT hr = MakeAcGePoint(pPt, &centre);
    if (FAILED(hr)) return hr;
    return ChangeThroughAcGe([&](ge::CircArc2d& arc) { return arc.scaleBy(scaleFactor, centre); });
}

HRESULT UxGeCircArc2d::get_length(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = Length();
    return S_OK;
}

// The same points run the other way: the arc now starts where it ended and the direction
// flips. The box stays valid.
HRESULT UxGeCircArc2d::reverseParam() {
    const arc::Extent extent = f_.arc.Extent();
    f_.arc.startAng = extent.end;
    f_.arc.endAng = extent.start;
    f_.arc.clockwise = f_.arc.clockwise == 0 ? 1 : 0;
    return S_OK;
}

HRESULT UxGeCircArc2d::distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) {
    if (!pPt) return E_INVALIDARG;
    if (!pVal) return E_POINTER;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::CircArc2d& arc) {
        *pVal = arc.distanceTo(point, MakeAcGeTol(pTol));
        return S_OK;
    });
}

HRESULT UxGeCircArc2d::closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) {
    if (!pPt) return E_INVALIDARG;
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::CircArc2d& arc) {
        return UxGePoint2d::Create(FromAcGePoint(arc.closestPointTo(point, MakeAcGeTol(pTol))), pRes);
    });
}

// The nearest points of two curves are not worked out: no point.
HRESULT UxGeCircArc2d::closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) {
    return ReportNone(pRes);
}

HRESULT UxGeCircArc2d::isClosed(IUxGeTol*, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(arc::IsClosedSweep(f_.arc.Extent()));
    return S_OK;
}

// The disc's area, signed as the polyline's: positive for a clockwise circle, negative for a
// counter-clockwise one (y up).
HRESULT UxGeCircArc2d::area(double* value, VARIANT_BOOL* pRes) {
    if (!value || !pRes) return E_POINTER;
    *value = 0.0;
    *pRes = VARIANT_FALSE;
    if (!arc::IsClosedSweep(f_.arc.Extent())) return S_OK;
    const double disc = std::numbers::pi * f_.arc.radius * f_.arc.radius;
    *value = f_.arc.clockwise != 0 ? disc : -disc;
    *pRes = VARIANT_TRUE;
    return S_OK;
}

// platform/ge measures from its own start parameter, which is where the arc starts.
HRESULT UxGeCircArc2d::SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    if (!piece1 || !piece2) return E_INVALIDARG;
    *piece1 = nullptr;
    *piece2 = nullptr;
    if (!(lengthscale > 0.0 && lengthscale < Length())) return S_OK;
    return QueryAcGe(
        [&](const ge::CircArc2d& arc) { return arc::SplitGeArcByLength(arc, lengthscale, piece1, piece2); });
}

HRESULT UxGeCircArc2d::hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) {
    return arc::CreateEndPoint(f_.arc.PointAt(f_.arc.startAng), pStartPoint, pRes);
}

HRESULT UxGeCircArc2d::hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) {
    return arc::CreateEndPoint(f_.arc.PointAt(f_.arc.endAng), pPt, pRes);
}

HRESULT UxGeCircArc2d::GetPointByParam(double param, IUxGePoint2d** pPt) {
    if (!pPt) return E_POINTER;
    *pPt = nullptr;
    const auto t = SnapParam(param, 1.0);
    return t ? UxGePoint2d::Create(f_.arc.PointAt(f_.arc.Extent().AngleAt(*t)), pPt) : S_OK;
}

// The direction of travel: a quarter turn ahead of the radius for a counter-clockwise arc,
// behind it for a clockwise one (and the other way round for a negative radius).
HRESULT UxGeCircArc2d::GetTangentByParam(double param, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = 0.0;
    const auto t = SnapParam(param, 1.0);
    if (!t) return S_OK;
    const double theta = f_.arc.Extent().AngleAt(*t) + (f_.arc.radius < 0.0 ? std::numbers::pi : 0.0);
    *pRes = f_.arc.clockwise != 0 ? theta - std::numbers::pi / 2 : theta + std::numbers::pi / 2;
    return S_OK;
}

// The ends first (the start before the end); then the point's angle about the centre, placed
// on the arc's extent.
HRESULT UxGeCircArc2d::GetParam(IUxGePoint2d* pPt, double tol, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = -1.0;
    if (!pPt) return S_OK;
    ge::Point2d p;
    const HRESULT hr = ReadPoint(pPt, &p);
    if (FAILED(hr)) return hr;
    const CircArcValues& a = f_.arc;
    const double d = DistanceBetween(p, a.center), r = std::fabs(a.radius);
    if (!(d >= r - tol && d <= r + tol)) return S_OK;
    const arc::Extent extent = a.Extent();
    const ge::Point2d start = a.PointAt(extent.start);
    if (DistanceBetween(p, start) <= tol) {
        *pRes = 0.0;
    } else if (DistanceBetween(p, a.PointAt(extent.end)) <= tol) {
        *pRes = 1.0;
    } else if (std::fabs(extent.Sweep()) >= kParamSnap) {
        const double alphaS = PolarAngle(start, a.center), alphaE = alphaS + extent.Sweep();
        const double lo = std::min(alphaS, alphaE), hi = std::max(alphaS, alphaE);
        double alpha = PolarAngle(p, a.center) - 2 * arc::kTwoPi;
        while (alpha < lo) alpha += arc::kTwoPi;
        if (alpha <= hi) *pRes = (alpha - alphaS) / (alphaE - alphaS);
    }
    return S_OK;
}

HRESULT UxGeCircArc2d::CopyInto(std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) const {
    auto copy = com::MakeObject<UxGeCircArc2d>();
    if (!copy) return E_OUTOFMEMORY;
    copy->f_ = f_;
    pieces->emplace_back(static_cast<IUxGeCurve2d*>(copy.Get()));
    return S_OK;
}

HRESULT UxGeCircArc2d::SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) {
    if (!pRetCurves) return E_POINTER;
    *pRetCurves = nullptr;
    return com::GuardCall([&] {
        std::vector<com::ComPtr<IUxGeCurve2d>> pieces;
        const HRESULT hr = arc::SplitValuesAt(
            f_.arc, ParamOfPoint, [&] { return CopyInto(&pieces); }, &Create, &pieces);
        return FAILED(hr) ? hr : CreateSetOf(pieces, pRetCurves);
    });
}

HRESULT UxGeCircArc2d::GetParamByLength(double length, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = -1.0;
    if (length < 0.0) return S_OK;
    if (length < kParamSnap) {
        *pVal = 0.0;
        return S_OK;
    }
    const double total = Length();
    if (total == 0.0 || !(length <= total + kParamSnap)) return S_OK;
    *pVal = std::fabs(length - total) <= kParamSnap ? 1.0 : length / total;
    return S_OK;
}

// --- IClone

// A null source or one of another class changes nothing.
HRESULT UxGeCircArc2d::Clonefrom(IClone* pClone) {
    if (const auto source = com::ComPtr<IClone>(pClone).As<IUxGeCircArc2d>()) return CopyFrom(source.Get());
    return S_OK;
}

// --- IPersistObject

HRESULT UxGeCircArc2d::Write(IStream* pStream) {
    const CircArcValues& a = f_.arc;
    return RecordWriter(pStream)
        .R8(a.center.x)
        .R8(a.center.y)
        .R8(a.radius)
        .R8(a.startAng)
        .R8(a.endAng)
        .I4(a.clockwise)
        .End()
        .Result();
}

HRESULT UxGeCircArc2d::Read(IStream* pStream, LONG) {
    CircArcValues read;
    RecordReader reader(pStream);
    reader.FiniteR8(read.center.x).FiniteR8(read.center.y).FiniteR8(read.radius);
    reader.FiniteR8(read.startAng).FiniteR8(read.endAng);
    reader.I4(read.clockwise).End();
    if (!reader.Ok()) return reader.Result();
    read.clockwise = arc::FlagFromRecord(read.clockwise);
    SetArc(read);
    return S_OK;
}

HRESULT UxGeCircArc2d::WithCurve(const CurveQuery& query) const {
    return QueryAcGe([&](const ge::CircArc2d& arc) { return query(&arc); });
}

}  // namespace ux
