#pragma once
// Menu command 7510: brings the centre of the selection's extent, or of all feature data when
// nothing is selected, onto the centre of the table, and fits the view to the table. By default
// the data moves, as one undoable move announced as moved (event 3); with IsMoveTable the table
// origin moves instead, with no record and no event.
//
// The data box is the union of the entities' array bounds (each with its own array copies). The
// table centre is the origin itself when the table is centred on it; otherwise it lies half the
// table's width and height from the origin, in whole units while something is selected and exact
// without a selection.
//
// The move goes through MoveObjectsWithUndo, which refuses as a whole a list with an object on a
// locked layer or an id the drawing no longer holds: nothing moves and nothing is recorded. The
// command is disabled anyway while a feature object lies on a locked layer.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

class MoveDataToTableCenterCmd final
    : public CommandObject<CLSID_MoveDataToTableCenterCmd, IMoveDataToTableCenterCmd, ICommand> {
public:
    HRESULT get_IsMoveTable(VARIANT_BOOL* pVal) override;
    HRESULT put_IsMoveTable(VARIANT_BOOL newVal) override;

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;

private:
    VARIANT_BOOL isMoveTable_ = VARIANT_FALSE;
};

}  // namespace kestrix
