/*
 * Lets the operator pick one name from a list: ChooseFromList hands over the names, runs the
 * dialog and reads the result that the Ok and Cancel handlers left in its members.
 */
#include "setup/CChooseEditionDlg.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/ui/ModalRunner.h"
#include "setup/SetupSession.h"
#include "setup/SetupSettings.h"

namespace setup {

CChooseEditionDlg::CChooseEditionDlg(QWidget* parent) : TemplateDialog(SetupResources(), IDD, parent) {}

bool CChooseEditionDlg::OnInitDialog() {
    const shell::ResourceManager& localiser = SetupSession::Current().Localiser();
    localiser.LocalizeDialog(this, IDD);
    for (int control : {kGroupFrame, kEditionList, kOkButton, kCancelButton})
        localiser.LocalizeControl(this, IDD, control);
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kEditionList))) {
        // Trimming affects only the text shown; rows keep the order of m_strings, so a row number
        // is also an index into the caller's names.
        for (const std::string& name : m_strings) list->addItem(QString::fromStdString(TrimBlanks(name)));
        list->setCurrentRow(0);
    }
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelButton)))
        connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return true;
}

void CChooseEditionDlg::OnOk() {
    m_result = 1;
    const auto* list = qobject_cast<QListWidget*>(GetDlgItem(kEditionList));
    // Without the list widget this is -1, which ChooseFromList reports as no choice.
    m_chosen = list ? list->currentRow() : -1;
    accept();
}

void CChooseEditionDlg::OnCancel() {
    m_result = 0;
    reject();
}

int ChooseFromList(const std::vector<std::string>& names) {
    CChooseEditionDlg dialog;
    // Set before Create, since OnInitDialog fills the list from it.
    dialog.m_strings = names;
    dialog.Create();
    ui::RunModal(dialog);
    // A dialog closed without either button keeps m_result at 0 and so counts as cancelled.
    if (dialog.m_result != 1 || dialog.m_chosen < 0 || dialog.m_chosen >= static_cast<int>(names.size())) return -1;
    return dialog.m_chosen;
}

}  // namespace setup
