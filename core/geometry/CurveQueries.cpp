/*
 * Reads single facts from a curve through its interface and turns HRESULTs and out parameters into
 * plain values. Failures become an empty optional or zero, except in CopyCurve, which reports
 * them. The queries call straight through the pointer, so the curve must not be null.
 */
#include "core/geometry/CurveQueries.h"

#include "core/geometry/UxGePoint2d.h"

namespace ux {

namespace {

template <class Query>
std::optional<ge::Point2d> EndPoint(Query&& query) {
    com::ComPtr<IUxGePoint2d> point;
    VARIANT_BOOL has = VARIANT_FALSE;
    ge::Point2d xy;
    if (FAILED(query(point.Put(), &has)) || !has || !point || FAILED(ReadPoint(point.Get(), &xy))) return std::nullopt;
    return xy;
}

}  // namespace

std::optional<ge::Point2d> StartOf(IUxGeCurve2d* curve) {
    return EndPoint([&](IUxGePoint2d** point, VARIANT_BOOL* has) { return curve->hasStartPoint(point, has); });
}

std::optional<ge::Point2d> EndOf(IUxGeCurve2d* curve) {
    return EndPoint([&](IUxGePoint2d** point, VARIANT_BOOL* has) { return curve->hasEndPoint(point, has); });
}

double LengthOf(IUxGeCurve2d* curve) {
    double length = 0.0;
    // A failed read looks like zero length, so the composite clean-up, which drops pieces shorter
    // than 1e-6, drops such a piece too.
    return SUCCEEDED(curve->get_length(&length)) ? length : 0.0;
}

double TotalParamOf(IUxGeCurve2d* curve) {
    double total = 0.0;
    return SUCCEEDED(curve->GetTotalParam(&total)) ? total : 0.0;
}

std::optional<UXGEOTYPE> TypeOf(IUxGeCurve2d* curve) {
    UXGEOTYPE type{};
    if (FAILED(curve->get_type(&type))) return std::nullopt;
    return type;
}

HRESULT CopyCurve(IUxGeCurve2d* curve, com::ComPtr<IUxGeCurve2d>* copy) {
    const auto clone = com::ComPtr<IUxGeCurve2d>(curve).As<IClone>();
    if (!clone) return E_NOINTERFACE;
    com::ComPtr<IClone> made;
    const HRESULT hr = clone->Clone(made.Put());
    if (FAILED(hr)) return hr;
    *copy = made.As<IUxGeCurve2d>();
    // A clone that is not a curve leaves copy null and is reported as an error.
    return *copy ? S_OK : E_NOINTERFACE;
}

}  // namespace ux
