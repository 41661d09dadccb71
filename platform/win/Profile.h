#pragma once
// Private-profile (INI) files with the semantics the Windows functions had, since every setting of
// the system is read and written through them:
//  - every read passes a default, which is returned when the section or key is missing;
//  - section and key names compare case-insensitively (ASCII), and keep the case of their first write;
//  - section and key names are trimmed of surrounding blanks; keys above the first section and
//    lines starting with ';' are not settings (they are kept as they stand when the file is written);
//  - the first of two keys of the same name is the one read and the one a write replaces;
//  - values are trimmed of surrounding blanks, and one pair of surrounding double or single quotes
//    is removed (GetPrivateProfileSection lists values with their quotes, as Windows did);
//  - the file and its section are created on the first write; writes keep the other lines in place;
//  - lines end with CRLF when written; CRLF and LF are both read;
//  - the file's text is UTF-8; a file that is not valid UTF-8 is read as CP936.
//  - a file that decodes as neither is read as far as it decodes and never rewritten.
// Strings are UTF-8. Numbers passed as text are the caller's business (always C-locale "%f" forms).
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {

using ProfileKeyValues = std::vector<std::pair<std::string, std::string>>;

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::filesystem::path& file);

struct ProfileKey {
    std::string_view section;
    std::string_view key;
};

// Several keys from one read of the file, each as GetPrivateProfileString gives it with an empty
// default: a reader of many keys opens the file once instead of once a key.
std::vector<std::string> GetPrivateProfileStrings(std::span<const ProfileKey> keys, const std::filesystem::path& file);

// The value parsed as a leading decimal integer (as the Windows function does: "12abc" gives 12,
// a value that does not start with a number gives 0); the default when the key is missing or its
// value is empty. Numbers beyond the range of int give INT_MAX or INT_MIN.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file);

// value == std::nullopt deletes the key (every copy of it in the section). Returns false when the
// file cannot be written, and refuses (false, file untouched) names and values that would not read
// back as written: an empty section or key, a line break in any of them, a key holding '=' or
// starting with ';' or '['. Each change replaces the file whole (in a batch later, ProfileWriteBack.h).
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                               const std::filesystem::path& file);

// Removes a whole section with its keys.
bool DeletePrivateProfileSection(std::string_view section, const std::filesystem::path& file);

// Keys of one section in file order, and whole-section replacement.
ProfileKeyValues GetPrivateProfileSection(std::string_view section, const std::filesystem::path& file);
bool WritePrivateProfileSection(std::string_view section, const ProfileKeyValues& keyValues,
                                const std::filesystem::path& file);

std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file);

}  // namespace win
