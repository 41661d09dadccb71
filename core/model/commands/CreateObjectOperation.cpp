/*
 * Walks the recorded IDs once for each undo or redo, updating the drawing order entity by entity,
 * and then fires one event for the whole list, or none when the list is empty.
 */
#include "core/model/commands/CreateObjectOperation.h"

namespace ux {

void CreateObjectOperation::Apply(bool forward) {
    const std::vector<LONG> ids = Ids();
    const auto system = context_.SystemTable();
    const auto selection = context_.Selection();
    for (LONG id : ids) {
        if (forward) {
            LONG added = -1;
            if (system) system->Add(id, UxDbGeometryType, &added);
        } else {
            if (selection) selection->Remove(id);
            if (system) system->Remove(id);
        }
    }
    if (!ids.empty()) context_.FireElementEvent(ids_.Get(), forward ? ChangeType_NewGeo : ChangeType_DeleteGeo);
}

}  // namespace ux
