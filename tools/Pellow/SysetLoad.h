#pragma once
// "Load": the parameters checked, written as "Syset.txt", compiled by kmx50ls into "SYSET.MOL",
// downloaded, taken over by the controller and removed from its store again. The status line
// follows every step; a step that fails ends the load.
#include <filesystem>
#include <functional>
#include <string>

#include "tools/Pellow/SysParams.h"

namespace pellow {

struct LoadView {
    std::function<void(const std::string&)> status;   // the main window's status line
    std::function<void(const std::string&)> message;  // a message box
};

// The folder is the program's; empty when its path could not be taken. True when the controller
// holds the new parameters.
bool LoadSysParams(const std::filesystem::path& folder, const SysParams& params, const LoadView& view);

// How often and how far apart the controller is asked for its file count after it took the file.
constexpr int kFileCountTries = 50;
constexpr uint32_t kFileCountPauseMilliseconds = 100;

}  // namespace pellow
