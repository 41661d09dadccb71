/*
 * Converts curves between platform/ge objects and core objects in both directions, and turns core
 * arcs into Bezier chains. Each direction switches on the curve's kind and walks nested composites
 * recursively, flattening them into one list of members. Entry points that can meet lists of
 * points create one PointBudget and pass it down, so all parts of a request draw on the same
 * limit. Towards the core, a kind without a direct counterpart becomes polylines; from the core,
 * such a kind gives null when it stands alone and is left out of a composite.
 */
#include "commands/base/geometry/CurveConversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/NurbCurveInterfaces.h"
#include "core/interfaces/TopoInterfaces.h"
#include "platform/base/Angles.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/NurbCurve2d.h"

namespace kestrix {

namespace {

using platform::kPi;
constexpr double kSamePoint = 1e-6;
// Bounds a distance between two control points, whereas kSamePoint bounds the x and y differences
// separately.
constexpr double kStraightSpan = 1e-8;
constexpr double kKnotTolerance = 1e-9;

[[noreturn]] void Refuse(const char* why, REFIID iid = GUID_NULL) { throw com::ComError(E_INVALIDARG, iid, why); }

// Counts the points one conversion produces, so that no request makes more than kMaxSampleCount.
class PointBudget {
public:
    // Testing before subtracting keeps left_ from going below zero, which also makes the cast to
    // size_t valid. With 5 points left, Take(5) passes and leaves 0, and a following Take(1)
    // throws.
    void Take(size_t count) {
        if (count > static_cast<size_t>(left_)) Refuse("The conversion would produce too many points.");
        left_ -= static_cast<int64_t>(count);
    }

private:
    int64_t left_ = kMaxSampleCount;
};

// VARIANT_TRUE is -1, so a bool, which converts to 1, has to be translated rather than cast.
VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// QueryCore raises an error for a null object, so a caller whose object may rightly be missing has
// to test it first, as CubicNurbsToBezier does.
template <class I>
com::ComPtr<IUxGeCurve2d> AsCurve(const com::ComPtr<I>& object) {
    return QueryCore<IUxGeCurve2d>(object);
}

// Core geometry whose numbers are not finite stops here, before platform/ge sees it.
void RequireFinite(std::initializer_list<double> values, REFIID iid) {
    for (double v : values)
        if (!std::isfinite(v)) Refuse("The curve holds a number that is not finite.", iid);
}

void RequireFinite(const std::vector<ge::Point2d>& points, REFIID iid) {
    for (const ge::Point2d& p : points) RequireFinite({p.x, p.y}, iid);
}

// Geometry library to core ---------------------------------------------------------------------

com::ComPtr<IUxGeCurve2d> PolylineToCore(const ge::Polyline2d& polyline, PointBudget& budget) {
    const std::vector<ge::Point2d>& points = polyline.points();
    // Fewer than two points give null and take nothing from the budget. Callers must test the
    // result before adding it to a list of members.
    if (points.size() < 2) return nullptr;
    budget.Take(points.size());
    auto core = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    // The bulk interface takes x and y alternately in one array, but its count is in points: three
    // points make six doubles and a count of 3. A core polyline without that interface gets one
    // call per point.
    if (const auto whole = core.As<IUxGePolylinePoints>()) {
        std::vector<double> xy;
        xy.reserve(2 * points.size());
        for (const ge::Point2d& p : points) xy.insert(xy.end(), {p.x, p.y});
        Call(whole, &IUxGePolylinePoints::SetPoints, xy.data(), static_cast<LONG>(points.size()));
    } else {
        for (const ge::Point2d& p : points) Call(core, &IUxGePolyline2d::Add, p.x, p.y);
    }
    return AsCurve(core);
}

// A curve without a core class of its own comes over as the polylines the import items make of
// it with the default options.
std::vector<CoreCurve> DiscretizedToCore(const ge::Curve2d& curve, PointBudget& budget) {
    CurveList elements;
    DiscretizeByKind(&curve, DiscretizeOptions{}, elements);
    std::vector<CoreCurve> converted;
    for (const ge::CurvePtr& element : elements) {
        // The static_cast below relies on this test; elements of another kind are left out.
        if (element->type() != ge::EntityId::kPolyline2d) continue;
        if (CoreCurve polyline = PolylineToCore(static_cast<const ge::Polyline2d&>(*element), budget))
            converted.push_back(std::move(polyline));
    }
    return converted;
}

// A nested composite gives its own members, so that none of them is lost.
void AppendMembersToCore(const ge::CompositeCurve2d& composite, std::vector<CoreCurve>& members, PointBudget& budget) {
    for (const ge::CurvePtr& member : composite.curves()) {
        switch (member->type()) {
        case ge::EntityId::kCircArc2d:
            // Arcs and segments have no point list but are charged two points each, so a composite
            // of very many simple members also reaches the limit.
            budget.Take(2);
            members.push_back(AcGeCircArcToCore(static_cast<const ge::CircArc2d&>(*member)));
            break;
        case ge::EntityId::kEllipArc2d:
            budget.Take(2);
            members.push_back(AcGeEllipArcToCore(static_cast<const ge::EllipArc2d&>(*member)));
            break;
        case ge::EntityId::kLineSeg2d:
            budget.Take(2);
            members.push_back(AcGeLineSegToCore(static_cast<const ge::LineSeg2d&>(*member)));
            break;
        case ge::EntityId::kPolyline2d:
            // A polyline of one fit point would be a point, which is no member of a curve.
            if (CoreCurve polyline = PolylineToCore(static_cast<const ge::Polyline2d&>(*member), budget))
                members.push_back(std::move(polyline));
            break;
        case ge::EntityId::kCompositeCrv2d:
            AppendMembersToCore(static_cast<const ge::CompositeCurve2d&>(*member), members, budget);
            break;
        default:
            // A NURBS curve inside a composite lands here even when it is a polynomial cubic, and
            // becomes polylines; AcGeCurveToCore makes a Bezier chain of the same curve when it
            // stands alone.
            for (CoreCurve& polyline : DiscretizedToCore(*member, budget)) members.push_back(std::move(polyline));
            break;
        }
    }
}

// The only curve, a normalised composite of several, or null for none.
com::ComPtr<IUxGeEntity2d> OneCurveOrComposite(const std::vector<CoreCurve>& curves) {
    if (curves.empty()) return nullptr;
    // A single curve is returned without a composite around it, so a caller that needs to know
    // what it got must ask for the kind, as CompositeToCore does.
    if (curves.size() == 1) return curves.front();
    auto composite = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    for (const CoreCurve& curve : curves) AddMember(composite.Get(), curve.Get());
    // Normalising comes last, once the members are in.
    NormalizeComposite(composite.Get());
    return AsCurve(composite);
}

com::ComPtr<IUxGeEntity2d> CompositeMembersToCore(const ge::CompositeCurve2d& composite, PointBudget& budget) {
    std::vector<CoreCurve> members;
    AppendMembersToCore(composite, members, budget);
    return OneCurveOrComposite(members);
}

// Weights that are all the same make a polynomial curve, whatever the rational flag says.
bool IsPolynomialCubic(const ge::NurbCurve2d& nurbs) {
    // The order matters: an invalid curve is turned away before its weights are looked at.
    if (!nurbs.isValid() || nurbs.degree() != 3 || nurbs.isPeriodic()) return false;
    if (!nurbs.isRational()) return true;
    // The comparison is exact. Weights 2, 2, 2, 2 cancel out and count as polynomial, while a
    // difference in the last bit makes the curve rational and sends it to the discretization.
    const double first = nurbs.weightAt(0);
    for (int i = 1; i < nurbs.numWeights(); ++i)
        if (nurbs.weightAt(i) != first) return false;
    return true;
}

com::ComPtr<IUxGeEntity2d> CubicNurbsToBezier(const ge::NurbCurve2d& nurbs, PointBudget& budget) {
    // The caller must have checked the curve with IsPolynomialCubic. The weights are read because
    // getDefinitionData hands them out, but they do not go to the core, which loses nothing as
    // long as they are equal.
    int degree = 0;
    bool rational = false, periodic = false;
    ge::KnotVector knots(kKnotTolerance);
    std::vector<ge::Point2d> controlPoints;
    std::vector<double> weights;
    nurbs.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
    // Three chain points per knot span at the most.
    budget.Take(3 * static_cast<size_t>(knots.length()));
    auto knotArray = CreateCoreObject<IArrayDouble>(CLSID_ArrayDouble);
    for (double knot : knots.values()) Call(knotArray, &IArrayDouble::Add, knot);
    auto core = CreateCoreObject<IUxGeNurbCurve2d>(CLSID_UxGeNurbCurve2d);
    Call(core, &IUxGeNurbCurve2d::set, degree, knotArray.Get(), NewPointArray(controlPoints).Get());
    com::ComPtr<IUxGeBezier> chain;
    Call(core, &IUxGeNurbCurve2d::Convert2Beziers, chain.Put());
    // A conversion that hands out no chain gives null here; AsCurve would raise an error for it.
    return chain ? AsCurve(chain) : nullptr;
}

// Straight cubic spans for a line (S, S, E, E, or S, E, E after what the chain holds) and for
// each segment of a polyline (the chain's last point, P, P).
void AppendLineSpan(std::vector<ge::Point2d>& chain, ge::Point2d s, ge::Point2d e) {
    // A chain of n spans has 3n + 1 points, because neighbours share a point. The start is
    // therefore added to an empty chain alone; otherwise the chain's last point opens the span,
    // and the line is expected to begin there. A line from (0,0) to (3,0) in an empty chain gives
    // (0,0), (0,0), (3,0), (3,0).
    if (chain.empty()) chain.push_back(s);
    chain.insert(chain.end(), {s, e, e});
}

void AppendPolylineSpans(std::vector<ge::Point2d>& chain, const std::vector<ge::Point2d>& points) {
    if (points.size() < 2) return;
    if (chain.empty()) chain.push_back(points.front());
    // The braces copy chain.back() before the insert can move the vector's storage. Points A, B, C
    // in an empty chain give A, A, B, B, B, C, C: two spans in seven points. In a chain that
    // already holds points, the polyline's first point is not used.
    for (size_t i = 1; i < points.size(); ++i) chain.insert(chain.end(), {chain.back(), points[i], points[i]});
}

void AppendChainPoints(IUxGeCompositeCurve2d* composite, std::vector<ge::Point2d>& chain) {
    // Members are taken in order and nested composites in place, so the chain follows the path of
    // the composite from its first member to its last.
    for (const CoreCurve& member : Members(composite)) {
        switch (KindOf(member.Get())) {
        case UxLine2dType: {
            ge::Point2d s, e;
            Call(As<IUxGeLineSeg2d>(member.Get()), &IUxGeLineSeg2d::get, &s.x, &s.y, &e.x, &e.y);
            AppendLineSpan(chain, s, e);
            break;
        }
        case UxPolyline2dType:
            AppendPolylineSpans(chain, PolylinePoints(As<IUxGePolyline2d>(member.Get()).Get()));
            break;
        case UxBezierCurve2dType: {
            const std::vector<ge::Point2d> points = BezierPoints(As<IUxGeBezier>(member.Get()).Get());
            // The first point of a later Bezier is the joint that the chain already holds: four
            // points plus a Bezier of four make seven, which is two spans. An empty list must skip
            // nothing, or the iterator would start past its end.
            const size_t skip = chain.empty() || points.empty() ? 0 : 1;
            chain.insert(chain.end(), points.begin() + static_cast<std::ptrdiff_t>(skip), points.end());
            break;
        }
        case UxCompositeCurve2dType:
            AppendChainPoints(As<IUxGeCompositeCurve2d>(member.Get()).Get(), chain);
            break;
        default:
            break;  // arcs are chains already; points have no span
        }
        // Checked after each member, so the chain can pass the limit by what one member adds
        // before the error is raised. A polyline of n points adds up to 3n - 2.
        if (chain.size() > static_cast<size_t>(kMaxSampleCount))
            Refuse("The conversion would produce too many points.", IID_IUxGeBezier);
    }
}

com::ComPtr<IUxGeEntity2d> CompositeAsOneChain(IUxGeCompositeCurve2d* composite) {
    std::vector<ge::Point2d> points;
    AppendChainPoints(composite, points);
    auto chain = CreateCoreObject<IUxGeBezier>(CLSID_UxGeBezier);
    for (const ge::Point2d& p : points) Call(chain, &IUxGeBezier::Add, p.x, p.y);
    return AsCurve(chain);
}

com::ComPtr<IUxGeEntity2d> CompositeToCore(const ge::CompositeCurve2d& composite, int32_t supportArc,
                                           PointBudget& budget) {
    // The members come over with their arcs intact; the arcs are replaced below when supportArc is
    // 0.
    const com::ComPtr<IUxGeEntity2d> converted = CompositeMembersToCore(composite, budget);
    if (supportArc || !converted) return converted;
    // ArcsToBeziers may rewrite the composite in place or hand back its only member, so from here
    // on outcome is used and converted is not.
    const CoreCurve outcome = ArcsToBeziers(As<IUxGeCurve2d>(converted.Get()).Get());
    if (KindOf(outcome.Get()) != UxCompositeCurve2dType) return outcome;
    const auto chained = As<IUxGeCompositeCurve2d>(outcome.Get());
    // Lines and polylines alone stay a composite. Once a Bezier is among the members, everything
    // is merged into one chain: a line and an arc come out as a single Bezier whose first span is
    // straight.
    if (!CompositeContainsBezier(chained.Get())) return outcome;
    return CompositeAsOneChain(chained.Get());
}

// An arc as the Bezier chain that the core's topology helper makes of it.
template <class Arc>
CoreCurve TopoChain(HRESULT (ITopo::*convert)(Arc*, IUxGeBezier**), IUxGeCurve2d* arc) {
    // Arc is deduced from the ITopo method passed in, so the interface queried from the curve fits
    // that method. A conversion that hands out no chain raises an error in AsCurve.
    com::ComPtr<IUxGeBezier> chain;
    Call(CreateCoreObject<ITopo>(CLSID_Topo), convert, As<Arc>(arc).Get(), chain.Put());
    return AsCurve(chain);
}

// Core to geometry library ---------------------------------------------------------------------

template <class Distance>
bool IsStraightByDistances(Distance distance) {
    // A span counts as straight when its inner control points sit on its ends, either each on the
    // nearer end (S, S, E, E) or crossed over (S, E, S, E). Points spaced evenly along a line,
    // such as 0, 1, 2, 3, do not match and remain a cubic. The distances are asked for lazily,
    // between two and four of them.
    return (distance(0, 1) < kStraightSpan && distance(3, 2) < kStraightSpan) ||
           (distance(0, 2) < kStraightSpan && distance(3, 1) < kStraightSpan);
}

std::unique_ptr<ge::LineSeg2d> LineSegToAcGe(IUxGeLineSeg2d* segment) {
    ge::Point2d s, e;
    Call(segment, &IUxGeLineSeg2d::get, &s.x, &s.y, &e.x, &e.y);
    RequireFinite({s.x, s.y, e.x, e.y}, IID_IUxGeLineSeg2d);
    return std::make_unique<ge::LineSeg2d>(s, e);
}

std::vector<ge::Point2d> FinitePolylinePoints(IUxGePolyline2d* polyline, PointBudget& budget) {
    std::vector<ge::Point2d> points = PolylinePoints(polyline);
    // PolylinePoints limits one list; the budget limits the sum of the lists in the whole request.
    budget.Take(points.size());
    RequireFinite(points, IID_IUxGePolyline2d);
    return points;
}

// The start angle and the end angle as the core arc runs, each read once.
struct ArcReading {
    ge::Point2d center;
    double start = 0.0;
    double end = 0.0;
    bool clockwise = false;
};

template <class Arc>
ArcReading ReadArc(Arc* arc) {
    ArcReading r;
    com::ComPtr<IUxGePoint2d> center;
    Call(arc, &Arc::get_center, center.Put());
    r.center = Coordinates(center.Get());
    VARIANT_BOOL clockwise = VARIANT_FALSE;
    Call(arc, &Arc::get_isClockWise, &clockwise);
    // A value other than VARIANT_FALSE counts as clockwise, not just VARIANT_TRUE.
    r.clockwise = clockwise != VARIANT_FALSE;
    // Both angles come from one call, so they belong to the same normalisation.
    Call(arc, &Arc::NormalizeAngle, &r.start, &r.end);
    return r;
}

// platform/ge keeps its angles increasing: a clockwise arc is given from its end to its start.
double GeStartAngle(const ArcReading& r) { return r.clockwise ? r.end : r.start; }
// For a clockwise arc with start 2 and end 1, GeStartAngle gives 1 and this gives 2.
double GeEndAngle(const ArcReading& r) { return r.clockwise ? r.start : r.end; }

std::unique_ptr<ge::CircArc2d> CircArcToAcGe(IUxGeCircArc2d* arc) {
    const ArcReading r = ReadArc(arc);
    double radius = 0.0;
    Call(arc, &IUxGeCircArc2d::get_radius, &radius);
    RequireFinite({r.center.x, r.center.y, radius, r.start, r.end}, IID_IUxGeCircArc2d);
    auto result = std::make_unique<ge::CircArc2d>();
    // The arc is set up running with increasing angles whatever its direction in the core, and the
    // call below then turns a clockwise one round. A false answer from set becomes an error, so no
    // half-made arc is returned.
    if (!result->set(r.center, radius, GeStartAngle(r), GeEndAngle(r), ge::Vector2d::kXAxis, false))
        Refuse("The circular arc has no shape.", IID_IUxGeCircArc2d);
    if (r.clockwise) result->reverseParam();
    return result;
}

std::unique_ptr<ge::EllipArc2d> EllipArcToAcGe(IUxGeEllipArc2d* arc, bool reverseClockwise) {
    // When reverseClockwise is false, a clockwise arc keeps the increasing angles and so runs from
    // the core arc's end to its start. AppendMemberElements passes true, because members of a
    // composite follow one another and direction counts there; the conversions of a single arc
    // pass false.
    const ArcReading r = ReadArc(arc);
    double major = 0.0, minor = 0.0, rotation = 0.0;
    Call(arc, &IUxGeEllipArc2d::get_majorRadius, &major);
    Call(arc, &IUxGeEllipArc2d::get_minorRadius, &minor);
    Call(arc, &IUxGeEllipArc2d::get_RotateAngle, &rotation);
    RequireFinite({r.center.x, r.center.y, major, minor, rotation, r.start, r.end}, IID_IUxGeEllipArc2d);
    // Two unit vectors a quarter turn apart, the minor one counterclockwise from the major one: a
    // rotation of 0 gives (1, 0) and, up to rounding, (0, 1). The radii are passed separately.
    const ge::Vector2d majorAxis{std::cos(rotation), std::sin(rotation)};
    const ge::Vector2d minorAxis{std::cos(rotation + kPi / 2), std::sin(rotation + kPi / 2)};
    auto result = std::make_unique<ge::EllipArc2d>();
    if (!result->set(r.center, majorAxis, minorAxis, major, minor, GeStartAngle(r), GeEndAngle(r)))
        Refuse("The elliptical arc has no shape.", IID_IUxGeEllipArc2d);
    if (r.clockwise && reverseClockwise) result->reverseParam();
    return result;
}

std::unique_ptr<ge::Curve2d> BezierToAcGe(IUxGeBezier* bezier, PointBudget& budget) {
    const std::vector<ge::Point2d> points = BezierPoints(bezier);
    budget.Take(points.size());
    RequireFinite(points, IID_IUxGeBezier);
    std::vector<ge::CurvePtr> spans;
    spans.reserve(points.size() >= 4 ? (points.size() - 1) / 3 : 0);
    // Span k starts at point 3k and shares its last point with the next span, so seven points give
    // spans at 0 and 3. Points that do not fill a span are dropped: six points give one span. The
    // size test comes first because size() - 1 would wrap round for an empty list.
    for (size_t k = 0; points.size() >= 4 && k < (points.size() - 1) / 3; ++k) {
        const ge::Point2d* p = &points[3 * k];
        const bool straight = IsStraightByDistances([p](int i, int j) { return p[i].distanceTo(p[j]); });
        spans.push_back(CubicSpanToAcGe(p[0], p[1], p[2], p[3], straight));
    }
    // One span is returned as the segment or cubic itself. With fewer than four points there is no
    // span, and the result is an empty composite rather than null.
    if (spans.size() == 1) return std::move(spans.front());
    return std::make_unique<ge::CompositeCurve2d>(std::move(spans));
}

// Declared ahead because CompositeToAcGe and CurveToAcGe call each other.
std::unique_ptr<ge::Curve2d> CurveToAcGe(IUxGeEntity2d* curve, PointBudget& budget);

// A element that is a composite (a chain of several spans) gives its members one by one.
void AppendElement(std::unique_ptr<ge::Curve2d> element, std::vector<ge::CurvePtr>& elements) {
    if (element->type() != ge::EntityId::kCompositeCrv2d) {
        elements.push_back(std::move(element));
        return;
    }
    // The members are moved out and the emptied composite is destroyed on return. One level is
    // enough, since the chains passed in hold just segments and cubic spans.
    for (ge::CurvePtr& member : static_cast<ge::CompositeCurve2d&>(*element).takeCurves())
        elements.push_back(std::move(member));
}

void AppendMemberElements(IUxGeCompositeCurve2d* composite, std::vector<ge::CurvePtr>& elements, PointBudget& budget) {
    for (const CoreCurve& member : Members(composite)) {
        switch (KindOf(member.Get())) {
        case UxLine2dType:
            budget.Take(2);
            elements.push_back(LineSegToAcGe(As<IUxGeLineSeg2d>(member.Get()).Get()));
            break;
        case UxPolyline2dType: {
            const auto points = FinitePolylinePoints(As<IUxGePolyline2d>(member.Get()).Get(), budget);
            // Inside a composite a polyline is broken into separate segments, n points giving n -
            // 1 of them. A polyline of one point or none adds nothing.
            for (size_t i = 1; i < points.size(); ++i)
                elements.push_back(std::make_unique<ge::LineSeg2d>(points[i - 1], points[i]));
            break;
        }
        case UxCircArc2dType:
            budget.Take(2);
            elements.push_back(CircArcToAcGe(As<IUxGeCircArc2d>(member.Get()).Get()));
            break;
        case UxEllipArc2dType:
            budget.Take(2);
            elements.push_back(EllipArcToAcGe(As<IUxGeEllipArc2d>(member.Get()).Get(), true));
            break;
        case UxBezierCurve2dType:
            AppendElement(BezierToAcGe(As<IUxGeBezier>(member.Get()).Get(), budget), elements);
            break;
        case UxCompositeCurve2dType:
            AppendMemberElements(As<IUxGeCompositeCurve2d>(member.Get()).Get(), elements, budget);
            break;
        default:
            break;  // points and NURBS curves have no conversion
        }
    }
}

std::unique_ptr<ge::Curve2d> CompositeToAcGe(IUxGeCompositeCurve2d* composite, PointBudget& budget) {
    const std::vector<CoreCurve> members = Members(composite);
    // A single member is converted as if it stood alone: a polyline stays a polyline instead of
    // becoming segments, and a kind without a conversion gives null.
    if (members.size() == 1) return CurveToAcGe(members.front().Get(), budget);
    std::vector<ge::CurvePtr> elements;
    AppendMemberElements(composite, elements, budget);
    // A composite without convertible members gives an empty composite, not null.
    return std::make_unique<ge::CompositeCurve2d>(std::move(elements));
}

std::unique_ptr<ge::Curve2d> CurveToAcGe(IUxGeEntity2d* curve, PointBudget& budget) {
    // KindOf raises an error for a null curve, so the public functions test for null before coming
    // here. The kind decides which interface is queried, and As raises an error if the object does
    // not have it.
    switch (KindOf(curve)) {
    case UxLine2dType:
        return LineSegToAcGe(As<IUxGeLineSeg2d>(curve).Get());
    case UxPolyline2dType:
        return std::make_unique<ge::Polyline2d>(FinitePolylinePoints(As<IUxGePolyline2d>(curve).Get(), budget));
    case UxCircArc2dType:
        return CircArcToAcGe(As<IUxGeCircArc2d>(curve).Get());
    case UxEllipArc2dType:
        return EllipArcToAcGe(As<IUxGeEllipArc2d>(curve).Get(), false);
    case UxBezierCurve2dType:
        return BezierToAcGe(As<IUxGeBezier>(curve).Get(), budget);
    case UxCompositeCurve2dType:
        return CompositeToAcGe(As<IUxGeCompositeCurve2d>(curve).Get(), budget);
    default:
        return nullptr;  // points, NURBS curves and envelopes
    }
}

}  // namespace

// Geometry library to core -------------------------------------------------------------------------

com::ComPtr<IUxGePoint2d> AcGePointToCore(const ge::Point2d& point) { return NewPoint(point); }

com::ComPtr<IUxGeCurve2d> AcGeCircArcToCore(const ge::CircArc2d& arc) {
    // Angles run from the reference vector, turned one way or the other by the direction; the
    // core measures them from the x axis.
    const double reference = arc.refVec().angle();
    const double sign = arc.isClockWise() ? -1.0 : 1.0;
    auto core = CreateCoreObject<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    // With a reference angle of 0, a clockwise arc from 0 to pi/2 is handed over as 0 and -pi/2,
    // together with the clockwise flag.
    Call(core, &IUxGeCircArc2d::set, NewPoint(arc.center()).Get(), arc.radius(), reference + sign * arc.startAng(),
         reference + sign * arc.endAng(), nullptr, ToVariantBool(arc.isClockWise()));
    return AsCurve(core);
}

com::ComPtr<IUxGeCurve2d> AcGeEllipArcToCore(const ge::EllipArc2d& arc) {
    double axis = arc.majorAxis().angle();
    double start = arc.startAng(), end = arc.endAng();
    // A clockwise arc is described from the opposite end of the major axis with mirrored angles,
    // which keeps its points. Axis 0, start 0 and end pi/2 become axis -pi, start pi and end pi/2:
    // the start still lies in direction -pi + pi = 0, and the end lies at -pi/2, a quarter turn
    // clockwise.
    if (arc.isClockWise()) {
        start = kPi - start;
        end = kPi - end;
        axis -= kPi;
    }
    auto core = CreateCoreObject<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    Call(core, &IUxGeEllipArc2d::setCenterAxisAngle, NewPoint(arc.center()).Get(), axis, arc.majorRadius(),
         arc.minorRadius(), start, end, ToVariantBool(arc.isClockWise()));
    return AsCurve(core);
}

com::ComPtr<IUxGeCurve2d> AcGeLineSegToCore(const ge::LineSeg2d& segment) {
    const ge::Point2d s = segment.startPoint(), e = segment.endPoint();
    auto core = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    Call(core, &IUxGeLineSeg2d::set, s.x, s.y, e.x, e.y);
    return AsCurve(core);
}

com::ComPtr<IUxGeCurve2d> AcGePolylineToCore(const ge::Polyline2d& polyline) {
    PointBudget budget;
    // Gives null for fewer than two points; the single point is handled in AcGeCurveToCore alone.
    return PolylineToCore(polyline, budget);
}

com::ComPtr<IUxGeEntity2d> AcGeCurvesToCoreEntity(const ge::CompositeCurve2d& composite) {
    PointBudget budget;
    // Arcs stay arcs here, and no Bezier chain is built. The result is null when no member could
    // be converted.
    return CompositeMembersToCore(composite, budget);
}

com::ComPtr<IUxGeEntity2d> AcGeCurveToCore(const ge::Curve2d* curve, int32_t supportArc) {
    if (!curve) return nullptr;
    PointBudget budget;
    switch (curve->type()) {
    case ge::EntityId::kCircArc2d: {
        const CoreCurve arc = AcGeCircArcToCore(static_cast<const ge::CircArc2d&>(*curve));
        // The core arc is made in either case; without arc support it serves as the input from
        // which the Bezier chain is built.
        return supportArc ? arc : ArcsToBeziers(arc.Get());
    }
    case ge::EntityId::kEllipArc2d: {
        const CoreCurve arc = AcGeEllipArcToCore(static_cast<const ge::EllipArc2d&>(*curve));
        return supportArc ? arc : ArcsToBeziers(arc.Get());
    }
    case ge::EntityId::kLineSeg2d:
        return AcGeLineSegToCore(static_cast<const ge::LineSeg2d&>(*curve));
    case ge::EntityId::kPolyline2d: {
        const auto& polyline = static_cast<const ge::Polyline2d&>(*curve);
        // One fit point becomes a core point, so the result of this function is an entity and not
        // necessarily a curve. A polyline without points goes on to PolylineToCore and gives null.
        if (polyline.numFitPoints() == 1) return QueryCore<IUxGeEntity2d>(AcGePointToCore(polyline.fitPointAt(0)));
        return PolylineToCore(polyline, budget);
    }
    case ge::EntityId::kNurbCurve2d: {
        const auto& nurbs = static_cast<const ge::NurbCurve2d&>(*curve);
        // A polynomial cubic goes to the core's own Bezier conversion; another degree, unequal
        // weights or a periodic curve is discretized into polylines.
        if (IsPolynomialCubic(nurbs)) return CubicNurbsToBezier(nurbs, budget);
        return OneCurveOrComposite(DiscretizedToCore(*curve, budget));
    }
    case ge::EntityId::kCompositeCrv2d:
        return CompositeToCore(static_cast<const ge::CompositeCurve2d&>(*curve), supportArc, budget);
    default:
        return OneCurveOrComposite(DiscretizedToCore(*curve, budget));
    }
}

// Core to core --------------------------------------------------------------------------------------

com::ComPtr<IUxGeCurve2d> ArcsToBeziers(IUxGeCurve2d* curve) {
    if (!curve) return nullptr;
    switch (KindOf(curve)) {
    case UxCircArc2dType:
        return TopoChain(&ITopo::ConvertCircle2Bezier, curve);
    case UxEllipArc2dType:
        return TopoChain(&ITopo::ConvertEllipse2Bezier, curve);
    case UxCompositeCurve2dType: {
        const auto composite = As<IUxGeCompositeCurve2d>(curve);
        std::vector<CoreCurve> converted;
        // The members are read and converted before the composite is emptied, and the vector holds
        // references that keep them alive meanwhile. A nested composite is rewritten in place by
        // the same call.
        for (const CoreCurve& member : Members(composite.Get())) converted.push_back(ArcsToBeziers(member.Get()));
        // Runs by the composite's own count rather than by the size of converted, because Members
        // leaves out nulls that also have to be removed.
        for (LONG i = MemberCount(composite.Get()); i > 0; --i)
            Call(composite, &IUxGeCompositeCurve2d::DeleteBeginCurve);
        // The only member is returned in place of the composite, which stays empty. Callers must
        // therefore go on with the returned curve and not with the one they passed in.
        if (converted.size() == 1) return converted.front();
        for (const CoreCurve& member : converted) AddMember(composite.Get(), member.Get());
        NormalizeComposite(composite.Get());
        return CoreCurve(curve);
    }
    default:
        // A curve without arcs to convert comes back as the same object, not as a copy.
        return CoreCurve(curve);
    }
}

int32_t CompositeContainsBezier(IUxGeCompositeCurve2d* composite) {
    if (!composite) return 0;
    for (const CoreCurve& member : Members(composite)) {
        // A nested composite is searched through its members. For another member the answer
        // depends on whether it offers IUxGeBezier, not on the kind it reports. The search ends at
        // the first hit.
        if (KindOf(member.Get()) == UxCompositeCurve2dType) {
            if (CompositeContainsBezier(As<IUxGeCompositeCurve2d>(member.Get()).Get())) return 1;
        } else if (member.As<IUxGeBezier>()) {
            return 1;
        }
    }
    return 0;
}

bool SamePointPairs(const ge::Point2d& a, const ge::Point2d& b, const ge::Point2d& c, const ge::Point2d& d) {
    const auto same = [](const ge::Point2d& p, const ge::Point2d& q) {
        // Each axis is compared separately: points 9e-7 apart in both x and y count as the same,
        // although their distance is about 1.27e-6.
        return std::fabs(p.x - q.x) < kSamePoint && std::fabs(p.y - q.y) < kSamePoint;
    };
    // The pairs match as a with b and c with d, or as a with c and b with d. For the four points
    // of a cubic span, these are the pairings that IsStraightByDistances tests.
    return (same(a, b) && same(c, d)) || (same(a, c) && same(b, d));
}

// Core to geometry library --------------------------------------------------------------------------

std::unique_ptr<ge::Curve2d> CoreCurveToAcGe(com::ComPtr<IUxGeEntity2d> curve) {
    // Null gives null, and so does a kind that has no conversion, so a null result does not tell
    // the two apart.
    if (!curve) return nullptr;
    PointBudget budget;
    return CurveToAcGe(curve.Get(), budget);
}

std::unique_ptr<ge::LineSeg2d> CoreLineSegToAcGe(com::ComPtr<IUxGeLineSeg2d> segment) {
    // A segment has a fixed size, so no budget is needed; numbers that are not finite still raise
    // an error.
    return segment ? LineSegToAcGe(segment.Get()) : nullptr;
}

std::unique_ptr<ge::CircArc2d> CoreCircArcToAcGe(com::ComPtr<IUxGeCircArc2d> arc) {
    return arc ? CircArcToAcGe(arc.Get()) : nullptr;
}

std::unique_ptr<ge::EllipArc2d> CoreEllipArcToAcGe(com::ComPtr<IUxGeEllipArc2d> arc) {
    // A clockwise arc comes out with increasing angles and is not turned round, unlike one
    // converted by CoreCircArcToAcGe.
    return arc ? EllipArcToAcGe(arc.Get(), false) : nullptr;
}

std::unique_ptr<ge::Polyline2d> CorePolylineToAcGe(com::ComPtr<IUxGePolyline2d> polyline) {
    if (!polyline) return nullptr;
    PointBudget budget;
    // A polyline of one point or none is passed on as it is; the minimum of two points applies
    // just on the way to the core.
    return std::make_unique<ge::Polyline2d>(FinitePolylinePoints(polyline.Get(), budget));
}

std::unique_ptr<ge::Curve2d> CoreBezierToAcGe(com::ComPtr<IUxGeBezier> bezier) {
    if (!bezier) return nullptr;
    PointBudget budget;
    // The result is a segment, a cubic curve or a composite, depending on the number of spans and
    // their shape.
    return BezierToAcGe(bezier.Get(), budget);
}

std::unique_ptr<ge::Curve2d> CoreCompositeToAcGe(com::ComPtr<IUxGeCompositeCurve2d> composite) {
    if (!composite) return nullptr;
    PointBudget budget;
    return CompositeToAcGe(composite.Get(), budget);
}

ge::CurvePtr CubicSpanToAcGe(const ge::Point2d& p0, const ge::Point2d& p1, const ge::Point2d& p2, const ge::Point2d& p3,
                             bool straight) {
    // The caller decides what is straight; the inner points are dropped without being looked at.
    if (straight) return std::make_unique<ge::LineSeg2d>(p0, p3);
    // One knot vector for every span (the readers convert glyph outlines by the thousand).
    static const auto knots =
        std::make_shared<const ge::KnotVector>(std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}, kKnotTolerance);
    // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. The ends are repeated four times,
    // so the curve starts at p0 and ends at p3. The knot vector is shared between curves and is
    // const, so none of them can change it for the others.
    const std::array<ge::Point2d, 4> points{p0, p1, p2, p3};
    return std::make_unique<ge::NurbCurve2d>(3, knots, std::span<const ge::Point2d>(points));
}

int32_t IsStraightCubicSpan(IUxGePoint2d* p0, IUxGePoint2d* p1, IUxGePoint2d* p2, IUxGePoint2d* p3) {
    IUxGePoint2d* const p[] = {p0, p1, p2, p3};
    // Uses the same test as BezierToAcGe, with the distances measured by the core points
    // themselves. A failing distance call raises an error instead of counting as not straight.
    return IsStraightByDistances([&p](int i, int j) {
        double distance = 0.0;
        Call(p[i], &IUxGePoint2d::distanceTo, p[j], &distance);
        return distance;
    })
               ? 1
               : 0;
}

}  // namespace kestrix
