#pragma once
// The modeless window that a datum run started by the operator shows while the axes search their
// switches: "Machine is Datumming, please wait ..." without a Cancel button (Stop ends a run).
#include <memory>

#include "shell/progress/CProcessingDlg.h"

namespace machine {

// Shown, centred and pumped once; none without a localisation manager or an application. The run
// destroys it when it ends.
std::unique_ptr<shell::CProcessingDlg> ShowHomingWindow();

}  // namespace machine
