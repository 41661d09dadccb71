#pragma once
#include "core/interfaces/GeometryInterfaces.h"
#include "core/base/UxModule.h"

namespace ux {

// The geometry context: creatable, holds no data, and nothing in the system creates it.
class UxGeContext : public UxObject<IUxGeContext> {};

}  // namespace ux
