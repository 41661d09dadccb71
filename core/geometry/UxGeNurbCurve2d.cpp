#include "core/geometry/UxGeNurbCurve2d.h"

#include <utility>

#include "core/geometry/ResultHelpers.h"
#include "core/geometry/SplineMath.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/geometry/UxGePoint2dArray.h"
#include "core/model/document/StoredValues.h"

namespace ux {

namespace {

// The fixed answer of the slots that compute nothing for this class.
HRESULT NullTest(const void* result) { return result ? S_OK : E_POINTER; }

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

HRESULT UxGeNurbCurve2d::Create(int degree, std::vector<double> knots, std::vector<plane::Xy> controlPoints,
                                IUxGeCurve2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (knots.size() <= 2 || !IsSplineDefinition(controlPoints.size(), degree, knots)) return E_INVALIDARG;
    auto curve = com::MakeObject<UxGeNurbCurve2d>();
    if (curve) curve->f_ = Fields{std::move(knots), std::move(controlPoints), degree};
    return HandOut(curve, result);
}

std::vector<plane::Xy> UxGeNurbCurve2d::Samples(LONG numSample) const {
    const auto& points = f_.controlPoints;
    if (numSample <= 1) return {points.front()};
    const double first = f_.knots[static_cast<size_t>(f_.degree)], last = f_.knots[points.size()];
    std::vector<plane::Xy> samples;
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
    std::vector<plane::Xy> points;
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

HRESULT UxGeNurbCurve2d::get_type(UXGEOTYPE* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = UxNurbCurve2dType;
    return S_OK;
}

// Answered like every other class: a kind test that writes nothing would leave the caller's
// variable as it was and still report success.
HRESULT UxGeNurbCurve2d::isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(type == UxNurbCurve2dType);
    return S_OK;
}

HRESULT UxGeNurbCurve2d::setValue(IUxGeEntity2d*) { return S_OK; }

HRESULT UxGeNurbCurve2d::isEqualTo(IUxGeEntity2d*, IUxGeTol*, VARIANT_BOOL* pRes) { return NullTest(pRes); }

HRESULT UxGeNurbCurve2d::isOn(IUxGePoint2d*, IUxGeTol*, VARIANT_BOOL* pRes) { return NullTest(pRes); }

// The box is never worked out: (0, 0, 0, 0) whatever the spline.
HRESULT UxGeNurbCurve2d::boundBlock(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return UxGeBound2d::Create(Box{0.0, 0.0, 0.0, 0.0}, pRes);
}

HRESULT UxGeNurbCurve2d::Move(double, double) { return S_OK; }

HRESULT UxGeNurbCurve2d::Scale(IUxGePoint2d*, double, double) { return S_OK; }

HRESULT UxGeNurbCurve2d::Rotate(double, IUxGePoint2d*) { return S_OK; }

HRESULT UxGeNurbCurve2d::mirror(IUxGeLineSeg2d*) { return S_OK; }

// --- IUxGeCurve2d

HRESULT UxGeNurbCurve2d::Curvescale(double, IUxGePoint2d*) { return S_OK; }

HRESULT UxGeNurbCurve2d::get_length(double* pVal) { return NullTest(pVal); }

HRESULT UxGeNurbCurve2d::reverseParam() { return S_OK; }

HRESULT UxGeNurbCurve2d::distanceTo(IUxGePoint2d*, IUxGeTol*, double* pVal) { return NullTest(pVal); }

HRESULT UxGeNurbCurve2d::closestPointTo(IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) { return NullTest(pRes); }

HRESULT UxGeNurbCurve2d::closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) {
    return NullTest(pRes);
}

HRESULT UxGeNurbCurve2d::isClosed(IUxGeTol*, VARIANT_BOOL* pRes) { return NullTest(pRes); }

HRESULT UxGeNurbCurve2d::area(double* value, VARIANT_BOOL* pRes) { return value && pRes ? S_OK : E_POINTER; }

HRESULT UxGeNurbCurve2d::SplitCurveByLength(double, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    return piece1 && piece2 ? S_OK : E_POINTER;
}

HRESULT UxGeNurbCurve2d::hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) {
    return pStartPoint && pRes ? S_OK : E_POINTER;
}

HRESULT UxGeNurbCurve2d::hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) { return pPt && pRes ? S_OK : E_POINTER; }

// A curve without a spline has nothing to sample.
HRESULT UxGeNurbCurve2d::getSamplePoints(LONG numSample, IUxGePoint2dArray** pPtArray) {
    if (!pPtArray) return E_POINTER;
    *pPtArray = nullptr;
    if (!HasSpline()) return S_OK;
    return com::GuardCall([&] { return UxGePoint2dArray::Create(Samples(numSample), pPtArray); });
}

HRESULT UxGeNurbCurve2d::Buffer(double, BufferType, IUxGeTol*, ISet** pRes) { return NullTest(pRes); }

HRESULT UxGeNurbCurve2d::Densify(double, VARIANT_BOOL, IUxGePoint2dArray** pRes) { return NullTest(pRes); }

HRESULT UxGeNurbCurve2d::GetTotalParam(double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = 1.0;
    return S_OK;
}

HRESULT UxGeNurbCurve2d::GetPointByParam(double, IUxGePoint2d** pPt) {
    if (!pPt) return E_POINTER;
    *pPt = nullptr;
    return S_OK;
}

HRESULT UxGeNurbCurve2d::GetTangentByParam(double, double*) { return S_OK; }

HRESULT UxGeNurbCurve2d::GetParam(IUxGePoint2d*, double, double*) { return S_OK; }

HRESULT UxGeNurbCurve2d::SplitCurveByParamOfPoint(double, ISet**) { return S_OK; }

HRESULT UxGeNurbCurve2d::GetParamByLength(double, double*) { return S_OK; }

// --- IClone

// A real copy: answering success without handing out an object would leave a caller holding
// whatever its variable held before.
HRESULT UxGeNurbCurve2d::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        auto copy = com::MakeObject<UxGeNurbCurve2d>();
        if (copy) copy->f_ = f_;
        return HandOut(copy, pRes);
    });
}

HRESULT UxGeNurbCurve2d::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGeNurbCurve2d>();
    const auto* ours = dynamic_cast<UxGeNurbCurve2d*>(source.Get());
    if (ours && ours != this) return com::GuardCall([&] {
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

HRESULT UxGeNurbCurve2d::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_UxGeNurbCurve2d;
    return S_OK;
}

}  // namespace ux
