#pragma once
#include <unordered_map>
#include <vector>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/base/UxModule.h"

namespace ux {

// 32-bit integers in order (entity identifiers above all). A count of each value is kept beside
// the list, so that Add with IsUnique set and Find do not search the list: filling it with a
// hundred thousand identifiers stays linear.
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
    bool Contains(LONG value) const { return counts_.count(value) != 0; }
    void Erase(std::vector<LONG>::iterator at);

    std::vector<LONG> values_;
    std::unordered_map<LONG, uint32_t> counts_;  // how often each value stands in values_
    VARIANT_BOOL isUnique_ = VARIANT_TRUE;
};

}  // namespace ux
