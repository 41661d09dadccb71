/*
 * Asks the operator for one height and gives it back through a reference. Run shows the dialog
 * modally, Accept parses the field and sets accepted_, and Run copies height_ out only when that
 * flag is set. A cancelled run therefore leaves the caller's value as it was.
 */
#include "app/machine/dialogs/FocusHeightDlg.h"

#include <QPushButton>

#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace machine {

CFocusHeightDlg::CFocusHeightDlg(double height, QWidget* parent)
    : TemplateDialog(orvane::OrvaneResources(), IDD, parent), height_(height) {}

bool CFocusHeightDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    SetFieldNumber(*this, kHeight, height_, 2);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOk)))
        connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancel)))
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    CenterWindow();
    return true;
}

void CFocusHeightDlg::Accept() {
    const auto height = shell::ParseFiniteNumber(FieldText(*this, kHeight));
    if (!height) {
        ShowParameterError(this);
        return;
    }
    height_ = *height;
    accepted_ = true;
    done(kOk);
}

bool CFocusHeightDlg::Run(double& height) {
    if (!IsCreated() && !Create()) return false;
    // The flag is cleared before every showing, so cancelling a second run of the same object does
    // not report the first run's success.
    accepted_ = false;
    ui::RunModal(*this);
    if (accepted_) height = height_;
    return accepted_;
}

bool FocusHeightRunner::Ask(double& height) {
    CFocusHeightDlg dialog(height);
    return dialog.Run(height);
}

}  // namespace machine
