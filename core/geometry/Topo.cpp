#include "core/geometry/Topo.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/base/ResultHelpers.h"
#include "core/geometry/ArcBezierConversion.h"
#include "core/geometry/SegmentRectangle.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/geometry/UxGeCompositeCurve2d.h"
#include "core/geometry/UxGeNurbCurve2d.h"
#include "core/geometry/UxGePoint2dArray.h"
#include "platform/base/Angles.h"

namespace ux {

namespace {

// Densify's step for the rectangle test; with only-nonlinear the curves hand out their own
// vertices and the step matters only to curves that are sampled anyway.
constexpr double kTestStep = 0.1;

bool Inside(const Box& inner, const Box& outer) {
    return inner.xMin >= outer.xMin && inner.xMax <= outer.xMax && inner.yMin >= outer.yMin && inner.yMax <= outer.yMax;
}

// The curve's bound, when it has one.
bool BoundOf(IUxGeCurve2d* curve, com::ComPtr<IUxGeBound2d>* bound, Box* box) {
    return SUCCEEDED(curve->boundBlock(bound->Put())) && *bound && SUCCEEDED(ReadBox(bound->Get(), box));
}

// Whether one of the segments between consecutive points of the curve's Densify meets the
// rectangle.
bool DensifiedPathMeets(IUxGeCurve2d* curve, const Box& rect) {
    com::ComPtr<IUxGePoint2dArray> array;
    std::vector<ge::Point2d> points;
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
        if (!BoundOf(pCurve, &curveBound, &curveBox) || FAILED(pBound->IsIntersectRect(curveBound.Get(), &overlaps)) ||
            !overlaps || FAILED(ReadBox(pBound, &rect)))
            return S_OK;
        *pRes = ToVariantBool(Inside(curveBox, rect) || DensifiedPathMeets(pCurve, rect));
        return S_OK;
    });
}

// acos of the x share gives [0, π]; below the start the angle is taken the other way round. A
// line that falls by less than rounding can come out at exactly 2π, which is 0 again.
HRESULT Topo::LineAngle(double x1, double y1, double x2, double y2, double* pRes) {
    if (!pRes) return E_POINTER;
    using platform::kTwoPi;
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

HRESULT Topo::ConvertCircle2Bezier(IUxGeCircArc2d* pArc, IUxGeBezier** pBezier) {
    return ConvertCircArcToBezier(pArc, pBezier);
}

HRESULT Topo::ConvertEllipse2Bezier(IUxGeEllipArc2d* pEllipse, IUxGeBezier** pBezier) {
    return ConvertEllipArcToBezier(pEllipse, pBezier);
}

// Each complete segment of the chain becomes a cubic NURBS curve with the knots 0, 0, 0, 0, 1, 1,
// 1, 1 and the segment's control points, in a new composite curve.
HRESULT Topo::ConvertBezier2Nurbs(IUxGeBezier* pBezier, IUxGeCurve2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (!pBezier) return S_OK;
    return com::GuardCall([&] {
        std::vector<ge::Point2d> points;
        HRESULT hr = ReadBezierPoints(pBezier, &points);
        CurveList pieces;
        for (size_t k = 0; SUCCEEDED(hr) && 3 * k + 3 < points.size(); ++k) {
            com::ComPtr<IUxGeCurve2d> piece;
            hr = UxGeNurbCurve2d::Create(3, {0, 0, 0, 0, 1, 1, 1, 1},
                                         {points.begin() + 3 * k, points.begin() + 3 * k + 4}, piece.Put());
            pieces.push_back(std::move(piece));
        }
        return FAILED(hr) ? hr : UxGeCompositeCurve2d::Create(std::move(pieces), pRes);
    });
}

}  // namespace ux
