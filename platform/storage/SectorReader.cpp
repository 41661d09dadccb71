/*
 * Turns a stream's sector list into file offsets and reads the bytes behind them. Read asks
 * RangesOf for merged ranges and passes them to ReadRanges, which can also start in the middle of
 * a stream. A mini sector takes one more step: its place in the mini stream is mapped through
 * miniStreamSectors_ to a regular sector.
 */
#include "platform/storage/SectorReader.h"

#include <algorithm>

#include "platform/storage/CfbFormat.h"

namespace storage {

SectorReader::SectorReader(std::shared_ptr<const FileDescriptor> file, std::uint32_t sectorSize,
                           std::vector<std::uint32_t> miniStreamSectors)
    : file_(std::move(file)), sectorSize_(sectorSize), miniStreamSectors_(std::move(miniStreamSectors)) {}

std::uint64_t SectorReader::RegularSectorOffset(std::uint32_t sector) const {
    // The header fills sector "-1".
    return (std::uint64_t{sector} + 1) * sectorSize_;
}

std::uint64_t SectorReader::MiniSectorOffset(std::uint32_t miniSector) const {
    const std::uint64_t streamOffset = std::uint64_t{miniSector} * cfb::kMiniSectorSize;
    // With 64-byte mini sectors and 512-byte sectors, mini sector 10 lies at stream offset 640:
    // the second entry of miniStreamSectors_, 128 bytes in. at() throws when the index is past the
    // list.
    return RegularSectorOffset(miniStreamSectors_.at(streamOffset / sectorSize_)) + streamOffset % sectorSize_;
}

std::vector<SectorReader::FileRange> SectorReader::RangesOf(const StoredLocation& location, std::uint64_t size) const {
    const std::uint64_t unit = location.inMiniStream ? cfb::kMiniSectorSize : sectorSize_;
    std::vector<FileRange> ranges;
    std::uint64_t remaining = size;
    for (const std::uint32_t sector : location.sectors) {
        if (remaining == 0) break;
        const std::uint64_t offset = location.inMiniStream ? MiniSectorOffset(sector) : RegularSectorOffset(sector);
        const std::uint64_t length = std::min(unit, remaining);
        // For 1200 bytes in the 512-byte sectors 5, 6 and 9 the ranges are 1024 bytes at 3072 and
        // 176 bytes at 5120.
        if (!ranges.empty() && ranges.back().fileOffset + ranges.back().length == offset) {
            ranges.back().length += length;
        } else {
            ranges.push_back({offset, length});
        }
        remaining -= length;
    }
    return ranges;
}

Status SectorReader::Read(const StoredLocation& location, std::span<std::uint8_t> out) const {
    return ReadRanges(RangesOf(location, out.size()), 0, out);
}

Status SectorReader::ReadRanges(std::span<const FileRange> ranges, std::uint64_t offset,
                                std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    for (const FileRange& range : ranges) {
        if (done == out.size()) break;
        if (offset >= range.length) {
            offset -= range.length;
            continue;
        }
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(range.length - offset, out.size() - done));
        if (Status read = file_->ReadAt(range.fileOffset + offset, out.subspan(done, piece)); !read) return read;
        done += piece;
        // The starting offset applies to the first range used; later ones are read from their
        // beginning.
        offset = 0;
    }
    if (done != out.size()) {
        return MakeError(Errc::Corrupt, "a stream is longer than its sector chain");
    }
    return {};
}

}  // namespace storage
