#include "app/machine/base/MachineMessages.h"

#include "app/shell/program/ProgramResources.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/ui/ModalRunner.h"

namespace machine {

void ShowMachineMessage(int text) {
    MessageBox(nullptr, QString::fromStdString(orvane::ProgramText(text)),
               QString::fromStdString(orvane::ProgramText(technics::kOutputCaption)), MB_OK | MB_ICONERROR);
}

}  // namespace machine
