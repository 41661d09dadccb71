/*
 * Reads and writes keys of INI files through the profile functions, turning numbers into text
 * first. ReadIniString hands its default to the profile read, while the two reads that write
 * defaults back ask without one, so that an empty result marks a key for FillIniDefault. The
 * number writers all go through WriteIniString, which drops the result of the write, whereas
 * FillIniDefault reports it. No writer here applies QuotedIniValue; a caller that needs end blanks
 * or quotes kept calls it first.
 */
#include "shell/settings/IniFile.h"

#include "platform/win/AsciiText.h"
#include "platform/win/Profile.h"
#include "shell/settings/NumberText.h"

namespace shell {

std::string QuotedIniValue(std::string_view text) {
    // front and back need at least one character, so an empty text leaves first.
    if (text.empty()) return {};
    const bool blankEnd = win::detail::IsBlank(text.front()) || win::detail::IsBlank(text.back());
    // The size check keeps a lone quote character from counting as both ends of a pair.
    const bool quoted =
        text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    if (!blankEnd && !quoted) return std::string(text);
    return '"' + std::string(text) + '"';
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    std::string value = win::GetPrivateProfileString(section, key, defaultValue, file);
    if (value.empty()) WriteIniString(file, section, key, defaultValue);
    return value;
}

namespace {

// A key that read as nothing takes its default, written under the key; whether the file holds it.
bool FillIniDefault(const std::filesystem::path& file, const IniRead& read, std::string& value) {
    // Both callers read without a default of their own, so text found here came from the file.
    if (!value.empty()) return true;
    // Set before the write, so the caller gets the default even when writing fails.
    value = read.defaultValue;
    return win::WritePrivateProfileString(read.section, read.key, read.defaultValue, file);
}

}  // namespace

std::string ReadIniStringWritingDefault(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key, std::string_view defaultValue, bool* written) {
    std::string value = win::GetPrivateProfileString(section, key, "", file);
    const bool stored = FillIniDefault(file, {section, key, defaultValue}, value);
    if (written) *written = stored;
    return value;
}

std::vector<std::string> ReadIniStringsWritingDefaults(const std::filesystem::path& file,
                                                       std::span<const IniRead> reads) {
    std::vector<win::ProfileKey> keys;
    keys.reserve(reads.size());
    for (const IniRead& read : reads) keys.push_back({read.section, read.key});
    std::vector<std::string> values = win::GetPrivateProfileStrings(keys, file);
    // Values are matched to reads by position. All were read before the first default is written,
    // which is why the keys must be distinct: a repeated key would not see the default just stored
    // for it.
    for (size_t i = 0; i < reads.size(); ++i) FillIniDefault(file, reads[i], values[i]);
    return values;
}

void WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value) {
    win::WritePrivateProfileString(section, key, value, file);
}

void WriteIniShort(const std::filesystem::path& file, std::string_view section, std::string_view key, int16_t value) {
    WriteIniString(file, section, key, std::to_string(value));
}

void WriteIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int32_t value) {
    WriteIniString(file, section, key, std::to_string(value));
}

void WriteIniLong(const std::filesystem::path& file, std::string_view section, std::string_view key, int32_t value) {
    WriteIniString(file, section, key, std::to_string(value));
}

void WriteIniDouble(const std::filesystem::path& file, std::string_view section, std::string_view key, double value) {
    WriteIniString(file, section, key, FormatFixed(value, 5));
}

}  // namespace shell
