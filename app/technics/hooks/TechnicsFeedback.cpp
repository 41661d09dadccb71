/*
 * Shows a progress window and message boxes over the window active at the time.
 * ShowProcessingDialog comes first, and its pointer then goes to ReportProgress at each step; a
 * null pointer lets the work run on unseen.
 */
#include "app/technics/hooks/TechnicsFeedback.h"

#include <QApplication>
#include <QString>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "shell/progress/ProgressText.h"

namespace technics {

namespace {

constexpr int kCalculatingText = 128;

}  // namespace

std::unique_ptr<shell::CProcessingDlg> ShowProcessingDialog() {
    if (!::g_ResourceManager) return nullptr;
    auto dialog = std::make_unique<shell::CProcessingDlg>(*::g_ResourceManager, QApplication::activeWindow());
    if (dialog->Create()) dialog->show();
    return dialog;
}

bool ReportProgress(shell::CProcessingDlg* dialog, std::int32_t counter) {
    if (!dialog) return true;
    dialog->m_text = shell::MakeProgressText(orvane::ProgramText(kCalculatingText), counter);
    // Pumping before the flag is read lets a waiting click on Cancel count in this same call.
    dialog->Pump();
    return !dialog->m_cancel;
}

void ShowProgramMessage(int text, int caption, unsigned icon) {
    MessageBox(QApplication::activeWindow(), QString::fromStdString(orvane::ProgramText(text)),
               QString::fromStdString(orvane::ProgramText(caption)), MB_OK | icon);
}

}  // namespace technics
