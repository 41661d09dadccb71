/*
 * Keeps one tolerance for points and one for vectors behind a COM object, and turns a tolerance
 * argument into plain values through ReadTolerance. Clonefrom takes its values through that same
 * function, while Write and Read must agree on the order of the two doubles in the record.
 */
#include "core/geometry/UxGeTol.h"

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"

namespace ux {

Tolerance ReadTolerance(IUxGeTol* tol) {
    Tolerance values;
    if (tol) {
        // The results are not checked, so a value the getter leaves unwritten keeps its default of
        // 1e-10.
        tol->get_equalPoint(&values.equalPoint);
        tol->get_equalVector(&values.equalVector);
    }
    return values;
}

HRESULT UxGeTol::get_equalPoint(double* pVal) {
    if (pVal) *pVal = values_.equalPoint;
    return S_OK;
}

HRESULT UxGeTol::put_equalPoint(double newVal) {
    values_.equalPoint = newVal;
    return S_OK;
}

HRESULT UxGeTol::get_equalVector(double* pVal) {
    if (pVal) *pVal = values_.equalVector;
    return S_OK;
}

HRESULT UxGeTol::put_equalVector(double newVal) {
    values_.equalVector = newVal;
    return S_OK;
}

HRESULT UxGeTol::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    auto copy = com::MakeObject<UxGeTol>();
    if (copy) copy->values_ = values_;
    return HandOut(copy, pRes);
}

HRESULT UxGeTol::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGeTol>();
    // A source without IUxGeTol changes nothing, and the call still reports S_OK.
    if (source) values_ = ReadTolerance(source.Get());
    return S_OK;
}

HRESULT UxGeTol::Write(IStream* pStream) {
    return RecordWriter(pStream).R8(values_.equalPoint).R8(values_.equalVector).End().Result();
}

HRESULT UxGeTol::Read(IStream* pStream, LONG) {
    Tolerance read;
    RecordReader reader(pStream);
    reader.R8(read.equalPoint).R8(read.equalVector).End();
    // Reading into a local first keeps the old pair whole when the record fails halfway.
    if (reader.Ok()) values_ = read;
    return reader.Result();
}

}  // namespace ux
