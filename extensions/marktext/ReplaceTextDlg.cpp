/*
 * Runs the dialog that asks for a typed line or a text file. Setup translates the controls and
 * connects the buttons; browsing only fills the path box. OK copies both boxes into the public
 * members, which the caller reads once the dialog has closed with IDOK. The file itself is not
 * opened here.
 */
#include "extensions/marktext/ReplaceTextDlg.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>

#include "extensions/text/MarrowbyModule.h"
#include "platform/ui/ModalRunner.h"

namespace marrowby {

namespace {

constexpr int kInputLabel = 302;
constexpr int kSelectLabel = 303;

// Null when the control is absent or is no line edit, so each caller tests the result before using
// it.
QLineEdit* ReplaceTextEdit(const shell::TemplateDialog* dialog, int number) {
    return qobject_cast<QLineEdit*>(dialog->GetDlgItem(number));
}

}  // namespace

CReplaceTextDlg::CReplaceTextDlg(QWidget* parent)
    : shell::TemplateDialog(MarrowbyResources(), kReplaceTextDialog, parent) {}

bool CReplaceTextDlg::OnInitDialog() {
    // Without a resource manager the dialog keeps the texts of its template.
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kReplaceTextDialog);
        for (const int control : {kInputLabel, kSelectLabel, IDOK, IDCANCEL})
            g_ResourceManager->LocalizeControl(this, kReplaceTextDialog, control);
    }
    // Read-only, so a path enters through Browse and cannot be typed.
    if (QLineEdit* shown = ReplaceTextEdit(this, kPathEdit)) shown->setReadOnly(true);
    if (auto* browse = qobject_cast<QAbstractButton*>(GetDlgItem(kBrowseButton)))
        connect(browse, &QAbstractButton::clicked, this, [this] { Browse(); });
    if (auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(IDOK)))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
    if (auto* cancel = qobject_cast<QAbstractButton*>(GetDlgItem(IDCANCEL)))
        connect(cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

void CReplaceTextDlg::Browse() {
    QFileDialog files(this);
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilter(QStringLiteral("Text files (*.txt)"));
    // Cancelling returns early and leaves a path chosen before in place.
    if (ui::RunModal(files) != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
    if (QLineEdit* shown = ReplaceTextEdit(this, kPathEdit)) shown->setText(files.selectedFiles().first());
}

void CReplaceTextDlg::OnOk() {
    const QLineEdit* typed = ReplaceTextEdit(this, kLineEdit);
    const QLineEdit* chosen = ReplaceTextEdit(this, kPathEdit);
    // Both members are overwritten before the check, so a refused OK leaves them empty. When both
    // boxes are filled, both values are passed on and the caller decides between them.
    line = typed ? typed->text().toStdString() : std::string();
    path = chosen ? chosen->text().toStdString() : std::string();
    if (line.empty() && path.empty()) {
        MessageBox(this, QString::fromStdString(LibraryString(kInputTextMessage)), QString(), MB_OK);
        return;
    }
    done(IDOK);
}

}  // namespace marrowby
