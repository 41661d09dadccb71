#pragma once
#include <unordered_map>
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/CollectionInterfaces.h"

namespace ux {

// 32-bit integers in order (entity identifiers above all). While the values stand in strictly
// ascending order, as new identifiers do, Add with IsUnique set and Find search the list by halves;
// from the first value out of that order on, a count of each value is kept beside the list, so
// that they do not search it: filling it with a hundred thousand identifiers stays linear either
// way, and a list of new identifiers carries no table beside it.
class ArrayLong : public UxObject<IArrayLong> {
public:
    // IArrayLong
    HRESULT Add(LONG nValue) override;
    HRESULT Find(LONG nValue, VARIANT_BOOL* pRes) override;
    HRESULT GetCount(LONG* pRes) override;
    HRESULT GetAt(LONG nIndex, LONG* pRes) override;
    HRESULT Remove(LONG nValue) override;
    HRESULT RemoveAll() override;
    HRESULT RemoveAt(LONG nIndex) override;
    HRESULT get_IsUnique(VARIANT_BOOL* pVal) override;
    HRESULT put_IsUnique(VARIANT_BOOL newVal) override;

private:
    bool Contains(LONG value) const;
    void Erase(std::vector<LONG>::iterator at);
    // Leaves the ascending order: counts every value of the list.
    void CountValues();

    std::vector<LONG> values_;
    bool ascending_ = true;                      // values_ strictly ascending; counts_ then unused
    std::unordered_map<LONG, uint32_t> counts_;  // how often each value stands in values_
    VARIANT_BOOL isUnique_ = VARIANT_TRUE;
};

}  // namespace ux
