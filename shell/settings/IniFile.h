#pragma once
// Keys of any INI file named by its full path (output data twins, work files, Default.ini).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Reads the key with the caller's default. Only when that read yields nothing (the key is
// missing and the default is empty, or the key holds an empty value) is the default written to
// the key. Returns what the read gave: a missing key gives the default, unwritten, when the
// default is not empty; a key with an empty value gives an empty text although the default is
// written for the next read.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// Reads the key; when the read gives nothing (the file, the section or the key is missing, or the
// value is empty) the default is written under the key and returned, so every key read is in the
// file afterwards, an empty default included. Values come back whole, however long. written, when
// given, tells whether the file holds the key as returned (false when the write-back failed).
std::string ReadIniStringWritingDefault(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key, std::string_view defaultValue, bool* written = nullptr);

struct IniRead {
    std::string_view section;
    std::string_view key;
    std::string_view defaultValue;
};

// Several distinct keys, each as ReadIniStringWritingDefault gives it, from one read of the file:
// only the keys that read as nothing are written.
std::vector<std::string> ReadIniStringsWritingDefaults(const std::filesystem::path& file,
                                                       std::span<const IniRead> reads);

// The form in which a text is written as a value so that the profile reader gives it back as it
// was: a text with blanks at its ends, or with a pair of like quotes around it, goes in double
// quotes (the reader strips the blanks and then one pair of quotes). Line breaks are the caller's.
std::string QuotedIniValue(std::string_view text);

// Writes fail silently (see ModuleSettings).
void WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value);
void WriteIniShort(const std::filesystem::path& file, std::string_view section, std::string_view key, int16_t value);
void WriteIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int32_t value);
void WriteIniLong(const std::filesystem::path& file, std::string_view section, std::string_view key, int32_t value);
// "%.5f": five decimals (settings-file doubles have six), with a dot.
void WriteIniDouble(const std::filesystem::path& file, std::string_view section, std::string_view key, double value);

}  // namespace shell
