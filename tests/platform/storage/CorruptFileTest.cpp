// Damaged files must be refused with a clear error: never a crash, a hang or a huge allocation.
// The damage is done to files this library wrote, whose layout is known: header, FAT, directory,
// mini FAT, mini stream, then the large streams.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include "platform/storage/CompoundFile.h"
#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace storage {
namespace {

using storage_test::Bytes;
using storage_test::DirectoryEntryOffset;
using storage_test::FatEntryOffset;
using storage_test::GetU32;
using storage_test::PutU32;

// Value of a FAT entry whose sector is the last of its chain.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;

// Directory entries of the sample file: the root's elements in sibling order ("S", "UX", "Big"),
// then the element of "S".
enum SampleEntry : std::uint32_t { kRoot = 0, kStorageS = 1, kStreamUx = 2, kStreamBig = 3, kStreamInner = 4 };
// Byte offsets inside a 128-byte directory entry. The type is a single byte; the others are read
// and written here as 32-bit values. The size field is 8 bytes long, so kSize addresses its lower
// half and kSize + 4 its upper half.
constexpr std::size_t kLeftSibling = 68, kRightSibling = 72, kChild = 76, kStartSector = 116, kSize = 120, kType = 66;

// The damage cases depend on these names and sizes. "UX" and "S/Inner" are small enough for the
// mini stream, while "Big" takes 40 sectors of 512 bytes, enough for a case to patch the link of
// its sixth sector.
Bytes WriteSample(const std::filesystem::path& path) {
    auto file = CompoundFile::Create(path);
    EXPECT_TRUE(file);
    EXPECT_TRUE((*file)->WriteStream(u"UX", storage_test::PatternBytes(100, 1)));
    EXPECT_TRUE((*file)->WriteStream(u"Big", storage_test::PatternBytes(20000, 2)));
    EXPECT_TRUE((*file)->WriteStream(u"S/Inner", storage_test::PatternBytes(10, 3)));
    EXPECT_TRUE((*file)->Commit());
    return storage_test::ReadWholeFile(path);
}

// For "Big" the result is a sector number to be looked up in the FAT. For the two small streams it
// is a mini sector number, which counts within the mini stream.
std::uint32_t StartOf(const Bytes& file, SampleEntry entry) {
    return GetU32(file, DirectoryEntryOffset(file, entry) + kStartSector);
}

// Writes four bytes, so it does not suit the type field: the colour and part of the left sibling
// link follow directly behind it. Cases that change the type set the single byte themselves.
void PutEntryField(Bytes& file, SampleEntry entry, std::size_t field, std::uint32_t value) {
    PutU32(file, DirectoryEntryOffset(file, entry) + field, value);
}

// Redirects one link of a chain: after `sector` a reader continues at `next`, or stops if that is
// kEndOfChain.
void PutFat(Bytes& file, std::uint32_t sector, std::uint32_t next) { PutU32(file, FatEntryOffset(file, sector), next); }

// Opens the file and reads every stream in it, as a reader of a project would.
std::optional<Error> OpenAndReadEverything(const std::filesystem::path& path) {
    // Damage may be noticed while opening or only when a stream is read; both come back the same
    // way, so a case need not say which.
    auto file = CompoundFile::Open(path, OpenMode::ReadOnly);
    if (!file) return file.error();
    // Storages still to be visited. The walk does not remember where it has been, so it ends only
    // because a tree that leads back to itself is refused on opening.
    std::vector<std::shared_ptr<StorageEntry>> storages{(*file)->Root()};
    while (!storages.empty()) {
        auto storage = storages.back();
        storages.pop_back();
        for (const auto& [name, entry] : storage->ChildEntries()) {
            if (entry->Type() == EntryType::Storage) {
                storages.push_back(std::static_pointer_cast<StorageEntry>(entry));
            } else if (auto bytes = std::static_pointer_cast<StreamEntry>(entry)->ReadAll(); !bytes) {
                return bytes.error();
            }
        }
    }
    return std::nullopt;
}

struct Damage {
    // Also becomes part of the gtest name, which allows letters, digits and underscores but no
    // spaces.
    const char* name;
    // Changes the bytes of an intact sample in memory, before they are written back to disk.
    std::function<void(Bytes&)> apply;
    std::optional<Errc> expected;  // nullopt: the file still reads
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedFile : public testing::TestWithParam<Damage> {};

// The chain cases rely on "Big" lying in consecutive sectors. Linking its sixth sector back to its
// second makes a ring without an end; ending the chain at the third leaves 1536 bytes for a stream
// of 20,000. A sector shift of 12 means 4096-byte sectors, which belong to version 4 and
// contradict the sample's version 3. The huge counts and sizes must be checked against the file's
// length before memory is reserved for them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(
        Damage{"BadSignature", [](Bytes& f) { f[0] ^= 0xFF; }, Errc::InvalidHeader},
        Damage{"UnknownVersion", [](Bytes& f) { f[26] = 5; }, Errc::InvalidHeader},
        Damage{"WrongSectorSizeForVersion", [](Bytes& f) { f[30] = 12; }, Errc::InvalidHeader},
        Damage{"TruncatedInHeader", [](Bytes& f) { f.resize(300); }, Errc::InvalidHeader},
        Damage{"TruncatedInStreams", [](Bytes& f) { f.resize(f.size() / 2); }, Errc::Corrupt},
        Damage{"TruncatedToHeaderOnly", [](Bytes& f) { f.resize(512); }, Errc::Corrupt},
        Damage{"FatChainLoops", [](Bytes& f) { PutFat(f, StartOf(f, kStreamBig) + 5, StartOf(f, kStreamBig) + 1); },
               Errc::Corrupt},
        Damage{"FatChainPointsOutsideTheFile", [](Bytes& f) { PutFat(f, StartOf(f, kStreamBig) + 2, 100000); },
               Errc::Corrupt},
        Damage{"FatChainEndsBeforeTheStream", [](Bytes& f) { PutFat(f, StartOf(f, kStreamBig) + 2, kEndOfChain); },
               Errc::Corrupt},
        Damage{"TwoStreamsShareSectors",
               [](Bytes& f) { PutEntryField(f, kStreamInner, kStartSector, StartOf(f, kStreamUx)); }, Errc::Corrupt},
        Damage{"StreamLargerThanTheFile", [](Bytes& f) { PutEntryField(f, kStreamBig, kSize, 0x7FFFFFF0); },
               Errc::Corrupt},
        Damage{"DirectoryChainLoops", [](Bytes& f) { PutFat(f, GetU32(f, 48), GetU32(f, 48)); }, Errc::Corrupt},
        Damage{"DirectoryTreeLoops", [](Bytes& f) { PutEntryField(f, kStreamUx, kLeftSibling, kStreamUx); },
               Errc::Corrupt},
        Damage{"StorageContainsItsParent", [](Bytes& f) { PutEntryField(f, kStorageS, kChild, kStreamUx); },
               Errc::Corrupt},
        Damage{"TreePointsBeyondTheDirectory", [](Bytes& f) { PutEntryField(f, kRoot, kChild, 1000); }, Errc::Corrupt},
        Damage{"MiniFatChainLoops", [](Bytes& f) { PutU32(f, storage_test::SectorOffset(GetU32(f, 60)), 0); },
               Errc::Corrupt},
        Damage{"HugeFatSectorCount", [](Bytes& f) { PutU32(f, 44, 0xFFFFFFF0); }, Errc::Corrupt},
        Damage{"FatSectorOutsideTheFile", [](Bytes& f) { PutU32(f, 76, 5000); }, Errc::Corrupt},
        Damage{"MiniStreamLargerThanTheFile", [](Bytes& f) { PutEntryField(f, kRoot, kSize, 0x7FFFFFC0); },
               Errc::Corrupt},
        Damage{"FirstEntryIsNotTheRoot", [](Bytes& f) { f[DirectoryEntryOffset(f, kRoot) + kType] = 1; },
               Errc::Corrupt},
        Damage{"UnknownEntryType", [](Bytes& f) { f[DirectoryEntryOffset(f, kStreamBig) + kType] = 3; }, Errc::Corrupt},
        Damage{"NameLengthTooLong", [](Bytes& f) { f[DirectoryEntryOffset(f, kStreamBig) + 64] = 100; }, Errc::Corrupt},
        // Names no element may have: "Big" becomes "B\0g" and "B/g".
        Damage{"NameWithAZeroInside", [](Bytes& f) { f[DirectoryEntryOffset(f, kStreamBig) + 2] = 0; }, Errc::Corrupt},
        Damage{"NameWithASlash", [](Bytes& f) { f[DirectoryEntryOffset(f, kStreamBig) + 2] = '/'; }, Errc::Corrupt},
        Damage{"DuplicateNames",
               [](Bytes& f) {
                   // "Big" renamed to "ux": two elements of the root then have the same name.
                   const std::size_t entry = DirectoryEntryOffset(f, kStreamBig);
                   // Names are UTF-16 with the low byte first, so the characters start at offsets
                   // 0, 2 and 4. The high bytes are zero already and need no change.
                   f[entry + 0] = 'u';
                   f[entry + 2] = 'x';
                   f[entry + 4] = 0;
                   // The name length counts bytes and includes the terminating zero: two
                   // characters and the terminator make 6.
                   f[entry + 64] = 6;
               },
               Errc::Corrupt},
        Damage{"UnbalancedSiblingTreeStillReads",
               [](Bytes& f) {
                   // S -> UX -> Big as a chain of right siblings: ordered, but no balanced tree.
                   PutEntryField(f, kRoot, kChild, kStorageS);
                   PutEntryField(f, kStorageS, kRightSibling, kStreamUx);
                   // A link from "UX" back to "S" would close a ring in this chain, so the left
                   // side is marked as having no sibling.
                   PutEntryField(f, kStreamUx, kLeftSibling, 0xFFFFFFFF);
                   PutEntryField(f, kStreamUx, kRightSibling, kStreamBig);
               },
               std::nullopt},
        Damage{"TrailingPartialSectorIsIgnored", [](Bytes& f) { f.resize(f.size() + 100, 0xAB); }, std::nullopt},
        Damage{"GarbageInTheUpperHalfOfAVersion3SizeIsIgnored",
               [](Bytes& f) { PutEntryField(f, kStreamUx, kSize + 4, 0xDEADBEEF); }, std::nullopt}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_P(DamagedFile, IsRefusedWithAClearErrorOrStillReads) {
    testing_support::TempFolder folder;
    const auto path = folder / "damaged.uxp";
    // Writes an intact file to the path and returns its bytes; the damaged copy then takes its
    // place under the same name.
    Bytes bytes = WriteSample(path);
    GetParam().apply(bytes);
    storage_test::WriteWholeFile(path, bytes);
    const std::optional<Error> error = OpenAndReadEverything(path);
    // Harmless damage has to leave more than an absence of errors: all three root elements must
    // still be listed and the nested stream must keep its content.
    if (!GetParam().expected) {
        ASSERT_FALSE(error) << error->message;
        auto file = CompoundFile::Open(path, OpenMode::ReadOnly);
        ASSERT_TRUE(file);
        EXPECT_EQ((*file)->List()->size(), 3u);
        EXPECT_EQ(*(*file)->ReadStream(u"S/Inner"), storage_test::PatternBytes(10, 3));
        return;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, *GetParam().expected) << error->message;
    // The message has to name the file concerned, not just the kind of damage.
    EXPECT_NE(error->message.find("damaged.uxp"), std::string::npos) << error->message;
}

TEST(DamagedFile, BrokenDifatChainsAreRefused) {
    testing_support::TempFolder folder;
    const auto path = folder / "difat.uxp";
    {
        auto file = CompoundFile::Create(path);
        ASSERT_TRUE(file);
        // Large enough for at least 113 FAT sectors, so the file has a DIFAT sector that can be
        // damaged.
        ASSERT_TRUE((*file)->WriteStream(u"UX", storage_test::PatternBytes(7'400'000, 1)));
        ASSERT_TRUE((*file)->Commit());
    }
    const Bytes original = storage_test::ReadWholeFile(path);
    const std::uint32_t difatSector = GetU32(original, 68);
    ASSERT_NE(difatSector, kEndOfChain);
    // A DIFAT sector of 512 bytes holds 128 numbers: 127 name FAT sectors and the last, at byte
    // 508, links to the next DIFAT sector.
    const std::size_t nextLink = storage_test::SectorOffset(difatSector) + 127 * 4;
    // The last two damages replace the first number in the DIFAT sector: once with a sector far
    // outside the file, once with sector 0, which the header's own list names already.
    const std::vector<std::function<void(Bytes&)>> damages = {
        // More FAT sectors than one DIFAT sector lists, with the DIFAT chain linking to itself.
        [&](Bytes& f) {
            // The header lists 109 and one DIFAT sector 127, so a count of 237 forces the reader
            // to follow the link once more. Without the raised count it could stop before using
            // the damaged link.
            PutU32(f, 44, 109 + 127 + 1);
            PutU32(f, nextLink, difatSector);
        },
        [&](Bytes& f) {
            PutU32(f, 44, 109 + 127 + 1);
            PutU32(f, nextLink, 0x00FFFFFF);
        },
        [&](Bytes& f) { PutU32(f, storage_test::SectorOffset(difatSector), 0x00FFFFFF); },
        [&](Bytes& f) { PutU32(f, storage_test::SectorOffset(difatSector), 0); },  // listed twice
    };
    for (std::size_t i = 0; i < damages.size(); ++i) {
        // Starts from the intact bytes each time, so the damages do not add up.
        Bytes bytes = original;
        damages[i](bytes);
        storage_test::WriteWholeFile(path, bytes);
        const std::optional<Error> error = OpenAndReadEverything(path);
        ASSERT_TRUE(error) << "damage " << i;
        EXPECT_EQ(error->code, Errc::Corrupt) << "damage " << i << ": " << error->message;
    }
}

// Random damage anywhere in the structures: whatever the outcome, no crash, no hang, no leak
// (the sanitizers watch), and every failure is one of the documented kinds.
TEST(DamagedFile, RandomDamageNeverCrashes) {
    testing_support::TempFolder folder;
    const auto path = folder / "random.uxp";
    const Bytes original = WriteSample(path);
    // A fixed seed gives the same sequence on every run and platform, so a failing round can be
    // repeated.
    std::mt19937 random(20240611);
    // Everything before the first sector of "Big" is header, FAT, directory, mini FAT or mini
    // stream. Bytes behind it are plain content, where a change would go unnoticed.
    const std::size_t structureEnd = storage_test::SectorOffset(StartOf(original, kStreamBig));
    for (int round = 0; round < 1000; ++round) {
        Bytes bytes = original;
        // One to six changes a round. Two may hit the same byte, or a byte may receive the value
        // it already had.
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int c = 0; c < changes; ++c) {
            bytes[random() % structureEnd] = static_cast<std::uint8_t>(random());
        }
        storage_test::WriteWholeFile(path, bytes);
        const std::optional<Error> error = OpenAndReadEverything(path);
        // A file that still reads is accepted too, since a change may fall on stream content or on
        // bytes without a meaning.
        if (error) {
            EXPECT_TRUE(error->code == Errc::Corrupt || error->code == Errc::InvalidHeader) << error->message;
        }
    }
}

}  // namespace
}  // namespace storage
