#pragma once
// The About box (161): the program's name, company and telephone from "CompanyInfo", and the
// version the program was built as.
#include "shell/localisation/TemplateDialog.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

class CAboutDlg : public TemplateDialog {
public:
    static constexpr int IDD = 161;
    static constexpr int kSoftName = 1069;
    static constexpr int kCompanyName = 1024;
    static constexpr int kTelephone = 497;
    static constexpr int kVersion = 1070;

    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

// Shows the About box modally.
void ShowAboutDialog(QWidget* parent);

}  // namespace orvane
