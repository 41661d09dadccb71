/*
 * Passes the control panel's numbered commands to handlers set from outside, and makes the machine
 * object. Both handlers start empty, so even a number in range is refused until SetCommandRoutes
 * has run. SetMachineSideFactory affects only later MakeMachineSide calls.
 */
#include "app/shell/services/MachineSide.h"

#include <utility>

orvane::MachineSide* g_Machine = nullptr;

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {
MachineSideFactory g_machineSideFactory = nullptr;
}  // namespace

void ControlPanel::SetCommandRoutes(CommandRoute onCommand, CommandStateRoute onUpdate) {
    onCommand_ = std::move(onCommand);
    onUpdate_ = std::move(onUpdate);
}

bool ControlPanel::OnCommandRange(int number) {
    if (!IsRoutedNumber(number) || !onCommand_) return false;
    // The handler's own result is dropped: true means that the number was handed over, not that
    // the command succeeded.
    onCommand_(number);
    return true;
}

bool ControlPanel::OnUpdateCommandRange(int number, QAction& action) {
    if (!IsRoutedNumber(number) || !onUpdate_) return false;
    onUpdate_(number, action);
    return true;
}

// A table of 1300 x 900, the size a machine without configuration starts with.
CoordinateRange IdleMachine::MainCoordinateRange() const { return {0, 1300, 0, 0, 900}; }

void SetMachineSideFactory(MachineSideFactory factory) { g_machineSideFactory = factory; }

std::unique_ptr<MachineSide> MakeMachineSide() {
    if (g_machineSideFactory) return g_machineSideFactory();
    return std::make_unique<IdleMachine>();
}

}  // namespace orvane
