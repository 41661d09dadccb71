/*
 * Keeps one program-wide pointer to the window maker, not owned, null until set.
 */
#include "app/machine/MachineWindows.h"

namespace machine {

namespace {
MachineWindowMaker* g_windowMaker = nullptr;
}  // namespace

void SetMachineWindowMaker(MachineWindowMaker* maker) { g_windowMaker = maker; }
MachineWindowMaker* GetMachineWindowMaker() { return g_windowMaker; }

}  // namespace machine
