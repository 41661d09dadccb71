#pragma once
// The text edit tool: works on the first selected text of the drawing. A click picks a text, or a
// character of the selected one; a picked character of a text along a curve is dragged to another
// place on that curve; a caret stands between characters, moves with Left and Right and blinks
// while the host polls Enabled; Backspace and Delete remove a character (the later ones close the
// gap on the curve) and remove the whole text, undoably, when it has only that one; Space opens
// the "Text Edit" window. Character moves and removals are not recorded for undo.
//
// A text on a locked layer is left alone: Enabled turns the tool off for it, and the editing paths
// check the lock themselves too.
#include <cstdint>
#include <vector>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "core/interfaces/TextEntityInterface.h"

namespace kestrix {

class EditTextCmd final : public ToolObject<CLSID_EditTextCmd, IEditTextCmd, ICommand, ITool> {
public:
    // The caret: 0 before the first character, n after the last of n.
    LONG Caret() const { return caret_; }

protected:
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseUpBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
    HRESULT RefreshBody(OLE_HANDLE hdc) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    // The first selected text and its id; null when none is selected.
    com::ComPtr<IUxDbText> FindSelectedText(IZvApplication* app, LONG* id = nullptr) const;
    bool IsCurrentTool(IZvApplication* app);
    void DrawCaret(IZvApplication* app, IUxDbText* text);
    void RemoveCharacter(IZvApplication* app, IUxDbText* text, LONG index, bool backspace);
    IUxSymbol* Marker();
    IUxSymbol* Highlight();

    com::ComPtr<IUxSymbol> marker_;
    com::ComPtr<IUxSymbol> highlight_;
    // The character being dragged: at most one index.
    std::vector<LONG> picked_;
    bool dragging_ = false;
    double dragParam_ = 0.0;
    LONG caret_ = 0;
    uint32_t blinkInterval_ = 500;
    uint32_t lastBlink_ = 0;
};

}  // namespace kestrix
