#include "setup/SetupSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win/DataFolder.h"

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

}  // namespace

std::filesystem::path UserHomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::filesystem::path UserDataHome() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return data;
    return UserHomeFolder() / ".local" / "share";
}

void SetMediaFolder(const std::filesystem::path& folder) {
    MediaFolderOverride() = folder.empty() ? folder : std::filesystem::absolute(folder);
}

std::string GetSetupFolder() { return SetupSettings().GetModuleFolder(); }

const shell::ModuleSettings& SetupSettings() {
    static const shell::ModuleSettings settings(&MediaFolder);
    return settings;
}

std::string ReadSetupString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return SetupSettings().ReadProfileString(section, key, defaultValue);
}

void WriteSetupString(std::string_view section, std::string_view key, std::string_view value) {
    SetupSettings().WriteProfileString(section, key, value);
}

std::string DefaultInstallPath(bool superuser) {
    const std::filesystem::path prefix = superuser ? std::filesystem::path(kSystemPrefix) : UserDataHome();
    return (prefix / kProductFolder).string();
}

std::string DefaultInstallPath() { return DefaultInstallPath(::geteuid() == 0); }

std::string InstallPathFromSetting(std::string_view value) {
    const std::string path = TrimBlanks(value);
    if (path.empty() || path.front() != '/' || path.find('\\') != std::string::npos) return DefaultInstallPath();
    return path;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace setup
