/*
 * Loads and stores one block, taking its records in order and leaving the layout of each to its
 * own class, which CreateOutputRecord picks by type id.
 */
#include "app/technics/records/OutputRecordList.h"

#include <string>

#include "app/technics/records/Archive.h"

namespace technics {

namespace {

// The smallest stored record: its type id, an empty parameter list, the point index, the
// reserved word and a reserved count of 0.
constexpr std::uint64_t kSmallestRecord = 2 + 4 + 3 * 4;

}  // namespace

int OutputRecordList::Clear() {
    records.clear();
    return 1;
}

int OutputRecordList::Read(Archive& archive, std::int16_t version) {
    coordSystemId = archive.ReadInt16();
    blockKind = archive.ReadInt16();
    header.Read(archive, version);
    records.clear();
    const std::uint32_t count = archive.ReadCount(kSmallestRecord);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int16_t typeId = archive.ReadInt16();
        std::unique_ptr<OutputRecord> record = CreateOutputRecord(typeId);
        // A record's total length is not stored, so an unknown one cannot be stepped over to reach
        // the next.
        if (!record) throw ArchiveError(ArchiveError::Kind::UnknownRecord, "record type " + std::to_string(typeId));
        record->Read(archive, version);
        records.push_back(std::move(record));
    }
    return 1;
}

int OutputRecordList::Write(Archive& archive) {
    archive.WriteInt16(coordSystemId);
    // Held in 32 bits but stored in 16, so the kind has to fit an int16, as kPathBlock (2) does.
    archive.WriteInt16(static_cast<std::int16_t>(blockKind));
    header.Write(archive);
    archive.WriteInt32(static_cast<std::int32_t>(records.size()));
    records.Write(archive);
    return 1;
}

void FreeOutputRecordLists(OutputRecordLists& lists) { lists.clear(); }

}  // namespace technics
