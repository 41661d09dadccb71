#pragma once
// Reading machine settings from the program settings file: a missing key is written back with its
// default, numbers are read as the C library reads them (a non-number gives 0).
#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

inline constexpr const char* kMachineControlSection = "MachineControl";

std::string ReadTextSetting(std::string_view section, std::string_view key, std::string_view defaultValue);
std::int32_t ReadIntSetting(std::string_view section, std::string_view key, std::string_view defaultValue);
std::int16_t ReadShortSetting(std::string_view section, std::string_view key, std::string_view defaultValue);
double ReadDoubleSetting(std::string_view section, std::string_view key, std::string_view defaultValue);
// A count of entries; a value outside 0..256 (more than any machine wires) is a broken settings
// file: the default 1 holds, with a message.
int ReadCountSetting(std::string_view section, std::string_view key);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
// "<prefix>_<index>", the name of a numbered settings section.
std::string NumberedSection(std::string_view prefix, int index);

// The password that guards the machine configuration, as stored ("%d" text); a settings file
// without one gets the factory password written in.
inline constexpr const char* kConfigPasswordSection = "MACHINE_MODIFYCFG";
std::string ReadConfigPassword();
void WriteConfigPassword(std::int32_t password);

}  // namespace machine
