#pragma once
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/CollectionInterfaces.h"

namespace ux {

// An ordered list of objects, one reference held per entry.
class Set : public UxObject<ISet> {
public:
    // ISet
    HRESULT Add(IUnknown* pObj) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT Remove(IUnknown* pObj) override;
    HRESULT RemoveAt(LONG nIndex) override;
    HRESULT RemoveAll() override;
    HRESULT GetAt(LONG nIndex, IUnknown** pObj) override;
    HRESULT Find(IUnknown* pObj, VARIANT_BOOL* pRes) override;

private:
    struct Entry {
        com::ComPtr<IUnknown> object;  // the very pointer that was added
        // The object's identity, for comparisons; not a reference of its own (the entry's
        // reference keeps the object, and so its identity, alive).
        IUnknown* identity = nullptr;
    };

    // The first entry that is the same object as pObj, or the end.
    std::vector<Entry>::iterator FindEntry(IUnknown* pObj);

    std::vector<Entry> entries_;
};

}  // namespace ux
