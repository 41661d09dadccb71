/*
 * Keeps one process-wide pointer to the installed window maker, which must outlive its use here,
 * and forwards the stand-alone file manager to it.
 */
#include "app/machine/base/MachineWindows.h"

namespace machine {

namespace {
MachineWindowMaker* g_windowMaker = nullptr;
}  // namespace

void SetMachineWindowMaker(MachineWindowMaker* maker) { g_windowMaker = maker; }
MachineWindowMaker* GetMachineWindowMaker() { return g_windowMaker; }

int RunStandAloneFileManager(Machine& machine, int mode, QWidget* parent) {
    if (mode != 1 || !g_windowMaker) return 0;
    return g_windowMaker->RunStandAloneFileManager(machine, mode, parent);
}

}  // namespace machine
