/*
 * Translates the fixed-size records of a compound file, its header and its directory entries,
 * between bytes and structs. The field offsets are shared by the parsing and the serializing side,
 * and each field goes through the little-endian read and write helpers, so the result does not
 * depend on the machine's byte order. Parsing rejects a header or name it cannot handle with an
 * error, while record sizes for directory entries and name lengths on writing are preconditions
 * guarded only by asserts. Following sector chains and walking the directory tree is left to the
 * callers.
 */
#include "platform/storage/CfbFormat.h"

#include <algorithm>
#include <cassert>

namespace storage::cfb {
namespace {

// Header field offsets.
constexpr std::size_t kMinorVersionOffset = 24;
constexpr std::size_t kMajorVersionOffset = 26;
constexpr std::size_t kByteOrderOffset = 28;
constexpr std::size_t kSectorShiftOffset = 30;
constexpr std::size_t kMiniSectorShiftOffset = 32;
constexpr std::size_t kDirectorySectorCountOffset = 40;
constexpr std::size_t kFatSectorCountOffset = 44;
constexpr std::size_t kFirstDirectorySectorOffset = 48;
constexpr std::size_t kMiniStreamCutoffOffset = 56;
constexpr std::size_t kFirstMiniFatSectorOffset = 60;
constexpr std::size_t kMiniFatSectorCountOffset = 64;
constexpr std::size_t kFirstDifatSectorOffset = 68;
constexpr std::size_t kDifatSectorCountOffset = 72;
constexpr std::size_t kHeaderDifatOffset = 76;
// Stored low byte first, so the file holds 0xFE 0xFF at this field.
constexpr std::uint16_t kByteOrderMark = 0xFFFE;
// A power of two: mini sectors are 1 << 6 = 64 bytes. ParseHeader accepts no other value, so code
// that uses the header need not carry it.
constexpr std::uint16_t kMiniSectorShift = 6;

// Directory entry field offsets.
constexpr std::size_t kNameBytes = 64;
// The same number as kNameBytes because the length follows directly after the 64 bytes of the
// name.
constexpr std::size_t kNameLengthOffset = 64;
constexpr std::size_t kObjectTypeOffset = 66;
constexpr std::size_t kColorOffset = 67;
constexpr std::size_t kLeftSiblingOffset = 68;
constexpr std::size_t kRightSiblingOffset = 72;
constexpr std::size_t kChildOffset = 76;
constexpr std::size_t kClsidOffset = 80;
constexpr std::size_t kStateBitsOffset = 96;
constexpr std::size_t kCreationTimeOffset = 100;
constexpr std::size_t kModifiedTimeOffset = 108;
constexpr std::size_t kStartSectorOffset = 116;
constexpr std::size_t kSizeOffset = 120;

Error HeaderError(const std::string& what) { return MakeError(Errc::InvalidHeader, "not a compound file: " + what); }

}  // namespace

// The callers check a record's size once, before they read or write its fields.
std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Asserts vanish in release builds, so this guards against mistakes in the callers and not
    // against short files.
    assert(offset + 2 <= bytes.size());
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    assert(offset + 4 <= bytes.size());
    // Each byte is widened to 32 bits before the shift. As a plain int, a top byte of 0x80 or more
    // shifted by 24 would not fit the sign bit.
    return std::uint32_t{bytes[offset]} | (std::uint32_t{bytes[offset + 1]} << 8) |
           (std::uint32_t{bytes[offset + 2]} << 16) | (std::uint32_t{bytes[offset + 3]} << 24);
}

std::uint64_t ReadU64(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // The low half comes first; the bounds are checked by the two 32-bit reads.
    return std::uint64_t{ReadU32(bytes, offset)} | (std::uint64_t{ReadU32(bytes, offset + 4)} << 32);
}

void WriteU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    assert(offset + 2 <= bytes.size());
    bytes[offset] = static_cast<std::uint8_t>(value);
    // The cast keeps the low 8 bits: 0xFFFE is written as 0xFE and then 0xFF.
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void WriteU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    assert(offset + 4 <= bytes.size());
    // Shifts by 0, 8, 16 and 24 put the lowest byte first, the order in which ReadU32 puts them
    // together again.
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteU64(std::span<std::uint8_t> bytes, std::size_t offset, std::uint64_t value) {
    WriteU32(bytes, offset, static_cast<std::uint32_t>(value));
    WriteU32(bytes, offset + 4, static_cast<std::uint32_t>(value >> 32));
}

// Checks the length first, since the reads after it rely on that, then the signature, byte order,
// version and mini stream settings. Sector numbers and counts are copied as they stand; a caller
// must check them against the file before following them.
Result<Header> ParseHeader(std::span<const std::uint8_t> record) {
    if (record.size() < kHeaderRecordSize) return HeaderError("the file is shorter than a header");
    if (!std::equal(kSignature.begin(), kSignature.end(), record.begin())) {
        return HeaderError("the signature is missing");
    }
    if (ReadU16(record, kByteOrderOffset) != kByteOrderMark) {
        return HeaderError("the byte order mark is wrong");
    }
    Header header;
    header.majorVersion = ReadU16(record, kMajorVersionOffset);
    header.sectorShift = ReadU16(record, kSectorShiftOffset);
    // Version and sector size are accepted only as a pair: version 3 with 1 << 9 = 512 bytes,
    // version 4 with 1 << 12 = 4096 bytes. Later code can thus rely on sectorShift being 9 or 12.
    const bool knownVersion =
        (header.majorVersion == 3 && header.sectorShift == 9) || (header.majorVersion == 4 && header.sectorShift == 12);
    if (!knownVersion) {
        return HeaderError("unsupported version " + std::to_string(header.majorVersion) + " with sector shift " +
                           std::to_string(header.sectorShift));
    }
    // These two are compared but not kept in Header, because SerializeHeader writes the same
    // constants back.
    if (ReadU16(record, kMiniSectorShiftOffset) != kMiniSectorShift ||
        ReadU32(record, kMiniStreamCutoffOffset) != kMiniStreamCutoff) {
        return HeaderError("unsupported mini sector size or mini stream cutoff");
    }
    header.directorySectorCount = ReadU32(record, kDirectorySectorCountOffset);
    header.fatSectorCount = ReadU32(record, kFatSectorCountOffset);
    header.firstDirectorySector = ReadU32(record, kFirstDirectorySectorOffset);
    header.firstMiniFatSector = ReadU32(record, kFirstMiniFatSectorOffset);
    header.miniFatSectorCount = ReadU32(record, kMiniFatSectorCountOffset);
    header.firstDifatSector = ReadU32(record, kFirstDifatSectorOffset);
    header.difatSectorCount = ReadU32(record, kDifatSectorCountOffset);
    for (std::size_t i = 0; i < kHeaderDifatCount; ++i) {
        // The entries are 4 bytes each and follow one another from offset 76, so entry 2 is read
        // at 84. Unused entries are kept with whatever marker they hold.
        header.difat[i] = ReadU32(record, kHeaderDifatOffset + 4 * i);
    }
    return header;
}

// The counterpart of ParseHeader: a header that was parsed gives the same fields again, except the
// minor version, which is not kept and is written as a constant. The values are not checked here.
std::array<std::uint8_t, kHeaderRecordSize> SerializeHeader(const Header& header) {
    // Starts out all zero, so the bytes that no field below covers are written as 0.
    std::array<std::uint8_t, kHeaderRecordSize> record{};
    std::copy(kSignature.begin(), kSignature.end(), record.begin());
    WriteU16(record, kMinorVersionOffset, kMinorVersion);
    WriteU16(record, kMajorVersionOffset, header.majorVersion);
    WriteU16(record, kByteOrderOffset, kByteOrderMark);
    WriteU16(record, kSectorShiftOffset, header.sectorShift);
    WriteU16(record, kMiniSectorShiftOffset, kMiniSectorShift);
    WriteU32(record, kDirectorySectorCountOffset, header.directorySectorCount);
    WriteU32(record, kFatSectorCountOffset, header.fatSectorCount);
    WriteU32(record, kFirstDirectorySectorOffset, header.firstDirectorySector);
    WriteU32(record, kMiniStreamCutoffOffset, kMiniStreamCutoff);
    WriteU32(record, kFirstMiniFatSectorOffset, header.firstMiniFatSector);
    WriteU32(record, kMiniFatSectorCountOffset, header.miniFatSectorCount);
    WriteU32(record, kFirstDifatSectorOffset, header.firstDifatSector);
    WriteU32(record, kDifatSectorCountOffset, header.difatSectorCount);
    for (std::size_t i = 0; i < kHeaderDifatCount; ++i) {
        WriteU32(record, kHeaderDifatOffset + 4 * i, header.difat[i]);
    }
    return record;
}

// Reads one directory entry; the record must hold at least kDirectoryEntrySize bytes. Only the
// name length is validated. The type byte is cast as it is, so it may match no enumerator, and
// sibling, child and sector numbers still have to be checked by whoever follows them.
Result<DirectoryEntry> ParseDirectoryEntry(std::span<const std::uint8_t> record, std::uint16_t majorVersion) {
    assert(record.size() >= kDirectoryEntrySize);
    DirectoryEntry entry;
    entry.type = static_cast<ObjectType>(record[kObjectTypeOffset]);
    // Only 0 is red; any other value counts as black instead of being refused.
    entry.color = record[kColorOffset] == 0 ? Color::Red : Color::Black;
    entry.leftSibling = ReadU32(record, kLeftSiblingOffset);
    entry.rightSibling = ReadU32(record, kRightSiblingOffset);
    entry.child = ReadU32(record, kChildOffset);
    std::copy_n(record.begin() + kClsidOffset, entry.clsid.size(), entry.clsid.begin());
    entry.stateBits = ReadU32(record, kStateBitsOffset);
    entry.creationTime = ReadU64(record, kCreationTimeOffset);
    entry.modifiedTime = ReadU64(record, kModifiedTimeOffset);
    entry.startSector = ReadU32(record, kStartSectorOffset);
    // In version 3 only the low 32 bits count, and whatever the upper half holds is ignored, so it
    // cannot turn a small stream into a huge one.
    entry.size = majorVersion == 3 ? ReadU32(record, kSizeOffset) : ReadU64(record, kSizeOffset);
    // Free entries leave before the name is looked at, because their name length may be 0, which
    // the check below would refuse. Their name stays empty.
    if (entry.type == ObjectType::Unallocated) return entry;

    // The stored length counts the terminating zero, in bytes.
    const std::uint16_t nameBytes = ReadU16(record, kNameLengthOffset);
    // The least is 4 bytes, one character and the zero; the most is 64, which is 31 characters and
    // the zero. An odd length would split a UTF-16 unit.
    if (nameBytes < 4 || nameBytes > kNameBytes || nameBytes % 2 != 0) {
        return MakeError(Errc::Corrupt,
                         "a directory entry has an invalid name length (" + std::to_string(nameBytes) + " bytes)");
    }
    // Leaves out the terminating zero: a length of 10 bytes is 5 units, so i runs from 0 to 3 and
    // 4 characters are taken. Adding 1 on the left avoids a subtraction from an unsigned value.
    for (std::size_t i = 0; i + 1 < nameBytes / 2u; ++i) {
        entry.name.push_back(static_cast<char16_t>(ReadU16(record, 2 * i)));
    }
    return entry;
}

// Writes an entry over the first kDirectoryEntrySize bytes of record and leaves any bytes beyond
// them alone. The caller guarantees both the room and a name of at most 31 characters; a longer
// name would run into the length and type fields.
void SerializeDirectoryEntry(const DirectoryEntry& entry, std::span<std::uint8_t> record) {
    assert(record.size() >= kDirectoryEntrySize);
    assert(entry.name.size() < kNameBytes / 2);  // names are checked when elements are made
    // Clears what the record held before, so that nothing of an older, longer name remains after
    // the new one. It also supplies the terminating zero.
    std::fill(record.begin(), record.begin() + kDirectoryEntrySize, std::uint8_t{0});
    if (entry.type != ObjectType::Unallocated) {
        for (std::size_t i = 0; i < entry.name.size(); ++i) WriteU16(record, 2 * i, entry.name[i]);
        // The length is in bytes and includes the zero: 4 characters give 2 * (4 + 1) = 10, the
        // value ParseDirectoryEntry expects. A free entry keeps length 0.
        WriteU16(record, kNameLengthOffset, static_cast<std::uint16_t>(2 * (entry.name.size() + 1)));
    }
    record[kObjectTypeOffset] = static_cast<std::uint8_t>(entry.type);
    record[kColorOffset] = static_cast<std::uint8_t>(entry.color);
    WriteU32(record, kLeftSiblingOffset, entry.leftSibling);
    WriteU32(record, kRightSiblingOffset, entry.rightSibling);
    WriteU32(record, kChildOffset, entry.child);
    std::copy(entry.clsid.begin(), entry.clsid.end(), record.begin() + kClsidOffset);
    WriteU32(record, kStateBitsOffset, entry.stateBits);
    WriteU64(record, kCreationTimeOffset, entry.creationTime);
    WriteU64(record, kModifiedTimeOffset, entry.modifiedTime);
    WriteU32(record, kStartSectorOffset, entry.startSector);
    // Writes all 64 bits whatever the version; a size below 4 GiB leaves the upper half 0.
    WriteU64(record, kSizeOffset, entry.size);
}

}  // namespace storage::cfb
