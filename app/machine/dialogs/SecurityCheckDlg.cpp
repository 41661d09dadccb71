/*
 * Asks for the configuration password and lets the user change it through a second dialog opened
 * from the first. Both dialogs read the stored password at the moment of OK, and each reports
 * success through a flag that Run clears before the modal loop and OnOk sets.
 */
#include "app/machine/dialogs/SecurityCheckDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/machine/base/MachineSettings.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {

constexpr const char* kKeepPasswordKey = "LASER_MODIFYCFG_SAVEPASSWORD";
constexpr int kOldPasswordErrorText = 107;
constexpr int kNewPasswordErrorText = 108;
constexpr int kPasswordErrorText = 114;
constexpr int kPasswordCaption = 100;

void ShowPasswordError(QWidget* parent, int text) {
    MessageBox(parent, QString::fromStdString(orvane::ProgramText(text)),
               QString::fromStdString(orvane::ProgramText(kPasswordCaption)), MB_OK | MB_ICONERROR);
}

}  // namespace

CSecurityCheckDlg::CSecurityCheckDlg(QWidget* parent) : TemplateDialog(orvane::OrvaneResources(), IDD, parent) {}

bool CSecurityCheckDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    if (auto* field = qobject_cast<QLineEdit*>(GetDlgItem(kPassword))) field->setEchoMode(QLineEdit::Password);
    // With no stored choice the default "1" applies, so the box starts ticked and the field is
    // filled in.
    const bool keep = ReadIntSetting(kConfigPasswordSection, kKeepPasswordKey, "1") != 0;
    SetChecked(*this, kKeep, keep);
    if (keep) SetFieldText(*this, kPassword, ReadConfigPassword());
    OnClick(*this, kOk, [this] { OnOk(); });
    OnClick(*this, kCancel, [this] { reject(); });
    // The change dialog runs nested inside this one. OnOk reads the stored password afresh, so a
    // change made here already counts for the next OK.
    OnClick(*this, kModify, [this] {
        CModifyPasswordDlg change(this);
        change.Run();
    });
    CenterWindow();
    return true;
}

void CSecurityCheckDlg::OnOk() {
    // Only the typed side is trimmed; the stored text is compared as it is.
    const QString typed = QString::fromStdString(FieldText(*this, kPassword)).trimmed();
    if (typed.compare(QString::fromStdString(ReadConfigPassword()), Qt::CaseInsensitive) != 0) {
        ShowPasswordError(this, kPasswordErrorText);
        return;
    }
    accepted_ = true;
    // The box is saved only after a matching password, so a cancel or a wrong entry keeps the
    // earlier choice.
    orvane::WriteProfileInt(kConfigPasswordSection, kKeepPasswordKey, IsChecked(*this, kKeep) ? 1 : 0);
    done(kOk);
}

bool CSecurityCheckDlg::Run() {
    if (!IsCreated() && !Create()) return false;
    // Cleared on each run, or a cancel after an earlier success would still return true.
    accepted_ = false;
    ui::RunModal(*this);
    return accepted_;
}

CModifyPasswordDlg::CModifyPasswordDlg(QWidget* parent) : TemplateDialog(orvane::OrvaneResources(), IDD, parent) {}

bool CModifyPasswordDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    for (int control : {kOldPassword, kNewPassword, kNewAgain})
        if (auto* field = qobject_cast<QLineEdit*>(GetDlgItem(control))) field->setEchoMode(QLineEdit::Password);
    OnClick(*this, kOk, [this] { OnOk(); });
    OnClick(*this, kCancel, [this] { reject(); });
    CenterWindow();
    return true;
}

void CModifyPasswordDlg::OnOk() {
    std::int32_t values[3] = {};
    const int controls[3] = {kOldPassword, kNewPassword, kNewAgain};
    // The fields are checked in the order old, new, repeated, and the first one that is no whole
    // number from 0 to 99999999 ends the attempt.
    for (int n = 0; n < 3; ++n) {
        const auto value = shell::ParseWholeNumber(FieldText(*this, controls[n]));
        if (!value || *value < 0 || *value > kHighestPassword) {
            ShowParameterError(this);
            return;
        }
        values[n] = *value;
    }
    // Tested before the new pair is compared, so when both are wrong the user hears about the old
    // password first.
    if (shell::ParseInt(ReadConfigPassword()) != values[0]) {
        ShowPasswordError(this, kOldPasswordErrorText);
        return;
    }
    if (values[1] != values[2]) {
        ShowPasswordError(this, kNewPasswordErrorText);
        return;
    }
    // Reached only when all checks have passed; every earlier return leaves the stored password
    // and changed_ alone.
    WriteConfigPassword(values[1]);
    changed_ = true;
    done(kOk);
}

bool CModifyPasswordDlg::Run() {
    if (!IsCreated() && !Create()) return false;
    changed_ = false;
    ui::RunModal(*this);
    return changed_;
}

}  // namespace machine
