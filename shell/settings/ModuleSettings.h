#pragma once
// One deliverable's access to its settings file "syscfg.INI" beside the module.
//
// Every deliverable carries its own copy of these helpers: the main program, whose machine
// configuration number switches to "syscfg_<n>.INI", and each component library, which always
// uses "syscfg.INI" in its own folder. The file is chosen anew on every call, so a change of the
// folder or of the configuration number takes effect at the next call.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings/IniFile.h"

namespace shell {

class ModuleSettings {
public:
    using FolderSource = std::function<std::filesystem::path()>;

    // folder: the module's folder, asked on every call (win::DataFolder for every deliverable
    // of this system). configNumber: the machine configuration number to follow, or null for a
    // module that always uses "syscfg.INI".
    explicit ModuleSettings(FolderSource folder, const int16_t* configNumber = nullptr);

    // Settings of a folder that must not change while they are read (an installer's media): a
    // read gives the default for a missing or empty key without writing it, writes are dropped,
    // and the localisation manager that reads them records no texts.
    static ModuleSettings ReadOnly(FolderSource folder);
    bool IsReadOnly() const { return readOnly_; }

    // The module's folder with a trailing separator.
    std::string GetModuleFolder() const;
    // "syscfg.INI", or "syscfg_<n>.INI" while the configuration number n is not 0.
    std::filesystem::path SettingsFilePath() const;

    // The key's value; a missing or empty key is written back with the default, which is then
    // returned. Values are returned whole, however long.
    std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Several keys, each as ReadProfileString gives it, from one read of the file.
    std::vector<std::string> ReadProfileStrings(std::span<const IniRead> reads) const;

    // Writes fail silently, as every caller expects (a read-only file keeps its old value).
    void WriteProfileString(std::string_view section, std::string_view key, std::string_view value) const;
    void WriteProfileShort(std::string_view section, std::string_view key, int16_t value) const;
    void WriteProfileInt(std::string_view section, std::string_view key, int32_t value) const;
    void WriteProfileLong(std::string_view section, std::string_view key, int32_t value) const;
    // "%f": six decimals with a dot, whatever the process locale.
    void WriteProfileDouble(std::string_view section, std::string_view key, double value) const;

private:
    FolderSource folder_;
    const int16_t* configNumber_;
    bool readOnly_ = false;
};

// A component library's settings file: "syscfg.INI" in the data folder, never the main program's
// numbered machine configuration.
const ModuleSettings& LibrarySettings();

}  // namespace shell
