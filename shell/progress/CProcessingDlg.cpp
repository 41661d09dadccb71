/*
 * Funnels the Cancel button and the dialog's own rejection into one flag. Clicks and key presses
 * are delivered while Pump dispatches events, so the operation has to read the flag after pumping.
 */
#include "shell/progress/CProcessingDlg.h"

#include <QPushButton>

#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/MessagePump.h"

namespace shell {

CProcessingDlg::CProcessingDlg(const ResourceManager& localiser, QWidget* parent, ProcessingTemplate layout)
    : TemplateDialog(localiser.Resources(), layout.dialog, parent), localiser_(localiser), layout_(layout) {}

bool CProcessingDlg::OnInitDialog() {
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(layout_.cancelButton)))
        connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    localiser_.LocalizeDialog(this, layout_.dialog);
    localiser_.LocalizeControl(this, layout_.dialog, layout_.cancelButton);
    return true;
}

int CProcessingDlg::Pump() {
    ++pumps_;
    // The text is set before the events are dispatched, so the repaint it asks for can be handled
    // in this same call.
    if (QWidget* message = GetDlgItem(layout_.messageControl)) SetWindowText(message, m_text);
    return PumpWaitingMessages();
}

void CProcessingDlg::reject() { OnCancel(); }

void CProcessingDlg::OnCancel() { m_cancel = 1; }

}  // namespace shell
