#pragma once
// The installer's own settings file, "syscfg.INI" in the media folder: the folder that holds the
// installer, or the one given with --media. The data folder (ORVANE_DATA_DIR) plays no part here:
// the installer reads what its media carry.
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/settings/ModuleSettings.h"

namespace setup {

// Replaces the folder of the installer's program file as the media folder (tests, and media
// reached through another path). An empty path goes back to the program's folder.
void SetMediaFolder(const std::filesystem::path& folder);

// The media folder with a trailing separator.
std::string GetSetupFolder();

// The key's value; an empty or missing value gives the default. Nothing is written while the
// installer only looks: the defaults read are kept and written back by WriteSetupDefaults once
// the operator installs (a failed write on read-only media goes unnoticed), but for the install
// folder's, which is each user's own.
std::string ReadSetupString(std::string_view section, std::string_view key, std::string_view defaultValue);
void WriteSetupString(std::string_view section, std::string_view key, std::string_view value);
void WriteSetupDefaults();

// The settings of the media folder, as the localisation manager reads them.
const shell::ModuleSettings& SetupSettings();

// Where a fresh install goes: "/opt/Orvane51" for the superuser, else "Orvane51" in the user's
// data folder ($XDG_DATA_HOME when it is absolute, else ~/.local/share).
std::string DefaultInstallPath(bool superuser);
std::string DefaultInstallPath();

// The install folder that a settings value names: the value itself when it is an absolute Linux
// path that this user may write (it, or the nearest folder above it that exists), else (a drive
// letter, backslashes, a relative or empty path, another user's folder) the default.
std::string InstallPathFromSetting(std::string_view value);

// Whether this user may make or change the folder: it, or the nearest folder above it that
// exists, can be written and entered.
bool UserMayWriteFolder(const std::filesystem::path& folder);

// The user's home folder ($HOME, "/" without one) and data folder ($XDG_DATA_HOME when it is
// absolute, else ~/.local/share).
std::filesystem::path UserHomeFolder();
std::filesystem::path UserDataHome();

// ASCII letters compared without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Text trimmed of blanks (spaces, tabs, line ends) at both ends.
std::string TrimBlanks(std::string_view text);

}  // namespace setup
