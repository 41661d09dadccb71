/*
 * Turns counted core collections into vectors of points or curves, and builds core points and
 * point arrays from plain values. Reading a list takes the count first and then one item per
 * index, unless the object offers an interface that hands over the whole list in one call. Point
 * lists are held against kMaxSampleCount; composite members and split pieces are not. Nothing is
 * kept between calls, and the ComPtr locals release their objects when Call throws half way.
 */
#include "commands/base/geometry/CoreGeometryAccess.h"

#include "commands/base/geometry/GeometryTypes.h"
#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/PointListInterfaces.h"

namespace kestrix {

namespace {

// Refuses a list that is about to be read whole when it holds too many points.
void CheckCount(size_t count, REFIID iid) {
    // A list of exactly kMaxSampleCount points still passes.
    if (count > static_cast<size_t>(kMaxSampleCount))
        throw com::ComError(E_INVALIDARG, iid, "The curve holds too many points.");
}

// The point count of a list that is about to be read whole.
LONG CheckedCount(LONG count, REFIID iid) {
    // A negative count must become 0 before the cast: as a size_t, -1 would be a huge number and
    // raise the error instead of reading as an empty list.
    if (count < 0) return 0;
    CheckCount(static_cast<size_t>(count), iid);
    return count;
}

// Every point of a list read through its count and its point at an index.
template <class List>
std::vector<ge::Point2d> ReadPointList(List* list, HRESULT (List::*count)(LONG*),
                                       HRESULT (List::*pointAt)(LONG, IUxGePoint2d**)) {
    LONG n = 0;
    Call(list, count, &n);
    std::vector<ge::Point2d> points;
    // The check runs before the allocation, so a huge count raises an error instead of reserving
    // memory. For a negative count nothing is reserved and the loop below does not run.
    points.reserve(static_cast<size_t>(CheckedCount(n, List::iid)));
    for (LONG i = 0; i < n; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        Call(list, pointAt, i, point.Put());
        points.push_back(Coordinates(point.Get()));
    }
    return points;
}

}  // namespace

UXGEOTYPE KindOf(IUxGeEntity2d* entity) {
    UXGEOTYPE kind = UxPointEnt2dType;
    Call(entity, &IUxGeEntity2d::get_type, &kind);
    return kind;
}

ge::Point2d Coordinates(IUxGePoint2d* point) {
    ge::Point2d p;
    Call(point, &IUxGePoint2d::get, &p.x, &p.y);
    return p;
}

com::ComPtr<IUxGePoint2d> NewPoint(ge::Point2d p) {
    auto point = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(point, &IUxGePoint2d::set, p.x, p.y);
    return point;
}

com::ComPtr<IUxGePoint2dArray> NewPointArray(const std::vector<ge::Point2d>& points) {
    auto array = CreateCoreObject<IUxGePoint2dArray>(CLSID_UxGePoint2dArray);
    for (const ge::Point2d& p : points) Call(array, &IUxGePoint2dArray::AddXY, p.x, p.y);
    return array;
}

com::ComPtr<IUxGePoint2d> StartPointOf(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGePoint2d> point;
    VARIANT_BOOL has = VARIANT_FALSE;
    // The flag is needed for the call but not passed on: callers recognise a missing point by the
    // null pointer.
    Call(curve, &IUxGeCurve2d::hasStartPoint, point.Put(), &has);
    return point;
}

com::ComPtr<IUxGePoint2d> EndPointOf(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGePoint2d> point;
    VARIANT_BOOL has = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::hasEndPoint, point.Put(), &has);
    return point;
}

ge::Point2d StartOf(IUxGeCurve2d* curve) { return Coordinates(StartPointOf(curve).Get()); }
ge::Point2d EndOf(IUxGeCurve2d* curve) { return Coordinates(EndPointOf(curve).Get()); }

LONG MemberCount(IUxGeCompositeCurve2d* composite) {
    LONG count = 0;
    Call(composite, &IUxGeCompositeCurve2d::GetCount, &count);
    return count;
}

CoreCurve Member(IUxGeCompositeCurve2d* composite, LONG index) {
    CoreCurve member;
    Call(composite, &IUxGeCompositeCurve2d::GetCurve, index, member.Put());
    return member;
}

std::vector<CoreCurve> Members(IUxGeCompositeCurve2d* composite) {
    std::vector<CoreCurve> members;
    const LONG count = MemberCount(composite);
    // Nulls are skipped, so the result can be shorter than MemberCount, and an index into it need
    // not match the composite's own index.
    for (LONG i = 0; i < count; ++i)
        if (CoreCurve member = Member(composite, i)) members.push_back(std::move(member));
    return members;
}

void AddMember(IUxGeCompositeCurve2d* composite, IUxGeCurve2d* curve) {
    VARIANT_BOOL added = VARIANT_FALSE;
    Call(composite, &IUxGeCompositeCurve2d::AddCurve, curve, &added);
}

void NormalizeComposite(IUxGeCompositeCurve2d* composite) {
    VARIANT_BOOL done = VARIANT_FALSE;
    Call(composite, &IUxGeCompositeCurve2d::Normalize, &done);
}

std::vector<CoreCurve> PiecesAt(IUxGeCurve2d* curve, double param) {
    com::ComPtr<ISet> pieces;
    Call(curve, &IUxGeCurve2d::SplitCurveByParamOfPoint, param, pieces.Put());
    std::vector<CoreCurve> result;
    LONG count = 0;
    // Without a set the count stays 0 and the result is empty.
    if (pieces) Call(pieces, &ISet::get_Count, &count);
    for (LONG k = 0; k < count; ++k) {
        com::ComPtr<IUnknown> piece;
        Call(pieces, &ISet::GetAt, k, piece.Put());
        if (const auto asCurve = piece.As<IUxGeCurve2d>()) result.push_back(asCurve);
    }
    return result;
}

std::vector<ge::Point2d> PolylinePoints(IUxGePolyline2d* polyline) {
    // A null polyline leaves whole null and goes to ReadPointList, whose first Call raises the
    // error.
    const auto whole = polyline ? com::ComPtr<IUxGePolyline2d>(polyline).As<IUxGePolylinePoints>() : nullptr;
    if (!whole) return ReadPointList(polyline, &IUxGePolyline2d::numFitPoints, &IUxGePolyline2d::fitPointAt);
    LONG count = 0;
    // The first call has no buffer and asks just for the count; the second fills a buffer of two
    // doubles per point. Three points need six doubles, and the capacity passed is 3.
    Call(whole, &IUxGePolylinePoints::GetPoints, nullptr, 0, &count);
    std::vector<double> xy(2 * static_cast<size_t>(CheckedCount(count, IUxGePolyline2d::iid)));
    Call(whole, &IUxGePolylinePoints::GetPoints, xy.data(), static_cast<LONG>(xy.size() / 2), &count);
    std::vector<ge::Point2d> points;
    points.reserve(xy.size() / 2);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) points.emplace_back(xy[i], xy[i + 1]);
    return points;
}

std::vector<ge::Point2d> BezierPoints(IUxGeBezier* bezier) {
    // A chain of the core hands its points over at once; another one is read point by point.
    if (const auto list = com::ComPtr<IUxGeBezier>(bezier).As<IUxGePointList>()) {
        std::vector<ge::Point2d> points;
        Call(list, &IUxGePointList::CopyPoints, points);
        // The count is known here once the vector is filled, so this path applies the limit after
        // the copy.
        CheckCount(points.size(), IID_IUxGeBezier);
        return points;
    }
    return ReadPointList(bezier, &IUxGeBezier::GetCount, &IUxGeBezier::GetPoint);
}

}  // namespace kestrix
