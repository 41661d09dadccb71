/*
 * Builds the waiting window for a datum run and hands its ownership to the caller, whose pointer
 * keeps it on screen; a null result is normal, so a run has to work without the window.
 */
#include "app/machine/coords/HomingWindow.h"

#include <QApplication>

#include "app/machine/base/MachineMessages.h"
#include "app/shell/program/ProgramResources.h"
#include "shell/localisation/ResourceManager.h"

namespace machine {

std::unique_ptr<shell::CProcessingDlg> ShowHomingWindow() {
    if (!g_ResourceManager || !QApplication::instance()) return nullptr;
    auto window = std::make_unique<shell::CProcessingDlg>(*g_ResourceManager, QApplication::activeWindow());
    if (!window->Create()) return nullptr;
    if (auto* cancel = window->GetDlgItem(shell::CProcessingDlg::kCancelButton)) cancel->hide();
    window->m_text = orvane::ProgramText(kHomingText);
    window->CenterWindow();
    window->show();
    window->Pump();
    return window;
}

}  // namespace machine
