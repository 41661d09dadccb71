/*
 * Shared building blocks for curve classes: tolerant measuring and parameter snapping, locating a
 * point on a segment, and operations that create new points, arrays, sets and curves. The
 * measuring functions answer with plain values or an empty optional. The creating ones return an
 * HRESULT through an out parameter, which most of them null before the work starts so that a
 * failure leaves no stale pointer. Offsetting runs in platform/ge and converts the results back,
 * while splitting goes through the curve's own methods.
 */
#include "core/geometry/CurveOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/base/ResultHelpers.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"

namespace ux {

double DistanceBetween(ge::Point2d a, ge::Point2d b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DirectionAngle(ge::Point2d from, ge::Point2d to) {
    if (DistanceBetween(from, to) <= kParamSnap) return 0.0;
    return ge::Vector2d(to.x - from.x, to.y - from.y).angle();
}

// With last = 5, −0.0000005 gives 0, 5.0000005 gives 5 and 5.1 gives nothing.
std::optional<double> SnapParam(double param, double last) {
    if (std::fabs(param) <= kParamSnap) return 0.0;
    if (std::fabs(param - last) <= kParamSnap) return last;
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(param >= 0.0 && param <= last)) return std::nullopt;
    return param;
}

bool InBoxGrownBy(const Box& box, ge::Point2d point, double margin) {
    return point.x >= box.xMin - margin && point.x <= box.xMax + margin && point.y >= box.yMin - margin &&
           point.y <= box.yMax + margin;
}

namespace {

// The fraction along a to b of the foot of the perpendicular from the point, when the point lies
// within tol of the line and the foot on the segment.
std::optional<double> ParamOfFoot(ge::Point2d a, ge::Point2d b, ge::Point2d point, double tol) {
    const ge::Point2d ab{b.x - a.x, b.y - a.y}, ap{point.x - a.x, point.y - a.y};
    const double lengthSquared = ab.x * ab.x + ab.y * ab.y;
    // The cross product over the length is the distance from the line. For a = (0, 0), b = (10, 0)
    // and the point (4, 0.5) it is 5 / 10 = 0.5, and the dot product below gives t = 40 / 100 =
    // 0.4. The caller must rule out coinciding ends, which would divide by zero.
    const double offLine = std::fabs(ab.x * ap.y - ab.y * ap.x) / std::sqrt(lengthSquared);
    if (!(offLine <= tol)) return std::nullopt;
    const double t = (ab.x * ap.x + ab.y * ap.y) / lengthSquared;
    if (!(t >= 0.0 && t <= 1.0)) return std::nullopt;
    return t;
}

}  // namespace

std::optional<double> ParamNearSegment(ge::Point2d a, ge::Point2d b, ge::Point2d point, double tol) {
    const Box box{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
    if (!InBoxGrownBy(box, point, tol)) return std::nullopt;
    if (DistanceBetween(point, a) <= tol) return 0.0;
    if (DistanceBetween(point, b) <= tol) return 1.0;
    // Comes after the end tests, so a very short segment can still answer 0 or 1, and before
    // ParamOfFoot, which needs a length to divide by.
    if (std::fabs(a.x - b.x) < kParamSnap && std::fabs(a.y - b.y) < kParamSnap) return std::nullopt;
    return ParamOfFoot(a, b, point, tol);
}

HRESULT CreatePointOrFalse(ge::Point2d xy, IUxGePoint2d** result) {
    if (!result) return E_POINTER;
    const HRESULT hr = UxGePoint2d::Create(xy, result);
    // Only running out of memory becomes S_FALSE; other failures pass through unchanged.
    return hr == E_OUTOFMEMORY ? S_FALSE : hr;
}

HRESULT CreateSamplePoints(const ge::Curve2d& curve, LONG numSample, IUxGePoint2dArray** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return com::GuardCall(
        [&] { return UxGePoint2dArray::Create(FromAcGePoints(curve.getSamplePoints(numSample)), result); });
}

HRESULT DensifyCount(double length, double step, LONG* count) {
    if (!(step > 0.0)) return E_INVALIDARG;
    const double n = std::trunc(length / step);
    // Checked before the cast, since converting a double outside LONG's range is undefined; a NaN
    // length is refused here as well. Length 10 with step 3 gives 3 points, with step 8 the
    // quotient truncates to 1 and gives 2.
    if (!(n <= std::numeric_limits<LONG>::max())) return E_INVALIDARG;
    *count = n > 1.0 ? static_cast<LONG>(n) : 2;
    return S_OK;
}

namespace {

ge::OffsetCrvExtType ExtensionOf(BufferType type) {
    switch (type) {
    case BufferChamfer:
        return ge::OffsetCrvExtType::kChamfer;
    case BufferExtern:
        return ge::OffsetCrvExtType::kExtend;
    default:
        return ge::OffsetCrvExtType::kFillet;
    }
}

}  // namespace

HRESULT CreateSetOf(std::span<const com::ComPtr<IUxGeCurve2d>> members, ISet** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    const com::ComPtr<ISet> set = CreateSetObject();
    if (!set) return E_OUTOFMEMORY;
    for (const auto& member : members) {
        const HRESULT hr = set->Add(member.As<IUnknown>().Get());
        if (FAILED(hr)) return hr;
    }
    return set.CopyTo(result);
}

// Success does not mean that a cut was made: a length outside the curve, or a cut without exactly
// two parts, can return a success code with both pieces null. Callers must test the pieces.
HRESULT SplitAtLength(IUxGeCurve2d* curve, double length, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    if (!piece1 || !piece2) return E_POINTER;
    *piece1 = nullptr;
    *piece2 = nullptr;
    double total = 0.0, param = -1.0;
    HRESULT hr = curve->get_length(&total);
    if (FAILED(hr) || !(length > 0.0 && length < total)) return hr;
    hr = curve->GetParamByLength(length, &param);
    // param starts at −1, so a call that succeeds without setting it also stops here.
    if (FAILED(hr) || !(param >= 0.0)) return hr;
    com::ComPtr<ISet> cut;
    hr = curve->SplitCurveByParamOfPoint(param, cut.Put());
    LONG count = 0;
    if (FAILED(hr) || !cut || FAILED(cut->get_Count(&count)) || count != 2) return hr;
    com::ComPtr<IUnknown> first, second;
    cut->GetAt(0, first.Put());
    cut->GetAt(1, second.Put());
    auto firstCurve = first.As<IUxGeCurve2d>(), secondCurve = second.As<IUxGeCurve2d>();
    // Both parts are checked before either is detached, so the caller receives two pieces or none.
    if (!firstCurve || !secondCurve) return S_OK;
    *piece1 = firstCurve.Detach();
    *piece2 = secondCurve.Detach();
    return S_OK;
}

HRESULT BufferCurve(const ge::Curve2d& curve, double dis, BufferType type, IUxGeTol* tol, ISet** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return com::GuardCall([&] {
        std::vector<ge::CurvePtr> offsets;
        curve.getTrimmedOffset(dis, offsets, ExtensionOf(type), MakeAcGeTol(tol));
        std::vector<com::ComPtr<IUxGeCurve2d>> converted;
        for (const ge::CurvePtr& offset : offsets)
            if (auto ours = ConvertAcGeToUxCurve(offset.get())) converted.push_back(std::move(ours));
        return CreateSetOf(converted, result);
    });
}

}  // namespace ux
