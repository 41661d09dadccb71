/*
 * Reads and writes single values of an INI file through the profile calls, turning numbers into
 * text on the way. The numeric writers all end in WriteIniString, which stores its text as given:
 * a value whose outer blanks or quotes must survive has to go through QuotedIniValue first.
 */
#include "app/shell/settings/IniFile.h"

#include "app/shell/settings/NumberText.h"
#include "platform/win/AsciiText.h"
#include "platform/win/Profile.h"

namespace shell {

// Profile reads strip outer blanks and one pair of matching quotes, so text with either gets an
// extra pair to lose: 'a' is stored as "'a'" and reads back as 'a'. A lone quote character is no
// pair and stays bare.
std::string QuotedIniValue(std::string_view text) {
    if (text.empty()) return {};
    const bool blankEnd = win::detail::IsBlank(text.front()) || win::detail::IsBlank(text.back());
    const bool quoted =
        text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    if (!blankEnd && !quoted) return std::string(text);
    return '"' + std::string(text) + '"';
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue) {
    std::string value = win::GetPrivateProfileString(section, key, defaultValue, file);
    if (value.empty()) WriteIniString(file, section, key, defaultValue);
    return value;
}

std::string ReadIniStringWritingDefault(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key, std::string_view defaultValue,
                                        bool* written) {
    // Read with an empty default, so that a missing key and an empty one look alike and both get
    // the default stored.
    std::string value = win::GetPrivateProfileString(section, key, "", file);
    bool stored = true;
    if (value.empty()) {
        stored = win::WritePrivateProfileString(section, key, defaultValue, file);
        value = defaultValue;
    }
    // True as well when the key had a value and nothing was written; false only after a failed
    // write.
    if (written) *written = stored;
    return value;
}

void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value) {
    win::WritePrivateProfileString(section, key, value, file);
}

void WriteIniShort(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, int16_t value) {
    WriteIniString(file, section, key, std::to_string(value));
}

void WriteIniInt(const std::filesystem::path& file, std::string_view section,
                 std::string_view key, int32_t value) {
    WriteIniString(file, section, key, std::to_string(value));
}

void WriteIniLong(const std::filesystem::path& file, std::string_view section,
                  std::string_view key, int32_t value) {
    WriteIniString(file, section, key, std::to_string(value));
}

void WriteIniDouble(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, double value) {
    // Five decimals are kept; finer differences do not survive the file.
    WriteIniString(file, section, key, FormatFixed(value, 5));
}

}  // namespace shell
