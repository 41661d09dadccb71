#pragma once
// Installs the technics dialogs and settings pages into the process types, whose EditModal and
// CreateParameterPage then open them. The application object calls this once at start-up.
namespace technics::dialogs {

void InstallTechnicsDialogs();

}  // namespace technics::dialogs
