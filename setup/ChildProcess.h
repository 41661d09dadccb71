#pragma once
// Starting a program of the install folder or the media and waiting for its end while the
// installer's windows stay alive.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace setup {

struct ProgramEnd {
    bool started = false;
    // Within the bound, the exit status (0 is success); a program ended by a signal or killed
    // at the bound has none.
    std::optional<int> exitStatus;
    bool Succeeded() const { return exitStatus == 0; }
};

// Runs arguments[0] (a path, never looked up on the search path) with the arguments as they are
// (no shell reads them), dispatching the installer's waiting events until it ends. With a bound
// the program is killed once the bound has passed.
ProgramEnd RunProgramAndWait(const std::vector<std::string>& arguments, std::optional<std::chrono::milliseconds> bound);

}  // namespace setup
