#pragma once
#include "shell/localisation/TemplateDialog.h"

namespace setup {

// The about box of the installer.
class CAboutDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 100;
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

}  // namespace setup
