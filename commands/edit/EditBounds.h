#pragma once
// The extent of the selection, for the commands that redraw what they changed.
#include "commands/base/DrawingAccess.h"
#include "commands/edit/nodes/NodeModel.h"

namespace kestrix {

// The selection's extent (ISelection::GetExtension); not valid when nothing is selected.
NodeBound SelectionBounds(IZvApplication* app);

// The box of the entity (IUxDbEntity::GetBound); not valid when it has none.
NodeBound EntityBounds(IUxDbEntity* entity);

}  // namespace kestrix
