#pragma once
#include <string>
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/CollectionInterfaces.h"

namespace ux {

// Strings in order (list choices of the attribute bar), each an owned copy.
class ArrayString : public UxObject<IArrayString> {
public:
    // IArrayString
    HRESULT Add(BSTR strValue) override;
    HRESULT RemoveAt(LONG nIndex) override;
    HRESULT RemoveAll() override;
    HRESULT GetAt(LONG nIndex, BSTR* pRes) override;
    HRESULT GetCount(LONG* pRes) override;

private:
    std::vector<std::u16string> values_;
};

}  // namespace ux
