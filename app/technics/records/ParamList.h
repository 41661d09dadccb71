#pragma once
// The string parameters that every output record and every block carries: an ordered list of
// (group, key, value) triples, kept in insertion order.
//
// SetParam and GetParam upper-case the names they are given and compare them byte for byte with
// the stored ones, as an attribute table does (they are one); Read keeps what the file holds, so
// a triple stored in lower case by another writer is never found by name (GetParam answers the
// default for it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/formats/model/AttribTable.h"

namespace technics {

class Archive;

// Group (the table's section), key and value.
using ParamTriple = kestrix::AttribEntry;

class ParamList {
public:
    ParamList() = default;
    ParamList(const ParamList& other);
    ParamList& operator=(const ParamList& other);
    ParamList(ParamList&&) noexcept = default;
    ParamList& operator=(ParamList&&) noexcept = default;
    ~ParamList() = default;

    // Empties the list and reads an int32 count and that many triples of archive strings, as
    // stored. The version is the file's; the list has no use for it.
    int Read(Archive& archive, std::int16_t version);
    // The int32 count, then group, key and value of each triple as archive strings.
    int Write(Archive& archive) const;

    // All three upper-cased; replaces the value of the first triple with that group and key, or
    // appends a new triple.
    void SetParam(std::string_view group, std::string_view key, std::string_view value) {
        Table().SetValue(group, key, value);
    }
    // The stored value of the first triple with the upper-cased group and key. When there is
    // none, the default is stored (upper-cased, as SetParam stores it) and returned as given.
    std::string GetParam(std::string_view group, std::string_view key, std::string_view defaultValue) {
        return Table().GetValue(group, key, defaultValue);
    }

    const std::vector<ParamTriple>& Triples() const;
    std::int32_t Count() const { return table_ ? table_->GetCount() : 0; }

private:
    kestrix::AttribTable& Table();

    // Most records carry no parameter, and a planned layer holds millions of records: the table
    // is made with the first triple, so that an empty list costs one pointer.
    std::unique_ptr<kestrix::AttribTable> table_;
};

}  // namespace technics
