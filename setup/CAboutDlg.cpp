/*
 * Shows the installer's about box, localising it as it is set up and letting button 1 close it
 * with accept.
 */
#include "setup/CAboutDlg.h"

#include <QPushButton>

#include "setup/SetupSession.h"

namespace setup {

CAboutDlg::CAboutDlg(QWidget* parent) : TemplateDialog(SetupResources(), IDD, parent) {}

bool CAboutDlg::OnInitDialog() {
    SetupSession::Current().Localiser().LocalizeDialog(this, IDD);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(1)))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    return true;
}

}  // namespace setup
