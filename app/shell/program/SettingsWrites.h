#pragma once
// Settings the disk would not take. The profile functions keep a file whole when it cannot be
// replaced (a full disk), and the operator is told once per run, with the file and the disk's
// reason, so that a start on a full disk does not look like one whose settings were kept.
#include <string>

namespace shell {}

namespace orvane {

using namespace ::shell;

// From now on every replacement of a settings file that fails is noted and shown.
void InstallSettingsWriteReport();

// Notes a write that failed, from any thread (reason: the file and what went wrong); the first
// of the run is shown once the event loop runs, or by ShowSettingsWriteFailure.
void NoteSettingsWriteFailure(const std::string& reason);

// Shows the failure noted, unless one was shown already this run; for the end of the program,
// after its last settings are written, when no event loop runs any more.
void ShowSettingsWriteFailure();

// For tests: forgets what was noted and told, as a new run would.
void ForgetSettingsWriteReport();

}  // namespace orvane
