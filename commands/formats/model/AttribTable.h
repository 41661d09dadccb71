#pragma once
// Attribute rows of (section, key, value) texts, stored upper-cased: the tables that readers attach
// to item colours, and the attribute strings of each import item.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// One attribute row; all three texts are stored upper-cased.
struct AttribEntry {
    std::string section;
    std::string key;
    std::string value;
};

// The attributes that a reader attaches to one item colour.
class AttribTable {
public:
    virtual ~AttribTable() = default;

    // Replaces the value of an equal section and key, else appends the row.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    // The value of the first equal row; when there is none the default is stored (upper-cased)
    // and returned unchanged.
    std::string GetValue(std::string_view section, std::string_view key, std::string_view defaultValue);
    // The first row whose section and key equal these (compared upper-cased); null for none.
    // Stores nothing.
    const AttribEntry* Find(std::string_view section, std::string_view key) const;
    int32_t GetCount() const { return static_cast<int32_t>(entries.size()); }
    // 1 with the row's three texts for 0 <= index < count; 0, texts untouched, otherwise.
    int32_t GetAt(int32_t index, std::string& section, std::string& key, std::string& value) const;

    // The item colour whose layer the table describes. It is also the table's identifier in the
    // container's identifier list (ImportData::SyncAttribTables): a value compared by identity,
    // never by the entries.
    int32_t colour = 0;
    std::vector<AttribEntry> entries;
};

}  // namespace kestrix
