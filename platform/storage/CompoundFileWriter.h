#pragma once
// Writes a tree of elements as a complete compound file, from scratch and in one pass: header,
// FAT, extra DIFAT sectors when the FAT outgrows the header's list, directory, mini FAT, mini
// stream, then the large streams, each chain in one contiguous run.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/storage/SectorReader.h"
#include "platform/storage/StorageEntry.h"

namespace storage {

// Where the written file keeps each stream, so that streams not yet read can be read from the
// new file afterwards.
struct WrittenLayout {
    std::uint32_t sectorSize = 512;
    std::vector<std::uint32_t> miniStreamSectors;
    std::vector<std::pair<StreamEntry*, StoredLocation>> streams;
};

// majorVersion 3 (512-byte sectors) or 4 (4096-byte sectors). `fd` is an empty file.
Result<WrittenLayout> WriteCompoundFile(const StorageEntry& root, std::uint16_t majorVersion, int fd);

// Finishes a file whose large streams were written before their sizes were known: their bytes
// already fill the sectors from sector 0 on, one contiguous run per stream in the tree's order, and
// the streams of `root` carry their sizes (each at least the mini stream cutoff). Appends the FAT,
// the DIFAT and the directory after them and writes the header in front.
Status FinishStreamsFirstFile(const StorageEntry& root, std::uint16_t majorVersion, int fd);

}  // namespace storage
