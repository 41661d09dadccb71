/*
 * Reads program settings as text and converts them to the type asked for. The short reader goes
 * through the integer reader and that one through the text reader, so defaults are passed as text
 * and converted by the same rules.
 */
#include "app/machine/base/MachineSettings.h"

#include <cstdlib>

#include <QString>

#include "app/machine/base/MachineMessages.h"
#include "app/shell/program/ProgramSettings.h"

namespace machine {

std::string ReadTextSetting(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return orvane::ReadProfileString(section, key, defaultValue);
}

std::int32_t ReadIntSetting(std::string_view section, std::string_view key, std::string_view defaultValue) {
    // atol stops at the first character that is no digit: "12abc" gives 12, and text without a
    // leading number gives 0, not the default.
    return static_cast<std::int32_t>(std::atol(ReadTextSetting(section, key, defaultValue).c_str()));
}

std::int16_t ReadShortSetting(std::string_view section, std::string_view key, std::string_view defaultValue) {
    // Only the low 16 bits are kept, so 40000 becomes -25536.
    return static_cast<std::int16_t>(ReadIntSetting(section, key, defaultValue));
}

double ReadDoubleSetting(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return std::atof(ReadTextSetting(section, key, defaultValue).c_str());
}

namespace {
constexpr int kMaxEntries = 256;
}  // namespace

int ReadCountSetting(std::string_view section, std::string_view key) {
    const int count = ReadShortSetting(section, key, "1");
    // Both ends are allowed: 0 and 256 pass, while 257 or -1 shows the message and yields 1.
    if (count >= 0 && count <= kMaxEntries) return count;
    ShowMachineMessage(kBadSettingText);
    return 1;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are passed along because a string_view need not end in a null character.
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

std::string NumberedSection(std::string_view prefix, int index) {
    return std::string(prefix) + "_" + std::to_string(index);
}

namespace {
constexpr const char* kConfigPasswordKey = "LASER_MODIFYCFG_PASSWORD";
// The factory password of a new installation; the operator changes it with the security check.
constexpr const char* kFactoryConfigPassword = "6";
}  // namespace

std::string ReadConfigPassword() {
    return ReadTextSetting(kConfigPasswordSection, kConfigPasswordKey, kFactoryConfigPassword);
}

// Takes a number, while ReadConfigPassword returns text from the same key, so comparing the two
// needs a conversion.
void WriteConfigPassword(std::int32_t password) {
    orvane::WriteProfileInt(kConfigPasswordSection, kConfigPasswordKey, password);
}

}  // namespace machine
