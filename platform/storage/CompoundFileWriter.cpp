/*
 * Turns an in-memory tree of storages and streams into the bytes of a compound file, fixing the
 * layout before it writes. PlanFile flattens the tree into directory records, gives each chain a
 * contiguous run of sectors and puts the resulting start sectors into the records. The Build
 * functions derive the FAT, DIFAT, mini FAT and header from that finished FilePlan, and a
 * SequentialWriter sends them out in the order of their sector numbers. The tables stand either
 * before the large streams, for a file written front to back, or after streams that already fill
 * their sectors.
 */
#include "platform/storage/CompoundFileWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/storage/CfbFormat.h"
#include "platform/storage/SiblingTree.h"

namespace storage {
namespace {

constexpr std::size_t kWriteBufferSize = 1 << 20;

// Buffers the file's bytes and writes them out in large pieces.
class SequentialWriter {
public:
    // The descriptor is borrowed and never closed here. No destructor flushes, so the last
    // buffered bytes reach the file only through an explicit Flush.
    explicit SequentialWriter(int fd) : fd_(fd) { buffer_.reserve(kWriteBufferSize); }

    Status Append(std::span<const std::uint8_t> bytes) {
        // Counts buffered bytes too, because PadTo needs the logical position and not what has
        // reached the descriptor.
        written_ += bytes.size();
        if (buffer_.size() + bytes.size() > kWriteBufferSize) {
            if (Status flushed = Flush(); !flushed) return flushed;
            // The buffer is empty here, so a piece this large can skip the copy without overtaking
            // earlier bytes.
            if (bytes.size() >= kWriteBufferSize) return WriteOut(bytes);
        }
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return {};
    }

    // Zeros up to the next multiple of `unit`.
    Status PadTo(std::uint64_t unit) {
        assert(unit > 0);
        // The outer remainder makes an aligned position need no zeros. With unit 512, 700 bytes
        // written give 512 - 188 = 324 zeros, while 1024 give 512 % 512 = 0.
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>((unit - written_ % unit) % unit), 0);
        return Append(zeros);
    }

    Status Flush() {
        Status done = WriteOut(buffer_);
        buffer_.clear();
        return done;
    }

private:
    Status WriteOut(std::span<const std::uint8_t> bytes) const {
        std::size_t done = 0;
        // write may take only part of the bytes, so the loop continues from `done`; a call
        // interrupted by a signal is repeated.
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) {
                // A full disk, an exhausted quota and a file over the size limit count as
                // MediumFull, every other error as WriteFault.
                const Errc code =
                    (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) ? Errc::MediumFull : Errc::WriteFault;
                return MakeError(code, std::string("cannot write the compound file: ") + std::strerror(errno));
            }
            done += static_cast<std::size_t>(wrote);
        }
        return {};
    }

    int fd_;
    std::vector<std::uint8_t> buffer_;
    // Counted from this writer's first byte, not from the start of the file, so a writer that pads
    // must begin on a sector boundary.
    std::uint64_t written_ = 0;
};

// One stream's place in the file. The pointer does not own the stream, so the tree must outlive
// the plan and a WrittenLayout made from it.
struct PlannedStream {
    StreamEntry* stream = nullptr;
    std::size_t record = 0;  // its directory entry
    bool inMiniStream = false;
    std::uint32_t start = cfb::kEndOfChain;  // first sector (mini sector for the mini stream)
    std::uint32_t count = 0;                 // sectors
};

// Filled in stages: records and streams first, then the counts, then the start sectors. The First
// functions are meaningful only once PlanSectors has stored the counts. Sector 0 follows the
// header, so sector n lies at byte (n + 1) * sectorSize.
struct FilePlan {
    std::uint16_t majorVersion = 3;
    std::uint32_t sectorSize = 512;
    // The large streams from sector 0 on and the tables after them, for streams written before
    // their sizes were known; otherwise the tables come first.
    bool streamsFirst = false;
    std::vector<cfb::DirectoryEntry> records;
    std::vector<PlannedStream> streams;

    std::uint32_t fatSectors = 0;
    std::uint32_t difatSectors = 0;
    std::uint32_t directorySectors = 0;
    std::uint32_t miniFatSectors = 0;
    std::uint32_t miniStreamSectors = 0;
    std::uint32_t miniSectors = 0;  // 64-byte sectors in use in the mini stream
    std::uint32_t largeSectors = 0;

    std::uint32_t EntriesPerSector() const { return sectorSize / 4; }
    // Each region begins where the one before it ends. With the tables first, 1 FAT, 0 DIFAT, 1
    // directory, 1 mini FAT and 2 mini stream sectors put the directory at 1, the mini FAT at 2,
    // the mini stream at 3 and the large streams at 5.
    std::uint32_t FirstFatSector() const { return streamsFirst ? largeSectors : 0; }
    std::uint32_t FirstDifatSector() const { return FirstFatSector() + fatSectors; }
    std::uint32_t FirstDirectorySector() const { return FirstDifatSector() + difatSectors; }
    std::uint32_t FirstMiniFatSector() const { return FirstDirectorySector() + directorySectors; }
    std::uint32_t FirstMiniStreamSector() const { return FirstMiniFatSector() + miniFatSectors; }
    std::uint32_t FirstLargeStreamSector() const {
        return streamsFirst ? 0 : FirstMiniStreamSector() + miniStreamSectors;
    }
};

// Leaves the links and colour to FlattenDirectory and a stream's start sector to FinishRecords, as
// neither is known yet.
cfb::DirectoryEntry RecordFor(const Entry& entry) {
    cfb::DirectoryEntry record;
    record.name = entry.Name();
    record.clsid = entry.Metadata().clsid;
    record.stateBits = entry.Metadata().stateBits;
    if (entry.Type() == EntryType::Storage) {
        record.type = cfb::ObjectType::Storage;
        record.creationTime = entry.Metadata().creationTime;
        record.modifiedTime = entry.Metadata().modifiedTime;
        record.startSector = 0;
    } else {
        // The format keeps no times for streams.
        record.type = cfb::ObjectType::Stream;
        record.size = static_cast<const StreamEntry&>(entry).Size();
    }
    return record;
}

// The name is fixed by the format, whatever the root element is called. Start and size describe
// the mini stream and are set by FinishRecords.
cfb::DirectoryEntry RootRecordFor(const StorageEntry& root) {
    cfb::DirectoryEntry record;
    record.name = u"Root Entry";
    record.type = cfb::ObjectType::Root;
    record.clsid = root.Metadata().clsid;
    record.stateBits = root.Metadata().stateBits;
    record.modifiedTime = root.Metadata().modifiedTime;  // the root never has a creation time
    return record;
}

// Numbers the elements storage by storage: the elements of one storage get consecutive entries
// in sibling order, so the balanced sibling tree maps straight onto entry numbers.
void FlattenDirectory(const StorageEntry& root, FilePlan& plan) {
    plan.records.push_back(RootRecordFor(root));
    std::vector<std::pair<const StorageEntry*, std::size_t>> storages{{&root, 0}};
    // The list grows while it is walked, which gives breadth-first order without recursion. A root
    // with three children fills entries 1 to 3, and the first storage among them gets its own
    // children from entry 4 on.
    for (std::size_t next = 0; next < storages.size(); ++next) {
        // Copied rather than referenced, because emplace_back below can move the list's elements.
        const auto [storage, storageRecord] = storages[next];
        const auto base = static_cast<std::uint32_t>(plan.records.size());
        const SiblingTree tree = BuildSiblingTree(storage->ChildEntries().size());
        const auto toEntryNumber = [base](std::uint32_t position) {
            return position == kNoSibling ? cfb::kNoStream : base + position;
        };
        plan.records[storageRecord].child = toEntryNumber(tree.top);
        std::uint32_t position = 0;
        // The loop position selects the tree node, so ChildEntries must iterate in the format's
        // sibling order; in another order, lookups by name would take wrong branches.
        for (const auto& [name, child] : storage->ChildEntries()) {
            assert(position < tree.links.size());
            cfb::DirectoryEntry record = RecordFor(*child);
            record.leftSibling = toEntryNumber(tree.links[position].left);
            record.rightSibling = toEntryNumber(tree.links[position].right);
            record.color = tree.links[position].color;
            if (child->Type() == EntryType::Storage) {
                storages.emplace_back(static_cast<const StorageEntry*>(child.get()), plan.records.size());
            } else {
                // The order of this list becomes the order of the runs in the file, since planning
                // and writing both walk it from front to back.
                plan.streams.push_back({static_cast<StreamEntry*>(child.get()), plan.records.size()});
            }
            plan.records.push_back(std::move(record));
            ++position;
        }
    }
}

// Decides where every chain goes. The FAT must also map its own sectors and the DIFAT sectors,
// so their counts are found by growing them until they cover everything.
Status PlanSectors(FilePlan& plan) {
    std::uint64_t largeSectors = 0;
    std::uint64_t miniSectors = 0;
    for (PlannedStream& planned : plan.streams) {
        const std::uint64_t size = planned.stream->Size();
        // An empty stream keeps count 0 and kEndOfChain as its start, and takes no sector of
        // either kind.
        if (size == 0) continue;
        planned.inMiniStream = size < cfb::kMiniStreamCutoff;
        const std::uint64_t unit = planned.inMiniStream ? cfb::kMiniSectorSize : plan.sectorSize;
        std::uint64_t& used = planned.inMiniStream ? miniSectors : largeSectors;
        // For a large stream this is still relative to the first large sector; the table sizes
        // that decide the offset are not known yet.
        planned.start = static_cast<std::uint32_t>(used);
        // A 100-byte stream takes 2 mini sectors of 64 bytes; a 5000-byte stream takes 10 sectors
        // of 512 bytes.
        planned.count = static_cast<std::uint32_t>(cfb::CeilDiv(size, unit));
        used += planned.count;
    }
    const std::uint32_t perSector = plan.EntriesPerSector();
    plan.miniSectors = static_cast<std::uint32_t>(miniSectors);
    plan.directorySectors =
        static_cast<std::uint32_t>(cfb::CeilDiv(plan.records.size() * cfb::kDirectoryEntrySize, plan.sectorSize));
    plan.miniFatSectors = static_cast<std::uint32_t>(cfb::CeilDiv(miniSectors, perSector));
    plan.miniStreamSectors =
        static_cast<std::uint32_t>(cfb::CeilDiv(miniSectors * cfb::kMiniSectorSize, plan.sectorSize));
    const std::uint64_t dataSectors =
        std::uint64_t{plan.directorySectors} + plan.miniFatSectors + plan.miniStreamSectors + largeSectors;
    std::uint64_t fatSectors = 1;
    std::uint64_t difatSectors = 0;
    // With 512-byte sectors a FAT sector maps 128 sectors. 127 data sectors fit with the one FAT
    // sector, but 128 need CeilDiv(129, 128) = 2, and the next round confirms 2 because 130 still
    // fit. The count only grows, and each added sector brings far more entries than it uses, so
    // the loop ends.
    while (true) {
        // One slot of each DIFAT sector is its link, leaving 127 of 128 for FAT sectors. So 109
        // FAT sectors need no DIFAT sector, 110 to 236 need one and 237 need two.
        difatSectors =
            fatSectors > cfb::kHeaderDifatCount ? cfb::CeilDiv(fatSectors - cfb::kHeaderDifatCount, perSector - 1) : 0;
        const std::uint64_t needed = cfb::CeilDiv(dataSectors + fatSectors + difatSectors, perSector);
        if (needed <= fatSectors) break;
        fatSectors = needed;
    }
    // Tested on the 64-bit sum before the counts are narrowed; sector numbers above this limit are
    // reserved for markers such as kEndOfChain.
    if (dataSectors + fatSectors + difatSectors > cfb::kMaxRegularSector) {
        return MakeError(Errc::MediumFull, "the elements are too large for one compound file");
    }
    plan.fatSectors = static_cast<std::uint32_t>(fatSectors);
    plan.difatSectors = static_cast<std::uint32_t>(difatSectors);
    plan.largeSectors = static_cast<std::uint32_t>(largeSectors);
    // The offset depends on the counts stored just above, so this must come after them. Small
    // streams keep their numbers within the mini stream.
    for (PlannedStream& planned : plan.streams) {
        if (planned.count != 0 && !planned.inMiniStream) planned.start += plan.FirstLargeStreamSector();
    }
    return {};
}

// PlanSectors sized the tables to hold every run.
void LinkRun(std::vector<std::uint32_t>& table, std::uint32_t start, std::uint32_t count) {
    assert(count == 0 || std::uint64_t{start} + count <= table.size());  // an empty stream has no start
    for (std::uint32_t i = 0; i < count; ++i) {
        // Start 5 and count 3 give table[5] = 6, table[6] = 7 and table[7] = kEndOfChain.
        table[start + i] = (i + 1 == count) ? cfb::kEndOfChain : start + i + 1;
    }
}

std::vector<std::uint32_t> BuildFat(const FilePlan& plan) {
    // The table fills whole sectors, so entries past the end of the file stay marked free.
    std::vector<std::uint32_t> fat(std::size_t{plan.fatSectors} * plan.EntriesPerSector(), cfb::kFreeSector);
    // FAT and DIFAT sectors get marks instead of chains, because readers find them through the
    // header and the DIFAT links.
    std::fill_n(fat.begin() + plan.FirstFatSector(), plan.fatSectors, cfb::kFatSector);
    std::fill_n(fat.begin() + plan.FirstDifatSector(), plan.difatSectors, cfb::kDifatSector);
    LinkRun(fat, plan.FirstDirectorySector(), plan.directorySectors);
    LinkRun(fat, plan.FirstMiniFatSector(), plan.miniFatSectors);
    LinkRun(fat, plan.FirstMiniStreamSector(), plan.miniStreamSectors);
    for (const PlannedStream& planned : plan.streams) {
        if (!planned.inMiniStream) LinkRun(fat, planned.start, planned.count);
    }
    return fat;
}

// Indexed by mini sector number, so the starts are used without an offset. Without small streams
// the table is empty.
std::vector<std::uint32_t> BuildMiniFat(const FilePlan& plan) {
    std::vector<std::uint32_t> miniFat(std::size_t{plan.miniFatSectors} * plan.EntriesPerSector(), cfb::kFreeSector);
    for (const PlannedStream& planned : plan.streams) {
        if (planned.inMiniStream) LinkRun(miniFat, planned.start, planned.count);
    }
    return miniFat;
}

// The DIFAT sectors list the FAT sectors beyond the header's 109, each ending with a link to the
// next DIFAT sector.
std::vector<std::uint32_t> BuildDifat(const FilePlan& plan) {
    const std::uint32_t perSector = plan.EntriesPerSector();
    std::vector<std::uint32_t> difat(std::size_t{plan.difatSectors} * perSector, cfb::kFreeSector);
    std::uint32_t fatSector = cfb::kHeaderDifatCount;
    for (std::uint32_t d = 0; d < plan.difatSectors; ++d) {
        const std::size_t base = std::size_t{d} * perSector;
        // Stops one slot early to keep the last for the link. With 110 FAT sectors, slot 0 lists
        // the FAT sector with index 109, slot 127 ends the chain and the rest stay free.
        for (std::uint32_t i = 0; i + 1 < perSector && fatSector < plan.fatSectors; ++i) {
            difat[base + i] = plan.FirstFatSector() + fatSector++;
        }
        difat[base + perSector - 1] = (d + 1 == plan.difatSectors) ? cfb::kEndOfChain : plan.FirstDifatSector() + d + 1;
    }
    assert(plan.difatSectors == 0 || fatSector == plan.fatSectors);  // every FAT sector is listed
    return difat;
}

cfb::Header BuildHeader(const FilePlan& plan) {
    cfb::Header header;
    header.majorVersion = plan.majorVersion;
    header.sectorShift = plan.majorVersion == 4 ? 12 : 9;
    // The format requires zero here in version 3; only version 4 records the directory's sector
    // count.
    header.directorySectorCount = plan.majorVersion == 4 ? plan.directorySectors : 0;
    header.fatSectorCount = plan.fatSectors;
    header.firstDirectorySector = plan.FirstDirectorySector();
    header.firstMiniFatSector = plan.miniFatSectors ? plan.FirstMiniFatSector() : cfb::kEndOfChain;
    header.miniFatSectorCount = plan.miniFatSectors;
    header.firstDifatSector = plan.difatSectors ? plan.FirstDifatSector() : cfb::kEndOfChain;
    header.difatSectorCount = plan.difatSectors;
    header.difat.fill(cfb::kFreeSector);
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(plan.fatSectors, cfb::kHeaderDifatCount); ++i) {
        header.difat[i] = plan.FirstFatSector() + i;
    }
    return header;
}

// Must follow PlanSectors, which moves the large streams to their final starts.
void FinishRecords(FilePlan& plan) {
    assert(!plan.records.empty());  // FlattenDirectory always writes the root first
    cfb::DirectoryEntry& root = plan.records[0];
    root.startSector = plan.miniSectors ? plan.FirstMiniStreamSector() : cfb::kEndOfChain;
    // Counts whole mini sectors, padding included: streams of 100 and 10 bytes use 2 + 1 and give
    // 192.
    root.size = std::uint64_t{plan.miniSectors} * cfb::kMiniSectorSize;
    for (const PlannedStream& planned : plan.streams) {
        plan.records[planned.record].startSector = planned.count ? planned.start : cfb::kEndOfChain;
    }
}

std::vector<std::uint8_t> SerializeDirectory(const FilePlan& plan) {
    std::vector<std::uint8_t> bytes(std::size_t{plan.directorySectors} * plan.sectorSize);
    cfb::DirectoryEntry unused;  // all zero but for the links, as the format asks of free entries
    unused.color = cfb::Color::Red;
    unused.startSector = 0;
    // Whole sectors are written, so five records in 512-byte sectors of four 128-byte entries
    // leave three unused slots.
    const std::size_t slots = bytes.size() / cfb::kDirectoryEntrySize;
    for (std::size_t i = 0; i < slots; ++i) {
        const auto record =
            std::span<std::uint8_t>(bytes).subspan(i * cfb::kDirectoryEntrySize, cfb::kDirectoryEntrySize);
        cfb::SerializeDirectoryEntry(i < plan.records.size() ? plan.records[i] : unused, record);
    }
    return bytes;
}

std::vector<std::uint8_t> TableBytes(const std::vector<std::uint32_t>& table) {
    std::vector<std::uint8_t> bytes(table.size() * 4);
    for (std::size_t i = 0; i < table.size(); ++i) cfb::WriteU32(bytes, 4 * i, table[i]);
    return bytes;
}

// Writes one region, from the position where it begins. Walking the streams in PlanSectors' order
// makes each land on its planned start without seeking.
Status WriteStreamContents(SequentialWriter& out, const FilePlan& plan, bool miniStream) {
    const std::uint64_t unit = miniStream ? cfb::kMiniSectorSize : plan.sectorSize;
    for (const PlannedStream& planned : plan.streams) {
        if (planned.count == 0 || planned.inMiniStream != miniStream) continue;
        Status written = planned.stream->VisitContent([&](std::span<const std::uint8_t> bytes) {
            if (Status appended = out.Append(bytes); !appended) return appended;
            return out.PadTo(unit);
        });
        if (!written) return written;
    }
    // Closes the last sector of the mini stream: 3 mini sectors fill 192 bytes and leave 320 of
    // 512 to pad.
    return out.PadTo(plan.sectorSize);
}

// A version 4 header fills a whole 4096-byte sector, zeros after its 512 bytes.
Status WriteHeader(SequentialWriter& out, const FilePlan& plan) {
    if (Status header = out.Append(cfb::SerializeHeader(BuildHeader(plan))); !header) return header;
    return out.PadTo(plan.sectorSize);
}

// The order must match the First functions of FilePlan. Each table already fills whole sectors, so
// nothing is padded between them.
Status WriteTables(SequentialWriter& out, const FilePlan& plan) {
    for (const std::vector<std::uint8_t>& part : {TableBytes(BuildFat(plan)), TableBytes(BuildDifat(plan)),
                                                  SerializeDirectory(plan), TableBytes(BuildMiniFat(plan))}) {
        if (Status appended = out.Append(part); !appended) return appended;
    }
    return {};
}

// This sequence fits only a plan with streamsFirst false, whose tables start at sector 0.
Status WritePlannedFile(const FilePlan& plan, int fd) {
    SequentialWriter out(fd);
    if (Status header = WriteHeader(out, plan); !header) return header;
    if (Status tables = WriteTables(out, plan); !tables) return tables;
    if (Status mini = WriteStreamContents(out, plan, true); !mini) return mini;
    if (Status large = WriteStreamContents(out, plan, false); !large) return large;
    return out.Flush();
}

WrittenLayout LayoutOf(const FilePlan& plan) {
    WrittenLayout layout;
    layout.sectorSize = plan.sectorSize;
    for (std::uint32_t i = 0; i < plan.miniStreamSectors; ++i) {
        layout.miniStreamSectors.push_back(plan.FirstMiniStreamSector() + i);
    }
    for (const PlannedStream& planned : plan.streams) {
        // For a small stream the numbers are mini sectors, to be resolved through
        // miniStreamSectors; an empty stream gets an empty list.
        StoredLocation location{planned.inMiniStream, {}};
        for (std::uint32_t i = 0; i < planned.count; ++i) location.sectors.push_back(planned.start + i);
        layout.streams.emplace_back(planned.stream, std::move(location));
    }
    return layout;
}

// The tables go after the streams' sectors, the header in front of them.
Status WriteTablesAfterStreams(const FilePlan& plan, int fd) {
    // The extra sector is the header's: 3 large sectors of 512 bytes put the tables at byte 2048.
    const auto tablesAt = static_cast<off_t>(plan.sectorSize) * (off_t{plan.largeSectors} + 1);
    // ftruncate drops bytes beyond the streams, or extends the file with zeros when the last
    // stream ends inside its sector.
    if (::lseek(fd, tablesAt, SEEK_SET) < 0 || ::ftruncate(fd, tablesAt) != 0) {
        return MakeError(Errc::WriteFault, std::string("cannot write the compound file: ") + std::strerror(errno));
    }
    SequentialWriter tables(fd);
    if (Status written = WriteTables(tables, plan); !written) return written;
    if (Status flushed = tables.Flush(); !flushed) return flushed;
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        return MakeError(Errc::WriteFault, std::string("cannot write the compound file: ") + std::strerror(errno));
    }
    // A new writer starts its count at zero, so the padding ends exactly where sector 0 begins and
    // leaves the first stream untouched.
    SequentialWriter header(fd);
    if (Status written = WriteHeader(header, plan); !written) return written;
    return header.Flush();
}

Result<FilePlan> PlanFile(const StorageEntry& root, std::uint16_t majorVersion, bool streamsFirst) {
    FilePlan plan;
    plan.majorVersion = majorVersion;
    plan.sectorSize = majorVersion == 4 ? 4096 : 512;
    plan.streamsFirst = streamsFirst;
    FlattenDirectory(root, plan);
    if (Status planned = PlanSectors(plan); !planned) return planned.error();
    FinishRecords(plan);
    return plan;
}

}  // namespace

// The layout is returned only after everything is written and flushed. Building the plan and
// tables allocates, so a failed allocation becomes an error result here.
Result<WrittenLayout> WriteCompoundFile(const StorageEntry& root, std::uint16_t majorVersion, int fd) {
    try {
        auto plan = PlanFile(root, majorVersion, false);
        if (!plan) return plan.error();
        if (Status written = WritePlannedFile(*plan, fd); !written) return written.error();
        return LayoutOf(*plan);
    } catch (const std::bad_alloc&) {
        return MakeError(Errc::OutOfMemory, "not enough memory to write the compound file");
    }
}

Status FinishStreamsFirstFile(const StorageEntry& root, std::uint16_t majorVersion, int fd) {
    try {
        auto plan = PlanFile(root, majorVersion, true);
        if (!plan) return plan.error();
        // Small streams would need a mini stream, which this path does not write, so they are
        // refused before the file is touched. Empty streams pass.
        for (const PlannedStream& planned : plan->streams) {
            if (planned.inMiniStream) return MakeError(Errc::InvalidParameter, "a stream written first is too small");
        }
        return WriteTablesAfterStreams(*plan, fd);
    } catch (const std::bad_alloc&) {
        return MakeError(Errc::OutOfMemory, "not enough memory to write the compound file");
    }
}

}  // namespace storage
