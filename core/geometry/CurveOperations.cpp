#include "core/geometry/CurveOperations.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/geometry/GeometryBridge.h"
#include "core/geometry/ResultHelpers.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"

namespace ux {

double DirectionAngle(plane::Xy from, plane::Xy to) {
    const plane::Xy way{to.x - from.x, to.y - from.y};
    if (std::hypot(way.x, way.y) <= kParamSnap) return 0.0;
    return plane::DirectionAngle(way);
}

std::optional<double> SnapParam(double param, double last) {
    if (std::fabs(param) <= kParamSnap) return 0.0;
    if (std::fabs(param - last) <= kParamSnap) return last;
    if (!(param >= 0.0 && param <= last)) return std::nullopt;
    return param;
}

std::optional<double> ParamOnSegment(plane::Xy a, plane::Xy b, plane::Xy point, double tol) {
    const plane::Xy ab{b.x - a.x, b.y - a.y}, ap{point.x - a.x, point.y - a.y};
    if (std::fabs(ab.x) < kParamSnap && std::fabs(ab.y) < kParamSnap) return std::nullopt;
    const double lengthSquared = ab.x * ab.x + ab.y * ab.y;
    const double offLine = std::fabs(ab.x * ap.y - ab.y * ap.x) / std::sqrt(lengthSquared);
    if (!(offLine <= tol)) return std::nullopt;
    const double t = (ab.x * ap.x + ab.y * ap.y) / lengthSquared;
    if (!(t >= 0.0 && t <= 1.0)) return std::nullopt;
    return t;
}

HRESULT CreatePointOrFalse(plane::Xy xy, IUxGePoint2d** result) {
    if (!result) return E_POINTER;
    const HRESULT hr = UxGePoint2d::Create(xy, result);
    return hr == E_OUTOFMEMORY ? S_FALSE : hr;
}

HRESULT CreateSamplePoints(const ge::Curve2d& curve, LONG numSample, IUxGePoint2dArray** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return com::GuardCall([&] {
        return UxGePoint2dArray::Create(FromAcGePoints(curve.getSamplePoints(numSample)), result);
    });
}

HRESULT DensifyCount(double length, double step, LONG* count) {
    if (!(step > 0.0)) return E_INVALIDARG;
    const double n = std::trunc(length / step);
    if (!(n <= std::numeric_limits<LONG>::max())) return E_INVALIDARG;
    *count = n > 1.0 ? static_cast<LONG>(n) : 2;
    return S_OK;
}

namespace {

ge::OffsetCrvExtType ExtensionOf(BufferType type) {
    switch (type) {
        case BufferChamfer: return ge::OffsetCrvExtType::kChamfer;
        case BufferExtern: return ge::OffsetCrvExtType::kExtend;
        default: return ge::OffsetCrvExtType::kFillet;
    }
}

}  // namespace

HRESULT BufferCurve(const ge::Curve2d& curve, double dis, BufferType type, IUxGeTol* tol, ISet** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return com::GuardCall([&] {
        const com::ComPtr<ISet> set = CreateSetObject();
        if (!set) return E_OUTOFMEMORY;
        std::vector<ge::CurvePtr> offsets;
        curve.getTrimmedOffset(dis, offsets, ExtensionOf(type), MakeAcGeTol(tol));
        for (const ge::CurvePtr& offset : offsets) {
            const com::ComPtr<IUxGeCurve2d> converted = ConvertAcGeToUxCurve(offset.get());
            if (!converted) continue;
            const HRESULT hr = set->Add(converted.As<IUnknown>().Get());
            if (FAILED(hr)) return hr;
        }
        return set.CopyTo(result);
    });
}

}  // namespace ux
