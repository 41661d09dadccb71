#pragma once
// The command library's settings file: the settings file that every component library shares
// the rules of (shell::LibrarySettings).
#include "shell/settings/ModuleSettings.h"

namespace kestrix {

using shell::LibrarySettings;

}  // namespace kestrix
