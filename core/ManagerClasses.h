#pragma once
#include "core/interfaces/LibraryContracts.h"
#include "core/base/UxModule.h"

namespace ux {

// Registered and creatable, with no operations of their own; nothing in the system calls them.
class BarCodeManger : public UxObject<IBarCodeManger> {};
class UxTextManage : public UxObject<IUxTextManage> {};

}  // namespace ux
