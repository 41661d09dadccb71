#pragma once
// What the path generators show: the "Processing Data" window while they work (when the
// program's texts are loaded), with message 128 and its progress marks, and message boxes of the
// program's texts through the message door.
#include <cstdint>
#include <memory>

#include "shell/progress/CProcessingDlg.h"

namespace technics {

// The window, shown; none before the program's localisation manager exists.
std::unique_ptr<shell::CProcessingDlg> ShowProcessingDialog();
// Shows "Calculating data" with the marks for the counter and pumps the events; false once the
// operator asked to cancel. True without a window.
bool ReportProgress(shell::CProcessingDlg* dialog, std::int32_t counter);
// A message box of the program's text with the caption text.
void ShowProgramMessage(int text, int caption, unsigned icon);

// The operator asked to cancel.
inline bool Cancelled(const shell::CProcessingDlg* dialog) { return dialog && dialog->m_cancel; }

}  // namespace technics
