#pragma once
// Filling the STATSTG that Stat and element enumeration hand out.
#include <cstdint>
#include <string_view>

#include "platform/com/Stream.h"
#include "platform/storage/Entry.h"

namespace storage {

FILETIME ToFileTime(std::uint64_t value);
std::uint64_t FromFileTime(const FILETIME& time);

// The name (unless statFlag is STATFLAG_NONAME) is a CoTaskMemAlloc'd copy that the caller frees.
// STG_E_INSUFFICIENTMEMORY when it cannot be allocated.
HRESULT FillStatStg(const EntryInfo& info, std::u16string_view name, DWORD grfMode, DWORD statFlag, STATSTG* out);

}  // namespace storage
