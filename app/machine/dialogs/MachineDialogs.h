#pragma once
// Installs the machine's dialogs where machine control looks for them: the coordinate systems'
// settings pages, the debug-message window and the frame cut's options. Called once at start-up.
namespace machine {

void InstallMachineDialogs();

}  // namespace machine
