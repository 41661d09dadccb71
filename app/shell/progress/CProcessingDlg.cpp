/*
 * A progress dialog that the running task drives itself: the task sets m_text and calls Pump,
 * which shows the text and lets waiting messages through, so that a click on Cancel can set
 * m_cancel.
 */
#include "app/shell/progress/CProcessingDlg.h"

#include <QPushButton>

#include "app/shell/localisation/ControlNumbers.h"
#include "app/shell/settings/MessagePump.h"

namespace shell {

CProcessingDlg::CProcessingDlg(const ResourceManager& localiser, QWidget* parent)
    : TemplateDialog(localiser.Resources(), IDD, parent), localiser_(localiser) {}

bool CProcessingDlg::OnInitDialog() {
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelButton)))
        connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    localiser_.LocalizeDialog(this, IDD);
    localiser_.LocalizeControl(this, IDD, kCancelButton);
    return true;
}

int CProcessingDlg::Pump() {
    if (QWidget* message = GetDlgItem(kMessageControl)) SetWindowText(message, m_text);
    return PumpWaitingMessages();
}

// The base class's reject is not called: dismissing the dialog only sets the flag.
void CProcessingDlg::reject() { OnCancel(); }

void CProcessingDlg::OnCancel() { m_cancel = 1; }

}  // namespace shell
