/*
 * Swaps the template's single-line box for a multi-line one at start-up and converts line ends
 * both ways: LF inside the box, CR LF in the text handed over. The caller's text changes only on
 * OK.
 */
#include "extensions/attribbar/CMultiTextDlg.h"

#include <QAbstractButton>
#include <QPlainTextEdit>

#include "extensions/text/MarrowbyModule.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ControlNumbers.h"

namespace attribbar {

CMultiTextDlg::CMultiTextDlg(QWidget* parent)
    : shell::TemplateDialog(marrowby::MarrowbyResources(), kMultiTextDialog, parent) {}

// Null until OnInitDialog has put the multi-line box in place, as the cast rejects the template's
// own.
QPlainTextEdit* CMultiTextDlg::TextBox() const { return qobject_cast<QPlainTextEdit*>(GetDlgItem(kTextBox)); }

bool CMultiTextDlg::OnInitDialog() {
    if (marrowby::g_ResourceManager) {
        marrowby::g_ResourceManager->LocalizeDialog(this, kMultiTextDialog);
        for (const int button : {IDOK, IDCANCEL})
            marrowby::g_ResourceManager->LocalizeControl(this, kMultiTextDialog, button);
    }
    // The template's edit box holds one line; the text needs a box that takes the Enter key, in
    // the same place and under the same number.
    if (QWidget* line = GetDlgItem(kTextBox)) {
        auto* box = new QPlainTextEdit(line->parentWidget());
        box->setGeometry(line->geometry());
        shell::SetControlNumber(box, kTextBox);
        // Both boxes carry the same number until this point, so the old one must go before the
        // number is looked up again.
        delete line;
        // A copy, so that cancelling leaves the text as it came.
        QString shown = text;
        box->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        box->selectAll();
        box->ensureCursorVisible();
        box->setFocus();
    }
    if (auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(IDOK)))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
    if (auto* cancel = qobject_cast<QAbstractButton*>(GetDlgItem(IDCANCEL)))
        connect(cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

void CMultiTextDlg::OnOk() {
    // The box gives bare LF, so "a\nb" becomes "a\r\nb" without doubling a CR.
    if (const QPlainTextEdit* box = TextBox()) text = box->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n"));
    done(IDOK);
}

}  // namespace attribbar
