/*
 * Keeps integers in insertion order and answers membership in one of two modes: binary search
 * while the values strictly ascend, a table of counts afterwards. Add makes the switch through
 * CountValues, and only RemoveAll goes back. Single removals pass through Erase, which keeps the
 * table in step with the list.
 */
#include "core/geometry/collections/ArrayLong.h"

#include <algorithm>

#include "core/base/ResultHelpers.h"

namespace ux {

bool ArrayLong::Contains(LONG value) const {
    if (ascending_) return std::binary_search(values_.begin(), values_.end(), value);
    return counts_.count(value) != 0;
}

void ArrayLong::CountValues() {
    // Built aside and moved in last, so a failed allocation leaves the list in ascending mode,
    // unchanged.
    std::unordered_map<LONG, uint32_t> counts;
    counts.reserve(values_.size() + 1);
    for (const LONG value : values_) ++counts[value];
    counts_ = std::move(counts);
    ascending_ = false;
}

HRESULT ArrayLong::Add(LONG nValue) {
    if (isUnique_ && Contains(nValue)) return S_OK;
    return com::GuardCall([&] {
        // An equal value ends the mode too: after 5 and 9, adding 7 or a second 9 switches.
        if (ascending_ && !values_.empty() && nValue <= values_.back()) CountValues();
        values_.push_back(nValue);
        if (ascending_) return S_OK;
        try {
            ++counts_[nValue];
        } catch (...) {
            // Otherwise the list would hold a value that its count lacks.
            values_.pop_back();
            throw;
        }
        return S_OK;
    });
}

HRESULT ArrayLong::Find(LONG nValue, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(Contains(nValue));
    return S_OK;
}

HRESULT ArrayLong::GetCount(LONG* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = static_cast<LONG>(values_.size());
    return S_OK;
}

HRESULT ArrayLong::GetAt(LONG nIndex, LONG* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = IsIndexIn(nIndex, values_.size()) ? values_[nIndex] : 0;
    return S_OK;
}

void ArrayLong::Erase(std::vector<LONG>::iterator at) {
    if (!ascending_) {
        const auto count = counts_.find(*at);
        // Contains tests only whether the key exists, so a count of zero must not stay behind.
        if (--count->second == 0) counts_.erase(count);
    }
    values_.erase(at);
}

HRESULT ArrayLong::Remove(LONG nValue) {
    if (!Contains(nValue)) return S_OK;
    Erase(std::find(values_.begin(), values_.end(), nValue));
    return S_OK;
}

HRESULT ArrayLong::RemoveAll() {
    values_.clear();
    counts_.clear();
    ascending_ = true;
    return S_OK;
}

HRESULT ArrayLong::RemoveAt(LONG nIndex) {
    if (IsIndexIn(nIndex, values_.size())) Erase(values_.begin() + nIndex);
    return S_OK;
}

HRESULT ArrayLong::get_IsUnique(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = isUnique_;
    return S_OK;
}

HRESULT ArrayLong::put_IsUnique(VARIANT_BOOL newVal) {
    isUnique_ = newVal;
    return S_OK;
}

}  // namespace ux
