/*
 * Walks a list of element descriptions for COM callers, with next_ as the cursor that Next and
 * Skip advance and Reset rewinds.
 */
#include "platform/storage/ElementEnumerator.h"

#include <algorithm>

#include "platform/storage/StatStg.h"

namespace storage {

HRESULT ElementEnumerator::Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) {
    if (pceltFetched) *pceltFetched = 0;
    if (!rgelt) return STG_E_INVALIDPOINTER;
    // Without a count pointer the caller could not tell how many of several elements arrived.
    if (celt > 1 && !pceltFetched) return STG_E_INVALIDPARAMETER;
    ULONG fetched = 0;
    while (fetched < celt && next_ < elements_->size()) {
        const EntryInfo& info = (*elements_)[next_];
        if (FAILED(FillStatStg(info, info.name, 0, STATFLAG_DEFAULT, &rgelt[fetched]))) {
            // The caller is told that nothing was fetched, so the names already allocated must be
            // freed here.
            for (ULONG i = 0; i < fetched; ++i) CoTaskMemFree(rgelt[i].pwcsName);
            return STG_E_INSUFFICIENTMEMORY;
        }
        ++fetched;
        ++next_;
    }
    if (pceltFetched) *pceltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
}

HRESULT ElementEnumerator::Skip(ULONG celt) {
    const std::size_t left = elements_->size() - next_;
    // Clamped to the end: with 2 left, Skip(4) moves by 2 and returns S_FALSE.
    next_ += std::min<std::size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
}

HRESULT ElementEnumerator::Reset() {
    next_ = 0;
    return S_OK;
}

HRESULT ElementEnumerator::Clone(IEnumSTATSTG** ppenum) {
    if (!ppenum) return STG_E_INVALIDPOINTER;
    *ppenum = com::MakeObject<ElementEnumerator>(elements_, next_).Detach();
    return *ppenum ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

}  // namespace storage
