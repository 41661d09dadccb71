/*
 * Reads and writes the settings file in the media folder and works out where an install may go. A
 * read that finds no value returns the caller's default and notes it in a process-wide list, which
 * WriteSetupDefaults later writes out, so reading alone leaves the media unchanged. SetMediaFolder
 * empties that list, so it has to come before the reads of a run.
 */
#include "setup/SetupSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"

namespace setup {
namespace {

constexpr const char* kProductFolder = "Orvane51";
constexpr const char* kSystemPrefix = "/opt";

std::filesystem::path& MediaFolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path MediaFolder() {
    const std::filesystem::path& chosen = MediaFolderOverride();
    return chosen.empty() ? win::ProgramFolder() : chosen;
}

// Each user installs into a folder of their own choice; the folder one run offered or took is no
// default for the next user of the same media.
constexpr std::string_view kInstallPathKey = "InstallPath";

struct DefaultRead {
    std::string section, key, value;
};

std::vector<DefaultRead>& DefaultsRead() {
    static std::vector<DefaultRead> reads;
    return reads;
}

}  // namespace

std::filesystem::path UserHomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::filesystem::path UserDataHome() {
    // A relative value is passed over, as is an unset or empty one.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return data;
    return UserHomeFolder() / ".local" / "share";
}

void SetMediaFolder(const std::filesystem::path& folder) {
    // Made absolute at once, so a later change of working directory cannot shift it; empty stays
    // empty, which MediaFolder takes as "use the program's folder".
    MediaFolderOverride() = folder.empty() ? folder : std::filesystem::absolute(folder);
    DefaultsRead().clear();
}

std::string GetSetupFolder() { return SetupSettings().GetModuleFolder(); }

const shell::ModuleSettings& SetupSettings() {
    static const shell::ModuleSettings settings = shell::ModuleSettings::ReadOnly(&MediaFolder);
    return settings;
}

std::string ReadSetupString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    // The empty default makes a missing key and an empty value look alike.
    std::string value = win::GetPrivateProfileString(section, key, "", SetupSettings().SettingsFilePath());
    if (!value.empty()) return value;
    if (!EqualsIgnoringCase(key, kInstallPathKey)) {
        std::vector<DefaultRead>& reads = DefaultsRead();
        const auto same = [&](const DefaultRead& read) {
            return EqualsIgnoringCase(read.section, section) && EqualsIgnoringCase(read.key, key);
        };
        // The first default noted for a key is the one written later; repeated reads add nothing.
        if (std::none_of(reads.begin(), reads.end(), same))
            reads.push_back({std::string(section), std::string(key), std::string(defaultValue)});
    }
    return std::string(defaultValue);
}

void WriteSetupString(std::string_view section, std::string_view key, std::string_view value) {
    win::WritePrivateProfileString(section, key, value, SetupSettings().SettingsFilePath());
}

void WriteSetupDefaults() {
    for (const DefaultRead& read : DefaultsRead()) WriteSetupString(read.section, read.key, read.value);
    DefaultsRead().clear();
}

std::string DefaultInstallPath(bool superuser) {
    const std::filesystem::path prefix = superuser ? std::filesystem::path(kSystemPrefix) : UserDataHome();
    return (prefix / kProductFolder).string();
}

std::string DefaultInstallPath() { return DefaultInstallPath(::geteuid() == 0); }

std::string InstallPathFromSetting(std::string_view value) {
    const std::string path = TrimBlanks(value);
    // "C:\x" fails at its first character, "/a\b" at the backslash test.
    if (path.empty() || path.front() != '/' || path.find('\\') != std::string::npos || !UserMayWriteFolder(path))
        return DefaultInstallPath();
    return path;
}

bool UserMayWriteFolder(const std::filesystem::path& folder) {
    // Climbs to the nearest existing ancestor: for /opt/a/b with only /opt present, /opt is
    // tested. The root has no relative part, which ends the climb.
    std::filesystem::path existing = folder;
    std::error_code error;
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
    // Creating an entry in a folder takes both write and search permission.
    return std::filesystem::is_directory(existing, error) && ::access(existing.c_str(), W_OK | X_OK) == 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Folds ASCII letters only, whatever the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // For "  ab " first is 2 and the last non-blank 3, so 2 characters are kept.
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace setup
