#pragma once
// The entities made of what a drawing-file reader found: geometry entities for outlines and
// image entities for pictures, created by class identifier.
#include <optional>
#include <string>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/model/tools/DrawingContents.h"

namespace ux {

// Adds one new entity per item to the set, in the items' order. Throws com::ComError when an
// entity or its geometry cannot be made; answers a description when a picture file that the
// reader took yields no picture to the image entity (the set then holds the entities made so far).
std::optional<std::string> AddImportedEntities(const std::vector<DrawingItem>& items, ISet* set);

}  // namespace ux
