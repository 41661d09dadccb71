#include "core/geometry/Topo.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/geometry/ResultHelpers.h"
#include "core/geometry/SegmentRectangle.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/geometry/UxGePoint2dArray.h"

namespace ux {

namespace {

// Densify's step for the rectangle test; with only-nonlinear the curves hand out their own
// vertices and the step matters only to curves that are sampled anyway.
constexpr double kTestStep = 0.1;

bool Inside(const Box& inner, const Box& outer) {
    return inner.xMin >= outer.xMin && inner.xMax <= outer.xMax && inner.yMin >= outer.yMin &&
           inner.yMax <= outer.yMax;
}

// The curve's bound, when it has one.
bool BoundOf(IUxGeCurve2d* curve, com::ComPtr<IUxGeBound2d>* bound, Box* box) {
    return SUCCEEDED(curve->boundBlock(bound->Put())) && *bound && SUCCEEDED(ReadBox(bound->Get(), box));
}

// Whether one of the segments between consecutive points of the curve's Densify meets the
// rectangle.
bool DensifiedPathMeets(IUxGeCurve2d* curve, const Box& rect) {
    com::ComPtr<IUxGePoint2dArray> array;
    std::vector<plane::Xy> points;
    if (FAILED(curve->Densify(kTestStep, VARIANT_TRUE, array.Put())) || !array ||
        FAILED(ReadPoints(array.Get(), &points)))
        return false;
    for (size_t i = 1; i < points.size(); ++i)
        if (SegmentIntersectsRect(rect, points[i - 1], points[i])) return true;
    return false;
}

}  // namespace

HRESULT Topo::GetIsIntersectBound(IUxGeCurve2d* pCurve, IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pCurve || !pBound) return E_INVALIDARG;
    return com::GuardCall([&] {
        com::ComPtr<IUxGeBound2d> curveBound;
        Box curveBox, rect;
        VARIANT_BOOL overlaps = VARIANT_FALSE;
        if (!BoundOf(pCurve, &curveBound, &curveBox) ||
            FAILED(pBound->IsIntersectRect(curveBound.Get(), &overlaps)) || !overlaps ||
            FAILED(ReadBox(pBound, &rect)))
            return S_OK;
        *pRes = ToVariantBool(Inside(curveBox, rect) || DensifiedPathMeets(pCurve, rect));
        return S_OK;
    });
}

// acos of the x share gives [0, π]; below the start the angle is taken the other way round. A
// line that falls by less than rounding can come out at exactly 2π, which is 0 again.
HRESULT Topo::LineAngle(double x1, double y1, double x2, double y2, double* pRes) {
    if (!pRes) return E_POINTER;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const double length = std::hypot(x2 - x1, y2 - y1);
    double angle = 0.0;
    if (length > 1e-6) {
        angle = std::acos((x2 - x1) / length);
        if (y1 > y2) angle = kTwoPi - angle;
        if (angle >= kTwoPi) angle = 0.0;
    }
    *pRes = angle;
    return S_OK;
}

HRESULT Topo::ConvertCircle2Bezier(IUxGeCircArc2d*, IUxGeBezier** pBezier) {
    if (!pBezier) return E_POINTER;
    *pBezier = nullptr;
    return E_NOTIMPL;
}

HRESULT Topo::ConvertEllipse2Bezier(IUxGeEllipArc2d*, IUxGeBezier** pBezier) {
    if (!pBezier) return E_POINTER;
    *pBezier = nullptr;
    return E_NOTIMPL;
}

HRESULT Topo::ConvertBezier2Nurbs(IUxGeBezier*, IUxGeCurve2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return E_NOTIMPL;
}

}  // namespace ux
