#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/GeometryInterfaces.h"

namespace ux {

// The geometry context: creatable, holds no data, and nothing in the system creates it.
class UxGeContext : public UxObject<IUxGeContext> {};

}  // namespace ux
