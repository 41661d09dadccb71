#pragma once
// One copy of the program per user and data folder. Every running copy holds a shared lock on
// a file named after the data folder in the user's runtime folder, and listens on a local socket
// of its own beside it. A new copy that cannot take the lock alone knows another copy runs; when
// the operator asks to stop it, each listening copy is asked over its socket and ends at once.
// Copies are never found or ended by file name, and never another user's, so a test run with a
// data folder of its own never touches a copy the user is running.
#include <filesystem>
#include <string_view>

namespace shell {}

namespace orvane {

using namespace ::shell;

// The question (text) about a running copy; Yes ends the other copies and goes on, No goes on
// beside them, Cancel answers 0 (end start-up). Without other copies answers 1 at once. Either
// way the lock is then held and the socket listens until ReleaseInstance. The program's file
// name is not used to find copies.
int CheckRunningInstances(std::string_view programFileName, std::string_view question);

// Closes the socket and lets the lock go.
void ReleaseInstance();

// Whether a copy holds the lock of the data folder.
bool IsInstanceRunning(const std::filesystem::path& dataFolder);

// Asks every copy of the data folder to end and waits, at most the timeout, until none holds
// the lock; true when none does. The caller must not hold the lock itself.
bool EndRunningInstances(const std::filesystem::path& dataFolder, int timeoutMilliseconds);

}  // namespace orvane
