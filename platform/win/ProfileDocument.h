#pragma once
// One profile (INI) file in memory: its lines exactly as they stand, plus an index of the sections
// and keys in them. Changes edit the lines in place, so that comments, blank lines and lines this
// class does not understand are written back untouched.
//
// Names passed in are already trimmed and checked by the caller (Profile.cpp).
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win/Profile.h"

namespace win::detail {

class ProfileDocument {
public:
    // A UTF-8 byte-order mark is skipped (and written back later); text that is not valid UTF-8 is
    // read as CP936; CRLF and LF both end a line.
    static ProfileDocument Parse(std::string_view bytes);
    // UTF-8 with CRLF line ends.
    std::string Serialize() const;

    bool IsEmpty() const { return lines_.empty(); }

    // The value as it stands in the file, trimmed; nullptr when the section or key is missing.
    const std::string* FindValue(std::string_view section, std::string_view key) const;
    ProfileKeyValues SectionEntries(std::string_view section) const;
    std::vector<std::string> SectionNames() const;

    // Each change returns whether it changed anything.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);
    bool ReplaceSection(std::string_view section, const ProfileKeyValues& keyValues);

private:
    struct Entry {
        std::string key;
        std::string value;
        size_t line;
    };
    struct Section {
        std::string name;
        size_t headerLine;
        size_t endLine;  // one past the section's last line
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> firstEntryByKey;  // lower-case key -> entries index
    };

    void Reindex();
    const Section* FindSection(std::string_view name) const;
    const Entry* FindEntry(const Section& section, std::string_view key) const;
    // The line after the section's last non-blank line: where a new key goes.
    size_t EndOfContent(const Section& section) const;
    void AppendSection(std::string_view name, const std::vector<std::string>& body);
    void EraseLines(const std::vector<size_t>& lineNumbers);

    bool hasByteOrderMark_ = false;
    std::vector<std::string> lines_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> firstSectionByName_;  // lower-case name -> index
};

}  // namespace win::detail
