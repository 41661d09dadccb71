#pragma once
// The main program's settings: "syscfg.INI" in the data folder, or "syscfg_<n>.INI" while the
// machine configuration number n is not 0.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/settings/ModuleSettings.h"

// The machine configuration chosen by the operator; 0 (the plain settings file) at start. Read
// on every settings call, so a change takes effect at the next one.
extern int16_t g_ConfigNumber;

namespace shell {}

namespace orvane {

using namespace ::shell;

const ModuleSettings& ProgramSettings();

// The program's default settings, shipped beside the program.
inline constexpr const char* kDefaultSettingsFileName = "syscfg.default.INI";

// A data folder without a settings file starts from the program's defaults: the defaults shipped
// in `programFolder` become the data folder's "syscfg.INI", whole, or the file stays missing. An
// empty settings file holds no setting and takes them as a missing one; an existing one gets the
// keys it lacks, one by one, keeping every key and value it has. True when the data folder holds
// a settings file afterwards; a failure to write it is noted for the operator (SettingsWrites.h).
bool SeedSettingsFromDefaults(const std::filesystem::path& programFolder);

std::string GetModuleFolder();
std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue);
void WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
void WriteProfileShort(std::string_view section, std::string_view key, int16_t value);
void WriteProfileInt(std::string_view section, std::string_view key, int32_t value);
void WriteProfileLong(std::string_view section, std::string_view key, int32_t value);
void WriteProfileDouble(std::string_view section, std::string_view key, double value);

}  // namespace orvane
