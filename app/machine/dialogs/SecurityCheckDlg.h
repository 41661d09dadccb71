#pragma once
// The configuration password: "Security check" (194) asks for it before the machine options are
// saved, "Modify password for options" (195) changes it. The check compares the typed text, blanks
// around it dropped, with the stored text regardless of case; the change compares numbers. Neither
// puts a password into a message.
#include "shell/localisation/TemplateDialog.h"

namespace machine {

class CSecurityCheckDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 194;
    static constexpr int kPasswordLabel = 434;
    static constexpr int kKeep = 1048;
    static constexpr int kPassword = 1052;
    static constexpr int kModify = 1060;
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit CSecurityCheckDlg(QWidget* parent = nullptr);

    // Runs the dialog through the modal door; true when the right password was given.
    bool Run();
    bool Accepted() const { return accepted_; }

protected:
    bool OnInitDialog() override;

private:
    void OnOk();

    bool accepted_ = false;
};

class CModifyPasswordDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 195;
    static constexpr int kOldPassword = 1106;
    static constexpr int kNewPassword = 1037;
    static constexpr int kNewAgain = 1040;
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kHighestPassword = 99999999;

    explicit CModifyPasswordDlg(QWidget* parent = nullptr);

    // Runs the dialog through the modal door; true when the password was changed.
    bool Run();

protected:
    bool OnInitDialog() override;

private:
    void OnOk();

    bool changed_ = false;
};

}  // namespace machine
