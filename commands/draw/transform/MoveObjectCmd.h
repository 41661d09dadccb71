#pragma once
// The move object command: the dialog "Move" takes a distance along x and y, or with "ABS Value"
// the position that the lower-left corner of the selection's bound moves to, and the selection
// moves as one undoable step. The values typed last are kept in section "MoveObject" of the
// settings file ("XLen", "YLen" with "%f", "AbsValue" with "%d").
//
// A selection with an object on a locked layer does not move, and nothing is recorded; with
// nothing selected the dialog does not open.
#include <optional>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "shell/localisation/TemplateDialog.h"

class QCheckBox;
class QLineEdit;

namespace kestrix {

struct MoveRequest {
    double xLen = 0.0;
    double yLen = 0.0;
    bool absolute = false;
};

// Dialog 467 "Move": the edits 1031 (XLen) and 1034 (YLen) and the check box 1029 (AbsValue). OK
// with a box that holds no number keeps the dialog open and says so.
class CMoveObjectDlg final : public shell::TemplateDialog {
public:
    CMoveObjectDlg(const MoveRequest& values, QWidget* parent);

    // Runs the dialog through the one modal door: the values on OK, nothing on Cancel.
    std::optional<MoveRequest> Ask();

protected:
    bool OnInitDialog() override;

private:
    // The controls' values, when both boxes hold numbers.
    std::optional<MoveRequest> ReadControls() const;
    void OnOK();

    MoveRequest values_;
    QLineEdit* xEdit_ = nullptr;
    QLineEdit* yEdit_ = nullptr;
    QCheckBox* absoluteBox_ = nullptr;
};

// Any selected geometry entity whose geometry is no envelope.
bool MoveObjectEnabled(IZvApplication* app);

class MoveObjectCmd final : public CommandObject<CLSID_MoveObjectCmd, IMoveObjectCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
