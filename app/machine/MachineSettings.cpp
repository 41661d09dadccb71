/*
 * Reads typed values from the program's profile: every reader fetches text through ReadTextSetting
 * and converts it, so defaults are given as text and parsed the same way.
 */
#include "app/machine/MachineSettings.h"

#include <cstdlib>

#include "app/shell/program/ProgramSettings.h"

namespace machine {

std::string ReadTextSetting(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return shell::ReadProfileString(section, key, defaultValue);
}

std::int32_t ReadIntSetting(std::string_view section, std::string_view key, std::string_view defaultValue) {
    // Parsing stops at the first non-digit: "12abc" gives 12, and "abc" gives 0, not the default.
    return static_cast<std::int32_t>(std::atol(ReadTextSetting(section, key, defaultValue).c_str()));
}

std::int16_t ReadShortSetting(std::string_view section, std::string_view key, std::string_view defaultValue) {
    // Values beyond 16 bits wrap: 40000 becomes -25536.
    return static_cast<std::int16_t>(ReadIntSetting(section, key, defaultValue));
}

double ReadDoubleSetting(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return std::atof(ReadTextSetting(section, key, defaultValue).c_str());
}

std::string NumberedSection(std::string_view prefix, int index) {
    return std::string(prefix) + "_" + std::to_string(index);
}

}  // namespace machine
