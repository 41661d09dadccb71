/*
 * Works out the settings file's path from a folder callback and an optional number, then hands
 * reads and writes to the profile and INI helpers. No value is cached, so each read reflects the
 * file as it stands. The read-only flag divides the behaviour: with it set, defaults are supplied
 * in memory and writes stop in WriteProfileString; without it, a read may itself change the file.
 */
#include "shell/settings/ModuleSettings.h"

#include <utility>

#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"

namespace shell {

// The number is kept as a pointer, so the caller's variable must outlive this object, as must
// whatever the folder callback refers to.
ModuleSettings::ModuleSettings(FolderSource folder, const int16_t* configNumber)
    : folder_(std::move(folder)), configNumber_(configNumber) {}

ModuleSettings ModuleSettings::ReadOnly(FolderSource folder) {
    ModuleSettings settings(std::move(folder));
    settings.readOnly_ = true;
    return settings;
}

std::string ModuleSettings::GetModuleFolder() const {
    std::string folder = folder_().string();
    // back() is undefined on an empty string, so emptiness is tested first.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::filesystem::path ModuleSettings::SettingsFilePath() const {
    // A null pointer and the number 0 both select the unnumbered file; 3 selects syscfg_3.INI.
    const int configNumber = configNumber_ ? *configNumber_ : 0;
    const std::string fileName = configNumber == 0 ? "syscfg.INI" : "syscfg_" + std::to_string(configNumber) + ".INI";
    return std::filesystem::path(GetModuleFolder()) / fileName;
}

std::string ModuleSettings::ReadProfileString(std::string_view section, std::string_view key,
                                              std::string_view defaultValue) const {
    if (readOnly_) {
        // Reading with an empty default makes a missing key and an empty value look alike, so both
        // get the caller's default below.
        std::string value = win::GetPrivateProfileString(section, key, "", SettingsFilePath());
        return value.empty() ? std::string(defaultValue) : value;
    }
    return ReadIniStringWritingDefault(SettingsFilePath(), section, key, defaultValue);
}

std::vector<std::string> ModuleSettings::ReadProfileStrings(std::span<const IniRead> reads) const {
    if (readOnly_) {
        std::vector<std::string> values;
        for (const IniRead& read : reads)
            values.push_back(ReadProfileString(read.section, read.key, read.defaultValue));
        return values;
    }
    return ReadIniStringsWritingDefaults(SettingsFilePath(), reads);
}

void ModuleSettings::WriteProfileString(std::string_view section, std::string_view key, std::string_view value) const {
    // The short, int, long and double writers all end here, so this one test covers them too.
    if (readOnly_) return;
    win::WritePrivateProfileString(section, key, value, SettingsFilePath());
}

void ModuleSettings::WriteProfileShort(std::string_view section, std::string_view key, int16_t value) const {
    WriteProfileString(section, key, std::to_string(value));
}

void ModuleSettings::WriteProfileInt(std::string_view section, std::string_view key, int32_t value) const {
    WriteProfileString(section, key, std::to_string(value));
}

void ModuleSettings::WriteProfileLong(std::string_view section, std::string_view key, int32_t value) const {
    WriteProfileString(section, key, std::to_string(value));
}

void ModuleSettings::WriteProfileDouble(std::string_view section, std::string_view key, double value) const {
    WriteProfileString(section, key, FormatFixed(value, 6));
}

const ModuleSettings& LibrarySettings() {
    // Built on the first call and shared by later ones; C++ initialises a local static once even
    // when threads race to it.
    static const ModuleSettings settings([] { return win::DataFolder(); });
    return settings;
}

}  // namespace shell
