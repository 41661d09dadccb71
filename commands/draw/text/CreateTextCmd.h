#pragma once
// The text creation tool: the operator drags a box on the view. A box that touches a text opens
// that text in the "Text Edit" window; any other box of more than 4 pixels makes a new text where
// the drag began, from what the "Edit text" window asks for, optionally spread along the curve
// selected beforehand. The new text goes in as curves of its outline (the default of "CreateTextCmd"
// "Convert2Curve") or as one text entity, selected, in one undo step.
//
// A character that the code page cannot carry, or that the chosen SHX fonts cannot draw (a space
// excepted), stops the creation with text 159 and nothing is entered. A text on a locked layer is
// never opened for editing.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"

namespace kestrix {

class CreateTextCmd final : public ToolObject<CLSID_CreateTextCmd, ICreateTextCmd, ICommand, ITool> {
protected:
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;

private:
    void EditTouchedText(IZvApplication* app, LONG id);
    void MakeText(IZvApplication* app, ge::Point2d at);

    ToolCursors cursors_;
    // Cleared while a new text is being made, so that a press meanwhile is ignored.
    bool ready_ = true;
};

}  // namespace kestrix
