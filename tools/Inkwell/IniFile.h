#pragma once
// The in-memory model of an Inkwell settings file: sections of keys and values, as byte strings
// compared exactly, and the byte-level reader and writer of the file's text.
//
// Sections and keys keep the order in which they first arrived, so that a file read and written
// back keeps its order. A repeated section header empties its section in place; a repeated key
// replaces its value in place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inkwell {

// Entries by name in arrival order, found by name without a scan.
template <class Value>
class OrderedTable {
public:
    using Entry = std::pair<std::string, Value>;

    const Value* Find(std::string_view name) const {
        const auto found = index_.find(name);
        return found == index_.end() ? nullptr : &entries_[found->second].second;
    }
    Value* Find(std::string_view name) { return const_cast<Value*>(std::as_const(*this).Find(name)); }
    // The position of the name's entry, added at the end with an empty value when missing.
    std::size_t PositionOf(std::string_view name) {
        const auto found = index_.find(name);
        if (found != index_.end()) return found->second;
        entries_.emplace_back(std::string(name), Value{});
        index_.emplace(std::string(name), entries_.size() - 1);
        return entries_.size() - 1;
    }
    Value& At(std::size_t position) { return entries_[position].second; }
    const std::vector<Entry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    bool operator==(const OrderedTable& other) const { return entries_ == other.entries_; }

private:
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

using KeyTable = OrderedTable<std::string>;
using SectionTable = OrderedTable<KeyTable>;

class CIniFile {
public:
    // Reads the file's text into the model, on top of what it holds.
    void Load(std::string_view bytes);
    // The whole model as file text: each section's header, then its keys, lines ending in CR LF.
    std::string Save() const;
    void Clear();

    // Every lookup and store below works in the current section.
    void SelectSection(std::string_view section);
    // True and the value when the current section and the key exist.
    bool GetString(std::string_view key, std::string& value) const;
    // The value's leading decimal integer, as atoi reads it (0 when there are no digits).
    bool GetInt(std::string_view key, int32_t& value) const;
    // The value's leading decimal number, as atof reads it in the C locale.
    bool GetDouble(std::string_view key, double& value) const;
    // Makes the section when it is missing and sets the key; true when the model changed.
    bool SetString(std::string_view key, std::string_view value);

    const SectionTable& Sections() const { return sections_; }

private:
    SectionTable sections_;
    std::string current_;
};

}  // namespace inkwell
