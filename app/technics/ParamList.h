#pragma once
// The string parameters that every output record and every block carries: an ordered list of
// (group, key, value) triples, kept in insertion order.
//
// SetParam and GetParam upper-case the names they are given and compare them byte for byte with
// the stored ones; Read keeps what the file holds, so a triple stored in lower case by another
// writer is never found by name (GetParam answers the default for it).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace technics {

class Archive;

struct ParamTriple {
    std::string group;
    std::string key;
    std::string value;
};

class ParamList {
public:
    // Empties the list and reads an int32 count and that many triples of archive strings, as
    // stored. The version is the file's; the list has no use for it.
    int Read(Archive& archive, std::int16_t version);
    // The int32 count, then group, key and value of each triple as archive strings.
    int Write(Archive& archive) const;

    // All three upper-cased; replaces the value of the first triple with that group and key, or
    // appends a new triple.
    void SetParam(std::string_view group, std::string_view key, std::string_view value);
    // The stored value of the first triple with the upper-cased group and key. When there is
    // none, the default is stored (upper-cased, as SetParam stores it) and returned as given.
    std::string GetParam(std::string_view group, std::string_view key, std::string_view defaultValue);

    const std::vector<ParamTriple>& Triples() const { return triples_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(triples_.size()); }
    void RemoveAll() { triples_.clear(); }

private:
    std::vector<ParamTriple> triples_;
};

// ASCII letters upper-cased, every other byte kept: text of this system is UTF-8, whose bytes
// outside ASCII are never letters of their own.
std::string UpperCased(std::string_view text);

}  // namespace technics
