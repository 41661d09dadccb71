#pragma once
// One block of the output data file: the records a process type made of one layer (or of one
// split block of it), with the block's header words and header parameters.
//
// Stored form: int16 coordSystemId, int16 blockKind, the header parameter list, int32 record
// count, then per record its int16 type id and the record. Loading makes each record of the class
// of its type id and refuses an id of no record class (ArchiveError), as it refuses any count
// larger than the bytes left.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/technics/records/OutputRecordStore.h"
#include "app/technics/records/ParamList.h"

namespace technics {

class OutputRecordList {
public:
    // Blocks written by this system are of this kind.
    static constexpr std::int32_t kPathBlock = 2;

    // Does nothing; readers call it before Read. Returns 1.
    int Init() { return 1; }
    // Deletes every record. Returns 1.
    int Clear();
    // Replaces the header words, the header and the records by those stored; the version is the
    // file's, handed to each record. Returns 1; throws ArchiveError.
    int Read(Archive& archive, std::int16_t version);
    int Write(Archive& archive);
    // Numbers the records from next on (OutputRecord::AssignPointIndex); the next number.
    std::int32_t AssignPointIndices(std::int32_t next) { return records.AssignPointIndices(next); }

    // The coordinate system of the machine the block is meant for.
    std::int16_t coordSystemId = 0;
    std::int32_t blockKind = 0;
    OutputRecordStore records;
    ParamList header;
};

using OutputRecordLists = std::vector<std::unique_ptr<OutputRecordList>>;

// Deletes every list with its records and empties the array.
void FreeOutputRecordLists(OutputRecordLists& lists);

}  // namespace technics
