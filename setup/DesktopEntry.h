#pragma once
// The launcher of the stand-alone edition: a freedesktop Desktop Entry in the user's
// applications folder and on the desktop.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

struct DesktopEntry {
    std::string name;    // shown under the icon and in menus
    std::string target;  // the program it starts, an absolute path
    std::string folder;  // the folder it starts in
    std::string icon;    // an icon file, or empty for the desktop's default
};

// True for a name that stays in its folder: not empty, not "." or "..", without separators
// ("/" or "\") or control characters.
bool IsPlainFileName(std::string_view name);

// The file's text, lines ended by LF as the format asks; empty when a value holds a control
// character, which no field could carry.
std::string DesktopEntryText(const DesktopEntry& entry);

// "<data home>/applications".
std::filesystem::path ApplicationsFolder();

// XDG_DESKTOP_DIR of a user-dirs.dirs text: "$HOME/..." resolved against home, or an absolute
// path; nothing when the text names none or names a relative one.
std::optional<std::filesystem::path> DesktopFolderFromUserDirs(std::string_view text,
                                                               const std::filesystem::path& home);

// The user's desktop folder when it exists: the one user-dirs.dirs names ($XDG_CONFIG_HOME or
// ~/.config), else ~/Desktop.
std::optional<std::filesystem::path> DesktopFolder();

}  // namespace setup
