#include "app/shell/program/ProgramSettings.h"

#include "platform/win/DataFolder.h"

int16_t g_ConfigNumber = 0;

namespace shell {}

namespace orvane {

using namespace ::shell;

const ModuleSettings& ProgramSettings() {
    static const ModuleSettings settings(&win::DataFolder, &g_ConfigNumber);
    return settings;
}

bool SeedSettingsFromDefaults(const std::filesystem::path& programFolder) {
    namespace fs = std::filesystem;
    const fs::path settings = ProgramSettings().SettingsFilePath();
    std::error_code error;
    if (fs::exists(settings, error)) return true;
    const fs::path defaults = programFolder / kDefaultSettingsFileName;
    if (!fs::is_regular_file(defaults, error)) return false;
    fs::copy_file(defaults, settings, fs::copy_options::skip_existing, error);
    return !error && fs::exists(settings, error);
}

std::string GetModuleFolder() { return ProgramSettings().GetModuleFolder(); }

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return ProgramSettings().ReadProfileString(section, key, defaultValue);
}

void WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
    ProgramSettings().WriteProfileString(section, key, value);
}

void WriteProfileShort(std::string_view section, std::string_view key, int16_t value) {
    ProgramSettings().WriteProfileShort(section, key, value);
}

void WriteProfileInt(std::string_view section, std::string_view key, int32_t value) {
    ProgramSettings().WriteProfileInt(section, key, value);
}

void WriteProfileLong(std::string_view section, std::string_view key, int32_t value) {
    ProgramSettings().WriteProfileLong(section, key, value);
}

void WriteProfileDouble(std::string_view section, std::string_view key, double value) {
    ProgramSettings().WriteProfileDouble(section, key, value);
}

}  // namespace orvane
