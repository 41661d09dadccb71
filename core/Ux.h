#pragma once
// The core library's interfaces: what every other library and the main program include.
#include "core/UxIdentifiers.h"
#include "core/geometry/BoundInterfaces.h"
#include "core/geometry/CollectionInterfaces.h"
#include "core/geometry/GeometryInterfaces.h"
#include "core/geometry/LineSegInterfaces.h"
#include "core/geometry/PointInterfaces.h"
#include "core/geometry/PolylineInterfaces.h"
#include "core/model/document/ExternAttribInterface.h"
#include "core/model/document/LibraryContracts.h"
#include "core/model/document/ObjectContracts.h"
