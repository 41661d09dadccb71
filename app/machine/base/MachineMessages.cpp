/*
 * Fetches texts by number from the program's string table and shows them in an error box without
 * an owner window; both overloads share one helper.
 */
#include "app/machine/base/MachineMessages.h"

#include "app/shell/program/ProgramResources.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/ui/ModalRunner.h"

namespace machine {

namespace {

void ShowMachineText(const QString& text) {
    MessageBox(nullptr, text, QString::fromStdString(orvane::ProgramText(technics::kOutputCaption)),
               MB_OK | MB_ICONERROR);
}

}  // namespace

void ShowMachineMessage(int text) { ShowMachineText(QString::fromStdString(orvane::ProgramText(text))); }

void ShowMachineMessage(int text, const std::string& argument) {
    // QString::arg fills the lowest-numbered marker in the text.
    ShowMachineText(QString::fromStdString(orvane::ProgramText(text)).arg(QString::fromStdString(argument)));
}

}  // namespace machine
