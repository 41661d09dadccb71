#include "core/geometry/UxGeNurbCurve2d.h"

#include <limits>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/SplineMath.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"

namespace ux {

namespace {

HRESULT ReadDoubles(IArrayDouble* array, std::vector<double>* values) {
    return com::GuardCall([&] {
        LONG count = 0;
        HRESULT hr = array->GetCount(&count);
        std::vector<double> read(SUCCEEDED(hr) && count > 0 ? static_cast<size_t>(count) : 0);
        for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) hr = array->GetAt(i, &read[static_cast<size_t>(i)]);
        if (SUCCEEDED(hr)) *values = std::move(read);
        return hr;
    });
}

}  // namespace

HRESULT UxGeNurbCurve2d::Create(int degree, std::vector<double> knots, std::vector<ge::Point2d> controlPoints,
                                IUxGeCurve2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (knots.size() <= 2 || !IsSplineDefinition(controlPoints.size(), degree, knots)) return E_INVALIDARG;
    auto curve = com::MakeObject<UxGeNurbCurve2d>();
    if (curve) curve->f_ = Fields{std::move(knots), std::move(controlPoints), degree};
    return HandOut(curve, result);
}

std::optional<ge::NurbCurve2d> UxGeNurbCurve2d::ToAcGe() const {
    ge::NurbCurve2d curve;
    if (!HasSpline() || !curve.set(f_.degree, ge::KnotVector(f_.knots), ToAcGePoints(f_.controlPoints)))
        return std::nullopt;
    return curve;
}

template <class Query>
HRESULT UxGeNurbCurve2d::QueryAcGe(Query&& query) const {
    return com::GuardCall([&] {
        const auto curve = ToAcGe();
        return query(curve ? &*curve : nullptr);
    });
}

HRESULT UxGeNurbCurve2d::EndPoint(bool (ge::Curve2d::*has)(ge::Point2d&) const, IUxGePoint2d** point,
                                  VARIANT_BOOL* result) const {
    if (!point || !result) return E_POINTER;
    *point = nullptr;
    *result = VARIANT_FALSE;
    return QueryAcGe([&](const ge::NurbCurve2d* curve) {
        ge::Point2d end;
        if (!curve || !(curve->*has)(end)) return S_OK;
        const HRESULT hr = UxGePoint2d::Create(FromAcGePoint(end), point);
        if (SUCCEEDED(hr)) *result = VARIANT_TRUE;
        return hr;
    });
}

std::vector<ge::Point2d> UxGeNurbCurve2d::Samples(LONG numSample) const {
    const auto& points = f_.controlPoints;
    if (numSample <= 1) return {points.front()};
    const double first = f_.knots[static_cast<size_t>(f_.degree)], last = f_.knots[points.size()];
    std::vector<ge::Point2d> samples;
    samples.reserve(static_cast<size_t>(numSample));
    for (LONG i = 0; i + 1 < numSample; ++i) {
        const double u = first + (last - first) * static_cast<double>(i) / static_cast<double>(numSample - 1);
        samples.push_back(EvalBSplinePoint(points, f_.degree, f_.knots, u));
    }
    samples.push_back(EvalBSplineEnd(points, f_.degree, f_.knots));
    return samples;
}

// --- IUxGeNurbCurve2d

// The spline is checked before anything is kept: a degree below 1 or knots that decrease would
// make the evaluation read knots that do not belong to the curve, or divide by nothing.
HRESULT UxGeNurbCurve2d::set(LONG nDegree, IArrayDouble* pKnotVector, IUxGePoint2dArray* pControlPts) {
    if (!pKnotVector || !pControlPts) return E_INVALIDARG;
    std::vector<double> knots;
    std::vector<ge::Point2d> points;
    if (FAILED(ReadDoubles(pKnotVector, &knots)) || FAILED(ReadPoints(pControlPts, &points))) return E_INVALIDARG;
    if (knots.size() <= 2 || !IsSplineDefinition(points.size(), nDegree, knots)) return E_INVALIDARG;
    f_ = Fields{std::move(knots), std::move(points), static_cast<int>(nDegree)};
    return S_OK;
}

HRESULT UxGeNurbCurve2d::Convert2Beziers(IUxGeBezier** pBezier) {
    if (!pBezier) return E_POINTER;
    *pBezier = nullptr;
    if (!HasSpline()) return S_OK;
    if (f_.degree != 3) return E_INVALIDARG;
    return com::GuardCall([&] {
        auto points = ConvertCubicBSplineToBezierPoints(f_.controlPoints, f_.knots);
        return points.empty() ? S_OK : UxGeBezier::Create(std::move(points), pBezier);
    });
}

// --- IUxGeEntity2d

// Answered like every other class: a kind test that writes nothing would leave the caller's
// variable as it was and still report success.
HRESULT UxGeNurbCurve2d::setValue(IUxGeEntity2d*) { return S_OK; }

// Another spline of ours that platform/ge finds equal within the tolerance.
HRESULT UxGeNurbCurve2d::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGeNurbCurve2d>();
    const auto* theirs = dynamic_cast<UxGeNurbCurve2d*>(other.Get());
    if (!theirs) return S_OK;
    return QueryAcGe([&](const ge::NurbCurve2d* mine) {
        const auto theirCurve = theirs->ToAcGe();
        *pRes = ToVariantBool(mine && theirCurve && mine->isEqualTo(*theirCurve, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

HRESULT UxGeNurbCurve2d::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pPt) return E_INVALIDARG;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::NurbCurve2d* curve) {
        *pRes = ToVariantBool(curve && curve->isOn(point, MakeAcGeTol(pTol)));
        return S_OK;
    });
}

// The box is never worked out: (0, 0, 0, 0) whatever the spline.
HRESULT UxGeNurbCurve2d::CachedBox(Box* box) {
    *box = Box{0.0, 0.0, 0.0, 0.0};
    return S_OK;
}

HRESULT UxGeNurbCurve2d::Move(double, double) { return S_OK; }

HRESULT UxGeNurbCurve2d::Scale(IUxGePoint2d*, double, double) { return S_OK; }

HRESULT UxGeNurbCurve2d::Rotate(double, IUxGePoint2d*) { return S_OK; }

HRESULT UxGeNurbCurve2d::mirror(IUxGeLineSeg2d*) { return S_OK; }

// --- IUxGeCurve2d

HRESULT UxGeNurbCurve2d::Curvescale(double, IUxGePoint2d*) { return S_OK; }

// A curve without a spline has no length.
HRESULT UxGeNurbCurve2d::get_length(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = 0.0;
    return QueryAcGe([&](const ge::NurbCurve2d* curve) {
        if (curve) *pVal = curve->length();
        return S_OK;
    });
}

HRESULT UxGeNurbCurve2d::reverseParam() { return S_OK; }

// A curve without a spline lies infinitely far from every point.
HRESULT UxGeNurbCurve2d::distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = std::numeric_limits<double>::infinity();
    if (!pPt) return E_INVALIDARG;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::NurbCurve2d* curve) {
        if (curve) *pVal = curve->distanceTo(point, MakeAcGeTol(pTol));
        return S_OK;
    });
}

HRESULT UxGeNurbCurve2d::closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = nullptr;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::NurbCurve2d* curve) {
        if (!curve) return S_OK;
        return UxGePoint2d::Create(FromAcGePoint(curve->closestPointTo(point, MakeAcGeTol(pTol))), pRes);
    });
}

// The nearest points of two curves are not worked out: no point.
HRESULT UxGeNurbCurve2d::closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) {
    return ReportNone(pRes);
}

HRESULT UxGeNurbCurve2d::isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return QueryAcGe([&](const ge::NurbCurve2d* curve) {
        *pRes = ToVariantBool(curve && curve->isClosed(MakeAcGeTol(pTol)));
        return S_OK;
    });
}

// The enclosed area is not worked out for a spline: none.
HRESULT UxGeNurbCurve2d::area(double* value, VARIANT_BOOL* pRes) {
    if (!value || !pRes) return E_POINTER;
    *value = 0.0;
    *pRes = VARIANT_FALSE;
    return S_OK;
}

// The spline is not cut: no pieces.
HRESULT UxGeNurbCurve2d::SplitCurveByLength(double, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    if (!piece1 || !piece2) return E_POINTER;
    *piece1 = nullptr;
    *piece2 = nullptr;
    return S_OK;
}

HRESULT UxGeNurbCurve2d::hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) {
    return EndPoint(&ge::Curve2d::hasStartPoint, pStartPoint, pRes);
}

HRESULT UxGeNurbCurve2d::hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) {
    return EndPoint(&ge::Curve2d::hasEndPoint, pPt, pRes);
}

// A curve without a spline has nothing to sample.
HRESULT UxGeNurbCurve2d::getSamplePoints(LONG numSample, IUxGePoint2dArray** pPtArray) {
    if (!pPtArray) return E_POINTER;
    *pPtArray = nullptr;
    if (!HasSpline()) return S_OK;
    return com::GuardCall([&] { return UxGePoint2dArray::Create(Samples(numSample), pPtArray); });
}

// Offsets and dense points are not worked out for a spline (getSamplePoints gives its points).
HRESULT UxGeNurbCurve2d::Buffer(double, BufferType, IUxGeTol*, ISet** pRes) { return ReportNone(pRes); }

HRESULT UxGeNurbCurve2d::Densify(double, VARIANT_BOOL, IUxGePoint2dArray** pRes) { return ReportNone(pRes); }

// The parameter slots are not worked out for a spline: no point, tangent angle 0, no parameter
// (-1) and no pieces.
HRESULT UxGeNurbCurve2d::GetPointByParam(double, IUxGePoint2d** pPt) { return ReportNone(pPt); }

HRESULT UxGeNurbCurve2d::GetTangentByParam(double, double* pRes) { return Report(0.0, pRes); }

HRESULT UxGeNurbCurve2d::GetParam(IUxGePoint2d*, double, double* pRes) { return Report(-1.0, pRes); }

HRESULT UxGeNurbCurve2d::SplitCurveByParamOfPoint(double, ISet** pRetCurves) { return ReportNone(pRetCurves); }

HRESULT UxGeNurbCurve2d::GetParamByLength(double, double* pVal) { return Report(-1.0, pVal); }

// --- IClone

// A real copy: answering success without handing out an object would leave a caller holding
// whatever its variable held before.
HRESULT UxGeNurbCurve2d::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGeNurbCurve2d>();
    const auto* ours = dynamic_cast<UxGeNurbCurve2d*>(source.Get());
    if (ours && ours != this)
        return com::GuardCall([&] {
            f_ = ours->f_;
            return S_OK;
        });
    return S_OK;
}

// --- IPersistObject

// The record holds only the end marker: the spline is not stored.
HRESULT UxGeNurbCurve2d::Write(IStream* pStream) {
    return com::GuardCall([&] { return RecordWriter(pStream).End().Result(); });
}

HRESULT UxGeNurbCurve2d::Read(IStream* pStream, LONG) {
    return com::GuardCall([&] {
        BYTE marker = 0;
        return RecordReader(pStream).UI1(marker).Result();
    });
}

}  // namespace ux
