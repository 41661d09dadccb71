#pragma once
// The select-without-move tool: selects by click and rubber box as the selection tool does, and
// never moves, copies, resizes or deletes anything. It has no handles, no chain picking, no arrow
// keys, no Delete and no options window; the program's command table does not register it.
//
// Its clicks read no keyboard: only the Shift and Ctrl flags that key events have set count, so
// Shift toggles the objects hit and Ctrl selects every object under the pointer. A box always
// selects what it touches.
#include "commands/draw/select/SelectCommand.h"

namespace kestrix {

class SelectNoMoveCommand final : public SelectionToolObject<CLSID_SelectNoMoveCommand, ISelectNoMoveCommand> {
public:
    SelectNoMoveCommand() : SelectionToolObject(VARIANT_TRUE) {}

protected:
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
};

}  // namespace kestrix
