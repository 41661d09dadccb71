/*
 * Stores and returns an application's settings. The snap tolerance, file formats, array symbols
 * and SHX calculator belong to each object, while the closed-curve tolerance is a variable of the
 * process. Setters keep a number as given, without checking its range.
 */
#include "core/model/application/SystemEnvironment.h"

#include "core/model/drawing/UxSymbol.h"

namespace ux {

namespace {

double g_closedTolerance = 0.000001;

// OLE_COLOR holds red in the low byte, green in the next and blue in the third, so 32768 = 128 ×
// 256 gives green 128 with red and blue 0.
constexpr OLE_COLOR kArrayColour = 32768;  // green 128

}  // namespace

SystemEnvironment::SystemEnvironment()
    : simpleArraySymbol_(UxSymbol::Make(kArrayColour)), arraySymbol_(UxSymbol::Make(kArrayColour)) {}

HRESULT SystemEnvironment::GetSnapTolerance(double* pTol) {
    if (!pTol) return E_POINTER;
    *pTol = snapTolerance_;
    return S_OK;
}

HRESULT SystemEnvironment::SetSnapTolerance(double tol) {
    snapTolerance_ = tol;
    return S_OK;
}

// A null pointer is answered with S_OK here and in GetArraySymbol, where the numeric getters
// return E_POINTER.
HRESULT SystemEnvironment::GetSimpleDrawArraySymbol(IUxSymbol** pVal) {
    return pVal ? simpleArraySymbol_.CopyTo(pVal) : S_OK;
}

HRESULT SystemEnvironment::get_ClosedTol(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = g_closedTolerance;
    return S_OK;
}

HRESULT SystemEnvironment::put_ClosedTol(double newVal) {
    g_closedTolerance = newVal;
    return S_OK;
}

HRESULT SystemEnvironment::get_SupportFileFormat(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = supportedFormats_;
    return S_OK;
}

HRESULT SystemEnvironment::put_SupportFileFormat(LONG newVal) {
    supportedFormats_ = newVal;
    return S_OK;
}

HRESULT SystemEnvironment::GetArraySymbol(IUxSymbol** pVal) { return pVal ? arraySymbol_.CopyTo(pVal) : S_OK; }

HRESULT SystemEnvironment::get_ExternShxCalObj(IUxExternObj** pVal) { return shxCalculator_.CopyTo(pVal); }

HRESULT SystemEnvironment::put_ExternShxCalObj(IUxExternObj* newVal) {
    shxCalculator_ = com::ComPtr<IUxExternObj>(newVal);
    return S_OK;
}

}  // namespace ux
