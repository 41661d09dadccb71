#include "app/shell/program/ProgramSettings.h"

#include <optional>
#include <string>

#include "app/shell/program/SettingsWrites.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/DataFolder.h"
#include "platform/win/ProfileDocument.h"

int16_t g_ConfigNumber = 0;

namespace shell {}

namespace orvane {

using namespace ::shell;

const ModuleSettings& ProgramSettings() {
    static const ModuleSettings settings(&win::DataFolder, &g_ConfigNumber);
    return settings;
}

namespace {

// The settings with every key of the defaults that they lack, in the defaults' order; nothing
// when they lack none. What the settings hold stays as it is, comments and order included.
std::optional<std::string> SettingsWithMissingDefaults(const std::string& settingsBytes,
                                                       const std::string& defaultsBytes) {
    win::detail::ProfileDocument settings = win::detail::ProfileDocument::Parse(settingsBytes);
    const win::detail::ProfileDocument defaults = win::detail::ProfileDocument::Parse(defaultsBytes);
    bool added = false;
    for (const std::string& section : defaults.SectionNames())
        for (const auto& [key, value] : defaults.SectionEntries(section))
            if (!settings.FindValue(section, key)) added = settings.SetValue(section, key, value) || added;
    if (!added) return std::nullopt;
    return settings.Serialize();
}

}  // namespace

// The defaults take the settings file's place whole or not at all (a kill or a full disk half
// way leaves no settings file rather than a short one, which would pass for the operator's at
// every later start). A settings file of no bytes, as a plain copy cut short leaves it, holds no
// setting: it takes the defaults like a missing one. A settings file that another writer began
// (a library's registration writes the one key it reads) gets the keys it lacks, key by key.
bool SeedSettingsFromDefaults(const std::filesystem::path& programFolder) {
    namespace fs = std::filesystem;
    const fs::path settings = ProgramSettings().SettingsFilePath();
    const win::detail::FileRead defaults = win::detail::ReadWholeFile(programFolder / kDefaultSettingsFileName);
    const win::detail::FileRead current = win::detail::ReadWholeFile(settings);
    if (current.status == win::detail::FileRead::Status::Unreadable) return true;
    const bool holdsSettings = current.status == win::detail::FileRead::Status::Read && !current.bytes.empty();
    if (defaults.status != win::detail::FileRead::Status::Read) return holdsSettings;
    std::string seeded = defaults.bytes;
    if (holdsSettings) {
        const std::optional<std::string> merged = SettingsWithMissingDefaults(current.bytes, defaults.bytes);
        if (!merged) return true;
        seeded = *merged;
    }
    if (const win::ReplaceResult replaced = win::ReplaceFileAtomically(settings, seeded); !replaced) {
        NoteSettingsWriteFailure(replaced.message);
        return holdsSettings;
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
