#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/LibraryContracts.h"

namespace ux {

// Registered and creatable, with no operations of their own; nothing in the system calls them.
class BarCodeManger : public UxObject<IBarCodeManger> {};
class UxTextManage : public UxObject<IUxTextManage> {};

}  // namespace ux
