/*
 * Keeps attribute rows in the order they were first set and finds them by linear scan. Texts are
 * upper-cased on the way in, and lookups fold the caller's text while comparing, so case never
 * distinguishes rows. GetValue builds on Find and SetValue, and so can add a row.
 */
#include "commands/formats/model/AttribTable.h"

#include <algorithm>
#include <cctype>

namespace kestrix {

namespace {

// The character goes through unsigned char because toupper is undefined for negative values other
// than EOF.
std::string UpperCased(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Whether the stored (upper-cased) text equals the text upper-cased, without making a copy of it.
bool EqualsUpperCased(const std::string& stored, std::string_view text) {
    // Upper-casing works byte by byte and keeps the length, so unequal lengths settle it.
    if (stored.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))) != stored[i]) return false;
    return true;
}

}  // namespace

void AttribTable::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    AttribEntry entry{UpperCased(section), UpperCased(key), UpperCased(value)};
    for (AttribEntry& existing : entries) {
        if (existing.section == entry.section && existing.key == entry.key) {
            existing.value = std::move(entry.value);
            return;
        }
    }
    // Appending leaves the indexes of existing rows valid for GetAt, but may move the rows in
    // memory.
    entries.push_back(std::move(entry));
}

std::string AttribTable::GetValue(std::string_view section, std::string_view key, std::string_view defaultValue) {
    if (const AttribEntry* existing = Find(section, key)) return existing->value;
    SetValue(section, key, defaultValue);
    return std::string(defaultValue);
}

// The pointer refers into entries and may dangle once a row is added.
const AttribEntry* AttribTable::Find(std::string_view section, std::string_view key) const {
    for (const AttribEntry& existing : entries)
        if (EqualsUpperCased(existing.section, section) && EqualsUpperCased(existing.key, key)) return &existing;
    return nullptr;
}

int32_t AttribTable::GetAt(int32_t index, std::string& section, std::string& key, std::string& value) const {
    // Negative indexes must be refused before the cast, which would turn them into huge ones.
    if (index < 0 || index >= GetCount()) return 0;
    const AttribEntry& entry = entries[static_cast<size_t>(index)];
    section = entry.section;
    key = entry.key;
    value = entry.value;
    return 1;
}

}  // namespace kestrix
