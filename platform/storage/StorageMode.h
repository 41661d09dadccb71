#pragma once
// The STGM_* mode of an opening, taken apart and checked.
#include <optional>
#include <string>

#include "platform/com/Types.h"

namespace storage {

struct StorageMode {
    DWORD flags = 0;  // as given, for Stat
    bool canRead = true;
    bool canWrite = false;
    DWORD share = 0;  // one of the STGM_SHARE_* values, or 0 when none was given
    bool create = false;
    bool transacted = false;
    bool deleteOnRelease = false;
};

// Where a mode is used: the checks differ between a file, a nested storage and a stream.
enum class ModeUse { CreateFile, OpenFile, Storage, Stream };

// The mode, or the reason it is refused (an invalid combination, or a flag this use does not
// take); a refusal is answered with STG_E_INVALIDFLAG.
struct ParsedMode {
    std::optional<StorageMode> mode;
    std::string refusal;
};
ParsedMode ParseStorageMode(DWORD grfMode, ModeUse use);

}  // namespace storage
