#include "platform/storage/StatStg.h"

#include <algorithm>
#include <cstring>

#include "platform/com/Guid.h"

namespace storage {

FILETIME ToFileTime(std::uint64_t value) {
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

std::uint64_t FromFileTime(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

HRESULT FillStatStg(const EntryInfo& info, std::u16string_view name, DWORD grfMode, DWORD statFlag, STATSTG* out) {
    std::memset(out, 0, sizeof *out);
    if (statFlag != STATFLAG_NONAME) {
        auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
        if (!copy) return STG_E_INSUFFICIENTMEMORY;
        std::copy(name.begin(), name.end(), copy);
        copy[name.size()] = u'\0';
        out->pwcsName = copy;
    }
    out->type = info.type == EntryType::Storage ? STGTY_STORAGE : STGTY_STREAM;
    out->cbSize.QuadPart = info.size;
    out->mtime = ToFileTime(info.metadata.modifiedTime);
    out->ctime = ToFileTime(info.metadata.creationTime);
    out->grfMode = grfMode;
    out->clsid = com::GuidFromBytes(info.metadata.clsid.data());
    out->grfStateBits = info.metadata.stateBits;
    return S_OK;
}

}  // namespace storage
