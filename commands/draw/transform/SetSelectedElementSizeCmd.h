#pragma once
// The size command (menu command 7033): shows the size of the selection's bound in the dialog
// "Scale options", takes a new width and height and scales the selection about the centre of its
// bound with independent factors, as one undoable step.
//
// Only a selection that may change shape freely (IsSelectionUnlocked: no text, arc, circle,
// ellipse, machining path, or object on a locked layer) can be resized: for any other the new
// sizes are greyed and OK changes nothing. A new width or height of 0 (or text that reads as 0)
// is refused as a whole, since the step could never be undone: nothing changes and nothing is
// recorded.
#include <string>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "shell/localisation/TemplateDialog.h"

class QLineEdit;

namespace kestrix {

// A size as the dialog shows it: W + 1e-7 with four decimals, so that a value half-way at the
// fifth decimal rounds up.
std::string ShownSize(double size);

// Dialog 128 "Scale options": the current width and height (read-only), the new ones, and the
// "..." buttons that fill one new size from the other with the proportions kept. Every figure is
// the text the operator sees.
class CScaleOptionsDlg final : public shell::TemplateDialog {
public:
    explicit CScaleOptionsDlg(QWidget* parent);

    // The current and new sizes' texts; both new sizes start as the current ones.
    void SetSizes(const std::string& width, const std::string& height);
    void SetEditable(bool editable) { editable_ = editable; }
    bool Editable() const { return editable_; }

    // Runs the dialog through the one modal door; true on OK, with the new sizes taken.
    bool Ask();

    // The factors of the new sizes over the current ones (text that is no number counts as 0); a
    // factor whose current size is 0 stays 1.
    void GetScale(double* xFactor, double* yFactor) const;

protected:
    bool OnInitDialog() override;

private:
    void OnKeepWidthProportion();
    void OnKeepHeightProportion();
    void TakeNewSizes();

    std::string currentWidth_ = "0", currentHeight_ = "0";
    std::string newWidth_ = "0", newHeight_ = "0";
    bool editable_ = true;
    QLineEdit* newWidthEdit_ = nullptr;
    QLineEdit* newHeightEdit_ = nullptr;
};

class SetSelectedElementSizeCmd final
    : public CommandObject<CLSID_SetSelectedElementSizeCmd, ISetSelectedElementSizeCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
