/*
 * Saves the parameter triples to an archive and restores them; no tag marks the strings, so both
 * directions must keep the same field order.
 */
#include "app/technics/ParamList.h"

#include "app/technics/Archive.h"

namespace technics {

namespace {

// Each triple takes at least its three one-byte length prefixes.
constexpr std::uint64_t kSmallestTriple = 3;

}  // namespace

int ParamList::Read(Archive& archive, std::int16_t) {
    // Cleared first, so a count of 0 leaves an empty list.
    table_.entries.clear();
    const std::uint32_t count = archive.ReadCount(kSmallestTriple);
    for (std::uint32_t i = 0; i < count; ++i) {
        ParamTriple triple;
        triple.section = archive.ReadString();
        triple.key = archive.ReadString();
        triple.value = archive.ReadString();
        // Appended without a search, so repeated names survive in file order.
        table_.entries.push_back(std::move(triple));
    }
    return 1;
}

int ParamList::Write(Archive& archive) const {
    // Two triples give 2, then six strings.
    archive.WriteInt32(Count());
    for (const ParamTriple& triple : Triples()) {
        archive.WriteString(triple.section);
        archive.WriteString(triple.key);
        archive.WriteString(triple.value);
    }
    return 1;
}

}  // namespace technics
