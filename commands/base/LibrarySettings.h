#pragma once
// The command library's settings file: "syscfg.INI" in the library's own data folder, never
// the main program's numbered machine configuration.
#include "app/shell/settings/ModuleSettings.h"

namespace kestrix {

const shell::ModuleSettings& LibrarySettings();

}  // namespace kestrix
