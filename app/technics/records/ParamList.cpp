/*
 * Holds string triples in a table that exists only once something needs it: Table() makes it for
 * the first triple, while Triples() shows readers an empty list without making one.
 */
#include "app/technics/records/ParamList.h"

#include "app/technics/records/Archive.h"

namespace technics {

namespace {

// Each triple takes at least its three one-byte length prefixes.
constexpr std::uint64_t kSmallestTriple = 3;

}  // namespace

ParamList::ParamList(const ParamList& other)
    : table_(other.table_ ? std::make_unique<kestrix::AttribTable>(*other.table_) : nullptr) {}

ParamList& ParamList::operator=(const ParamList& other) {
    // The copy is finished before the old table is freed, so a failed allocation leaves this list
    // unchanged.
    if (this != &other) table_ = other.table_ ? std::make_unique<kestrix::AttribTable>(*other.table_) : nullptr;
    return *this;
}

kestrix::AttribTable& ParamList::Table() {
    if (!table_) table_ = std::make_unique<kestrix::AttribTable>();
    return *table_;
}

const std::vector<ParamTriple>& ParamList::Triples() const {
    // Static, because the caller gets a reference that must outlive this call.
    static const std::vector<ParamTriple> kNone;
    return table_ ? table_->entries : kNone;
}

int ParamList::Read(Archive& archive, std::int16_t) {
    table_.reset();
    const std::uint32_t count = archive.ReadCount(kSmallestTriple);
    for (std::uint32_t i = 0; i < count; ++i) {
        ParamTriple triple;
        triple.section = archive.ReadString();
        triple.key = archive.ReadString();
        triple.value = archive.ReadString();
        // Appended directly rather than through SetParam, so letter case and duplicate names stay
        // as stored.
        Table().entries.push_back(std::move(triple));
    }
    return 1;
}

int ParamList::Write(Archive& archive) const {
    archive.WriteInt32(Count());
    for (const ParamTriple& triple : Triples()) {
        archive.WriteString(triple.section);
        archive.WriteString(triple.key);
        archive.WriteString(triple.value);
    }
    return 1;
}

}  // namespace technics
