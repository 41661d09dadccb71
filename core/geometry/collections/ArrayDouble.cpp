/*
 * Keeps a growable list of doubles behind a COM interface, where an index outside the list is
 * tolerated and not reported as an error.
 */
#include "core/geometry/collections/ArrayDouble.h"

#include "core/base/ResultHelpers.h"

namespace ux {

HRESULT ArrayDouble::Add(double value) {
    // push_back can throw when memory runs out, so it runs inside GuardCall.
    return com::GuardCall([&] {
        values_.push_back(value);
        return S_OK;
    });
}

HRESULT ArrayDouble::RemoveAt(LONG nIndex) {
    if (IsIndexIn(nIndex, values_.size())) values_.erase(values_.begin() + nIndex);
    return S_OK;
}

HRESULT ArrayDouble::RemoveAll() {
    values_.clear();
    return S_OK;
}

// An index outside the list gives 0.0 with S_OK, so callers need GetCount to tell it from a stored
// zero.
HRESULT ArrayDouble::GetAt(LONG nIndex, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = IsIndexIn(nIndex, values_.size()) ? values_[nIndex] : 0.0;
    return S_OK;
}

HRESULT ArrayDouble::GetCount(LONG* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = static_cast<LONG>(values_.size());
    return S_OK;
}

}  // namespace ux
