/*
 * Reads the structure of a compound file into a tree of entries, checking every sector number and
 * directory index before using it. StructureReader runs its steps in a fixed order, since each
 * depends on fields set by the one before: the header gives the sector size, the FAT makes chains
 * readable, the directory chain gives the entries, and the root entry gives the mini stream.
 * Chains from all steps claim sectors in the same two tables, so an overlap between unrelated
 * parts is found too. Stream contents are not loaded here; each stream entry receives its list of
 * sectors and a shared reader.
 */
#include "platform/storage/CompoundFileReader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/CfbFormat.h"
#include "platform/storage/SectorReader.h"

namespace storage {
namespace {

Error Corrupt(const std::string& what) { return MakeError(Errc::Corrupt, "the compound file is damaged: " + what); }

// Four bytes make one entry, so a 512-byte sector gives 128 of them.
std::vector<std::uint32_t> ToTable(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> table(bytes.size() / 4);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = cfb::ReadU32(bytes, 4 * i);
    return table;
}

// A table of next-sector numbers (the FAT or the mini FAT) with the sectors that chains have
// already claimed.
struct SectorTable {
    // Entry n holds the number of the sector that follows sector n. The table may be longer or
    // shorter than validCount, so an index has to be checked against both.
    std::vector<std::uint32_t> next;
    // Holds validCount flags. They are set and never cleared during a read, which lets one chain
    // notice the sectors of another.
    std::vector<bool> claimed;
    std::uint32_t validCount = 0;  // sector numbers below this lie inside their area
};

// Follows a chain, claiming its sectors. With `length` the chain must have at least that many
// sectors (the rest, if any, is ignored); without it the chain runs to its end mark. A sector
// claimed twice means a loop or two chains sharing sectors; both are refused, which also bounds
// the work by the size of the table.
Result<std::vector<std::uint32_t>> FollowChain(SectorTable& table, std::uint32_t start,
                                               std::optional<std::uint64_t> length, const std::string& what) {
    std::vector<std::uint32_t> chain;
    // The callers compare the size with the file's size first, which keeps a damaged size field
    // from reserving a huge amount here.
    if (length) chain.reserve(static_cast<std::size_t>(*length));
    std::uint32_t sector = start;
    // With a length, the link after the last needed sector is not looked at. A stream of 5000
    // bytes in 512-byte sectors takes 10 of them, whatever the tenth one links to.
    while (length ? chain.size() < *length : sector != cfb::kEndOfChain) {
        if (sector == cfb::kEndOfChain) return Corrupt(what + " is shorter than its size");
        // For the FAT this also catches the free, FAT and DIFAT marks, because validCount is
        // capped below them. The test must come before `claimed` and `next` are indexed.
        if (sector >= table.validCount || sector >= table.next.size()) {
            return Corrupt(what + " points outside the file");
        }
        if (table.claimed[sector]) {
            return Corrupt(what + " loops or shares sectors with another chain");
        }
        table.claimed[sector] = true;
        chain.push_back(sector);
        sector = table.next[sector];
    }
    return chain;
}

class StructureReader {
public:
    StructureReader(std::shared_ptr<const FileDescriptor> file, std::shared_ptr<EditState> state)
        : file_(std::move(file)), state_(std::move(state)) {}

    Result<ReadTree> Read();

private:
    Status ReadHeader();
    Result<std::vector<std::uint32_t>> ListFatSectors();
    Status ReadFat();
    Status ReadDirectory();
    Status ReadMiniStream();
    Result<std::shared_ptr<StorageEntry>> BuildTree();
    Result<cfb::DirectoryEntry> DirectoryEntryAt(std::uint32_t id) const;
    Result<std::shared_ptr<Entry>> MakeEntry(const cfb::DirectoryEntry& record, std::size_t depth);
    Result<StoredLocation> LocateStream(const cfb::DirectoryEntry& record);
    Result<std::vector<std::uint8_t>> ReadSectors(const std::vector<std::uint32_t>& sectors) const;

    std::shared_ptr<const FileDescriptor> file_;
    std::shared_ptr<EditState> state_;
    cfb::Header header_;
    std::uint64_t fileSize_ = 0;
    std::uint32_t sectorSize_ = 512;
    SectorTable fat_;
    SectorTable miniFat_;
    // The directory's bytes are kept whole, and entries are parsed from them on demand by index.
    std::vector<std::uint8_t> directory_;
    std::uint32_t directoryCount_ = 0;
    std::uint64_t miniStreamSize_ = 0;
    // Set twice: first without a mini stream, to read the tables, then with its sectors, for the
    // stream entries to share.
    std::shared_ptr<const SectorReader> sectorReader_;
};

Status StructureReader::ReadHeader() {
    auto size = file_->FileSize();
    if (!size) return size.error();
    fileSize_ = *size;
    if (fileSize_ < cfb::kHeaderRecordSize) {
        return MakeError(Errc::InvalidHeader, "not a compound file: the file is shorter than a header");
    }
    std::array<std::uint8_t, cfb::kHeaderRecordSize> record{};
    if (Status read = file_->ReadAt(0, record); !read) return read;
    auto header = cfb::ParseHeader(record);
    if (!header) return header.error();
    header_ = *header;
    sectorSize_ = header_.SectorSize();
    // The record is 512 bytes, but in version 4 the header fills a 4096-byte sector, so a file can
    // pass the first length check and still end too early here.
    if (fileSize_ < header_.HeaderSize()) return Corrupt("the file ends within its header");
    // A partial sector at the end is not counted: a version 3 file of 2100 bytes has (2100 - 512)
    // / 512 = 3 sectors, numbered 0 to 2.
    const std::uint64_t sectorCount = (fileSize_ - header_.HeaderSize()) / sectorSize_;
    // The cap keeps every special sector number at or above validCount, so a single comparison
    // rejects those as well as numbers past the end of the file.
    fat_.validCount =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(sectorCount, std::uint64_t{cfb::kMaxRegularSector} + 1));
    fat_.claimed.assign(fat_.validCount, false);
    sectorReader_ = std::make_shared<SectorReader>(file_, sectorSize_, std::vector<std::uint32_t>{});
    return {};
}

// Returns whole sectors joined in the order given, padding included. The `false` marks the numbers
// as regular sectors, not mini sectors.
Result<std::vector<std::uint8_t>> StructureReader::ReadSectors(const std::vector<std::uint32_t>& sectors) const {
    std::vector<std::uint8_t> bytes(sectors.size() * std::size_t{sectorSize_});
    if (Status read = sectorReader_->Read(StoredLocation{false, sectors}, bytes); !read) {
        return read.error();
    }
    return bytes;
}

// The FAT's own sectors: the first 109 listed in the header, the rest in the DIFAT chain.
Result<std::vector<std::uint32_t>> StructureReader::ListFatSectors() {
    const std::uint32_t count = header_.fatSectorCount;
    // Every FAT sector must itself lie in the file, so this bound also limits how much the loops
    // below can collect.
    if (count == 0 || count > fat_.validCount) {
        return Corrupt("the header gives " + std::to_string(count) + " FAT sectors");
    }
    std::vector<std::uint32_t> sectors(header_.difat.begin(),
                                       header_.difat.begin() + std::min<std::size_t>(count, cfb::kHeaderDifatCount));
    const std::size_t perDifatSector = sectorSize_ / 4 - 1;  // the last entry links to the next
    std::uint32_t difatSector = header_.firstDifatSector;
    // Not entered for 109 FAT sectors or fewer, so the DIFAT start is ignored then. The loop goes
    // by the number of FAT sectors and does not use the header's DIFAT sector count.
    while (sectors.size() < count) {
        if (difatSector >= fat_.validCount) {
            return Corrupt("the DIFAT chain ends or leaves the file before listing every FAT sector");
        }
        if (fat_.claimed[difatSector]) return Corrupt("the DIFAT chain loops");
        // Claimed before the FAT is known, so that no later chain can run through a DIFAT sector.
        fat_.claimed[difatSector] = true;
        auto bytes = ReadSectors({difatSector});
        if (!bytes) return bytes.error();
        const std::vector<std::uint32_t> entries = ToTable(*bytes);
        // With 512-byte sectors and 300 FAT sectors, the header supplies 109, the first DIFAT
        // sector 127 and the second the remaining 64.
        const std::size_t take = std::min(perDifatSector, count - sectors.size());
        sectors.insert(sectors.end(), entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(take));
        difatSector = entries.back();
    }
    for (const std::uint32_t sector : sectors) {
        if (sector >= fat_.validCount) return Corrupt("a FAT sector lies outside the file");
        if (fat_.claimed[sector]) return Corrupt("a FAT sector is listed twice");
        // From here on, a stream or directory chain that reaches a FAT sector is refused as
        // sharing sectors.
        fat_.claimed[sector] = true;
    }
    return sectors;
}

Status StructureReader::ReadFat() {
    auto sectors = ListFatSectors();
    if (!sectors) return sectors.error();
    auto bytes = ReadSectors(*sectors);
    if (!bytes) return bytes.error();
    // The order of the list matters: with 128 entries per sector, the third FAT sector listed
    // describes sectors 256 to 383.
    fat_.next = ToTable(*bytes);
    return {};
}

Status StructureReader::ReadDirectory() {
    auto chain = FollowChain(fat_, header_.firstDirectorySector, std::nullopt, "the directory chain");
    if (!chain) return chain.error();
    // Happens when the header's first directory sector is the end mark. Past this check at least
    // one sector was read, so entry 0 exists for the later steps.
    if (chain->empty()) return Corrupt("the directory is empty");
    auto bytes = ReadSectors(*chain);
    if (!bytes) return bytes.error();
    directory_ = std::move(*bytes);
    directoryCount_ = static_cast<std::uint32_t>(directory_.size() / cfb::kDirectoryEntrySize);
    return {};
}

// Accepts any number and checks it, but kNoStream would be reported as damage, so callers skip
// that value first.
Result<cfb::DirectoryEntry> StructureReader::DirectoryEntryAt(std::uint32_t id) const {
    if (id >= directoryCount_) {
        return Corrupt("the directory refers to entry " + std::to_string(id) + " beyond its end");
    }
    const auto record = std::span<const std::uint8_t>(directory_)
                            .subspan(std::size_t{id} * cfb::kDirectoryEntrySize, cfb::kDirectoryEntrySize);
    return cfb::ParseDirectoryEntry(record, header_.majorVersion);
}

// The mini stream lives in the root entry's chain; the mini FAT maps its 64-byte sectors.
Status StructureReader::ReadMiniStream() {
    auto root = DirectoryEntryAt(0);
    if (!root) return root.error();
    if (root->type != cfb::ObjectType::Root) return Corrupt("the first directory entry is not the root");
    // The root entry's size field gives the length of the mini stream, the area shared by the
    // small streams.
    miniStreamSize_ = root->size;
    std::vector<std::uint32_t> miniStreamSectors;
    if (miniStreamSize_ > 0) {
        if (miniStreamSize_ > fileSize_) return Corrupt("the mini stream is larger than the file");
        auto chain =
            FollowChain(fat_, root->startSector, cfb::CeilDiv(miniStreamSize_, sectorSize_), "the mini stream chain");
        if (!chain) return chain.error();
        miniStreamSectors = std::move(*chain);
    }
    // The header's count of mini FAT sectors is not trusted: the chain itself tells.
    if (header_.firstMiniFatSector <= cfb::kMaxRegularSector) {
        auto chain = FollowChain(fat_, header_.firstMiniFatSector, std::nullopt, "the mini FAT chain");
        if (!chain) return chain.error();
        auto bytes = ReadSectors(*chain);
        if (!bytes) return bytes.error();
        miniFat_.next = ToTable(*bytes);
    }
    // A mini sector needs both a table entry and room in the mini stream. With 128 entries and a
    // mini stream of 1000 bytes, 16 are valid.
    miniFat_.validCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(miniFat_.next.size(), cfb::CeilDiv(miniStreamSize_, cfb::kMiniSectorSize)));
    miniFat_.claimed.assign(miniFat_.validCount, false);
    // Must precede BuildTree, which hands this reader to the stream entries; the earlier one
    // cannot find mini sectors.
    sectorReader_ = std::make_shared<SectorReader>(file_, sectorSize_, std::move(miniStreamSectors));
    return {};
}

Result<StoredLocation> StructureReader::LocateStream(const cfb::DirectoryEntry& record) {
    const std::string what = "the chain of the stream \"" + Utf16ToUtf8(record.name) + "\"";
    // An empty stream has no chain, so its start sector is not examined.
    if (record.size == 0) return StoredLocation{};
    if (record.size > fileSize_)
        return Corrupt("the stream \"" + Utf16ToUtf8(record.name) + "\" is larger than the file");
    // The size alone decides which table the start sector refers to: 4095 bytes are 64 mini
    // sectors, while 4096 bytes are 8 regular sectors of 512.
    const bool inMiniStream = record.size < cfb::kMiniStreamCutoff;
    auto chain = inMiniStream
                     ? FollowChain(miniFat_, record.startSector, cfb::CeilDiv(record.size, cfb::kMiniSectorSize), what)
                     : FollowChain(fat_, record.startSector, cfb::CeilDiv(record.size, sectorSize_), what);
    if (!chain) return chain.error();
    return StoredLocation{inMiniStream, std::move(*chain)};
}

Result<std::shared_ptr<Entry>> StructureReader::MakeEntry(const cfb::DirectoryEntry& record, std::size_t depth) {
    // A name no element may have ('/', '\\', ':', '!' or a zero inside) could be neither opened
    // by name nor told apart from the path it spells, so the element would be out of reach.
    if (!ValidateEntryName(record.name)) {
        return Corrupt("an element's name holds a character that no element name may hold");
    }
    const EntryMetadata metadata{record.clsid, record.stateBits, record.creationTime, record.modifiedTime};
    if (record.type == cfb::ObjectType::Storage) {
        // Limits the depth of storages only; a stream may lie one level below the deepest storage
        // allowed.
        if (depth > kMaxStorageDepth) return Corrupt("storages are nested too deeply");
        return std::shared_ptr<Entry>(std::make_shared<StorageEntry>(record.name, metadata, state_, depth));
    }
    // Refuses unallocated entries that are still linked into the tree, and a second root.
    if (record.type != cfb::ObjectType::Stream) {
        return Corrupt("the directory tree holds an entry of unknown type " +
                       std::to_string(static_cast<int>(record.type)));
    }
    auto location = LocateStream(record);
    if (!location) return location.error();
    return std::shared_ptr<Entry>(
        std::make_shared<StreamEntry>(record.name, metadata, state_, record.size, sectorReader_, std::move(*location)));
}

// Walks every storage's sibling tree without recursion. Any valid tree is accepted whatever its
// balance or colours; an entry reached twice (a loop, or an entry in two trees) is refused.
Result<std::shared_ptr<StorageEntry>> StructureReader::BuildTree() {
    auto rootRecord = DirectoryEntryAt(0);
    if (!rootRecord) return rootRecord.error();
    const EntryMetadata rootMetadata{rootRecord->clsid, rootRecord->stateBits, rootRecord->creationTime,
                                     rootRecord->modifiedTime};
    // The root gets a fixed name; the one in its record is neither used nor checked.
    auto root = std::make_shared<StorageEntry>(u"Root Entry", rootMetadata, state_, 0);

    std::vector<bool> reached(directoryCount_, false);
    // Marked in advance, so a link back to entry 0 counts as a loop.
    reached[0] = true;
    // Storages still to be filled, each with the top of its children's sibling tree. The plain
    // pointers rely on the growing tree to keep its entries alive.
    std::vector<std::pair<StorageEntry*, std::uint32_t>> storages{{root.get(), rootRecord->child}};
    while (!storages.empty()) {
        // Copies the pair, since pop_back destroys the original.
        auto [storage, treeTop] = storages.back();
        storages.pop_back();
        std::vector<std::uint32_t> siblings{treeTop};
        while (!siblings.empty()) {
            const std::uint32_t id = siblings.back();
            siblings.pop_back();
            if (id == cfb::kNoStream) continue;
            // The range test protects the lookup in `reached`; a number that is too large goes on
            // to DirectoryEntryAt, which reports it.
            if (id < directoryCount_ && reached[id]) return Corrupt("the directory tree loops");
            auto record = DirectoryEntryAt(id);
            if (!record) return record.error();
            reached[id] = true;
            auto entry = MakeEntry(*record, storage->Depth() + 1);
            if (!entry) return entry.error();
            // Adoption fails when the storage already has an element of that name, which would
            // make one of the two impossible to open by path.
            if (!storage->AdoptLoadedChild(*entry)) {
                return Corrupt("a storage holds two elements named \"" + Utf16ToUtf8(record->name) + "\"");
            }
            // Missing siblings are pushed as well and dropped when popped. As no entry is expanded
            // twice, the work is bounded by the size of the directory.
            siblings.push_back(record->leftSibling);
            siblings.push_back(record->rightSibling);
            // Only storages have their child link followed; in a stream's record it is ignored.
            if ((*entry)->Type() == EntryType::Storage) {
                storages.emplace_back(static_cast<StorageEntry*>(entry->get()), record->child);
            }
        }
    }
    return root;
}

Result<ReadTree> StructureReader::Read() {
    // The steps stop at the first failure, whose error is returned unchanged. Reordering them
    // would make a step use tables that are not filled yet.
    for (Status (StructureReader::*step)() : {&StructureReader::ReadHeader, &StructureReader::ReadFat,
                                              &StructureReader::ReadDirectory, &StructureReader::ReadMiniStream}) {
        if (Status done = (this->*step)(); !done) return done.error();
    }
    auto root = BuildTree();
    if (!root) return root.error();
    return ReadTree{header_.majorVersion, std::move(*root)};
}

}  // namespace

Result<ReadTree> ReadCompoundFile(std::shared_ptr<const FileDescriptor> file, std::shared_ptr<EditState> state) {
    // Buffer sizes follow from the file's contents, so running out of memory is turned into an
    // ordinary error instead of an exception reaching the caller.
    try {
        return StructureReader(std::move(file), std::move(state)).Read();
    } catch (const std::bad_alloc&) {
        return MakeError(Errc::OutOfMemory, "not enough memory to read the compound file");
    }
}

}  // namespace storage
