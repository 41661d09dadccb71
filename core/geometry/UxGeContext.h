#pragma once
#include "core/geometry/GeometryInterfaces.h"
#include "core/model/document/UxModule.h"

namespace ux {

// The geometry context: creatable, holds no data, and nothing in the system creates it.
class UxGeContext : public UxObject<IUxGeContext> {};

}  // namespace ux
