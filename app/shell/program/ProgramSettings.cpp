#include "app/shell/program/ProgramSettings.h"

#include "app/shell/program/SettingsWrites.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/DataFolder.h"

int16_t g_ConfigNumber = 0;

namespace shell {}

namespace orvane {

using namespace ::shell;

const ModuleSettings& ProgramSettings() {
    static const ModuleSettings settings(&win::DataFolder, &g_ConfigNumber);
    return settings;
}

// The defaults take the settings file's place whole or not at all (a kill or a full disk half
// way leaves no settings file rather than a short one, which would pass for the operator's at
// every later start). A settings file of no bytes, as a plain copy cut short leaves it, holds no
// setting: it takes the defaults like a missing one.
bool SeedSettingsFromDefaults(const std::filesystem::path& programFolder) {
    namespace fs = std::filesystem;
    const fs::path settings = ProgramSettings().SettingsFilePath();
    std::error_code error;
    const bool present = fs::exists(settings, error);
    if (present && !(fs::is_regular_file(settings, error) && fs::file_size(settings, error) == 0)) return true;
    const win::detail::FileRead defaults = win::detail::ReadWholeFile(programFolder / kDefaultSettingsFileName);
    if (defaults.status != win::detail::FileRead::Status::Read) return false;
    if (const win::ReplaceResult replaced = win::ReplaceFileAtomically(settings, defaults.bytes); !replaced) {
        NoteSettingsWriteFailure(replaced.message);
        return false;
    }
    return true;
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
