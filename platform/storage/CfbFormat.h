#pragma once
// The on-disk records of the compound file format: the header, directory entries, the special
// sector numbers, and little-endian access to them. Only layout lives here; what the fields mean
// for the tree of elements is the reader's and the writer's business.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/storage/StorageError.h"

namespace storage::cfb {

inline constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

inline constexpr std::size_t kHeaderRecordSize = 512;
inline constexpr std::size_t kHeaderDifatCount = 109;
inline constexpr std::size_t kDirectoryEntrySize = 128;
inline constexpr std::uint32_t kMiniSectorSize = 64;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
inline constexpr std::uint16_t kMinorVersion = 0x003E;

// How many units of the given size hold the value: sectors for a stream, entries for a table.
constexpr std::uint64_t CeilDiv(std::uint64_t value, std::uint64_t unit) { return (value + unit - 1) / unit; }

enum class ObjectType : std::uint8_t { Unallocated = 0, Storage = 1, Stream = 2, Root = 5 };
enum class Color : std::uint8_t { Red = 0, Black = 1 };

using Clsid = std::array<std::uint8_t, 16>;

std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint64_t ReadU64(std::span<const std::uint8_t> bytes, std::size_t offset);
void WriteU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
void WriteU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);
void WriteU64(std::span<std::uint8_t> bytes, std::size_t offset, std::uint64_t value);

struct Header {
    std::uint16_t majorVersion = 3;
    std::uint16_t sectorShift = 9;
    std::uint32_t directorySectorCount = 0;  // 0 in version 3
    std::uint32_t fatSectorCount = 0;
    std::uint32_t firstDirectorySector = kEndOfChain;
    std::uint32_t firstMiniFatSector = kEndOfChain;
    std::uint32_t miniFatSectorCount = 0;
    std::uint32_t firstDifatSector = kEndOfChain;
    std::uint32_t difatSectorCount = 0;
    std::array<std::uint32_t, kHeaderDifatCount> difat{};

    std::uint32_t SectorSize() const { return std::uint32_t{1} << sectorShift; }
    // The header occupies the whole first sector.
    std::uint32_t HeaderSize() const { return SectorSize(); }
};

// Checks the signature and the fixed fields (byte order, versions with their sector sizes, the
// mini sector size and cutoff); InvalidHeader when the bytes are not a compound file header.
Result<Header> ParseHeader(std::span<const std::uint8_t> record);
// The 512 bytes of the header record.
std::array<std::uint8_t, kHeaderRecordSize> SerializeHeader(const Header& header);

struct DirectoryEntry {
    std::u16string name;
    ObjectType type = ObjectType::Unallocated;
    Color color = Color::Black;
    std::uint32_t leftSibling = kNoStream;
    std::uint32_t rightSibling = kNoStream;
    std::uint32_t child = kNoStream;
    Clsid clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t modifiedTime = 0;
    std::uint32_t startSector = kEndOfChain;
    std::uint64_t size = 0;
};

// One 128-byte entry. Version 3 files may hold garbage in the upper half of the size (older
// writers left it uninitialised), so it is dropped there. A name length that does not fit the
// record gives Corrupt.
Result<DirectoryEntry> ParseDirectoryEntry(std::span<const std::uint8_t> record, std::uint16_t majorVersion);
void SerializeDirectoryEntry(const DirectoryEntry& entry, std::span<std::uint8_t> record);

}  // namespace storage::cfb
