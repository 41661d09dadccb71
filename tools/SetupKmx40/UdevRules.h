#pragma once
// The udev rule that gives users the controller on Linux, in place of the Windows driver files:
// one rules file in the local administrator's rules folder of a root folder ("/" for this system,
// another for an image being built or a test).
//
// Every function answers an empty text when it did what it says, and otherwise the reason, naming
// the file and the error, in words for the status line.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/SetupKmx40/UsbHardwareIds.h"

namespace setupkmx {

// The first line of every rules file this tool writes; what marks a file as ours.
extern const char* const kRulesMarker;
// "70-kmx7720.rules": below 73, so that udev's uaccess rule sees the tag this file sets.
extern const char* const kRulesFileName;

// The whole rules file: the marker, then one rule per id, each line ending in LF alone (udev reads
// it, not a Windows tool).
std::string RulesText(const std::vector<UsbHardwareId>& ids);

// Finds or makes <root>/etc/udev/rules.d. Refused: a root that is not a folder, and a rules folder
// that leads outside the root through a link.
std::string PrepareRulesFolder(const std::filesystem::path& root, std::filesystem::path& rulesFolder);

// Removes the rules files of earlier installs, those whose first line is the marker, except the
// file that the new one replaces. Nothing else in the folder is touched.
std::string RemoveEarlierRules(const std::filesystem::path& rulesFolder);

// Replaces the rules file atomically with the rules of the ids, mode 0644.
std::string WriteRules(const std::filesystem::path& rulesFolder, const std::vector<UsbHardwareId>& ids);

}  // namespace setupkmx
