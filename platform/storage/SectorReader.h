#pragma once
// Reads the bytes of a stream as stored in a compound file, from the sector list that the reader
// resolved (and checked) when the file was opened. Streams are read only when first used, so a
// file with large streams opens quickly.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/storage/LockedFile.h"
#include "platform/storage/StorageError.h"

namespace storage {

// Where one stream's bytes sit: regular sectors of the file, or mini sectors of the mini stream.
struct StoredLocation {
    bool inMiniStream = false;
    std::vector<std::uint32_t> sectors;
};

class SectorReader {
public:
    SectorReader(std::shared_ptr<const FileDescriptor> file, std::uint32_t sectorSize,
                 std::vector<std::uint32_t> miniStreamSectors);

    std::uint32_t SectorSize() const { return sectorSize_; }

    struct FileRange {
        std::uint64_t fileOffset;
        std::uint64_t length;
    };

    // Fills `out` (the stream's size, which the sectors cover) from the location.
    Status Read(const StoredLocation& location, std::span<std::uint8_t> out) const;
    // The file ranges behind the first `size` bytes of the location, adjacent ranges merged, so
    // that a stream written in one run is read with one call. They cover fewer bytes when the
    // sector chain is shorter.
    std::vector<FileRange> RangesOf(const StoredLocation& location, std::uint64_t size) const;
    // Fills `out` with the bytes from `offset` on of the stream whose ranges are `ranges`.
    Status ReadRanges(std::span<const FileRange> ranges, std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    std::uint64_t RegularSectorOffset(std::uint32_t sector) const;
    std::uint64_t MiniSectorOffset(std::uint32_t miniSector) const;

    std::shared_ptr<const FileDescriptor> file_;
    std::uint32_t sectorSize_;
    std::vector<std::uint32_t> miniStreamSectors_;
};

}  // namespace storage
