#pragma once
// The core library's interfaces: what every other library and the main program include.
#include "core/UxIdentifiers.h"
#include "core/geometry/GeometryInterfaces.h"
#include "core/model/document/LibraryContracts.h"
#include "core/model/document/ObjectContracts.h"
