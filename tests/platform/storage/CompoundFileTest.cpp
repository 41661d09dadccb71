/*
 * Exercises CompoundFile and the two one-step writers, WriteWholeCompoundFile and
 * WriteStreamedCompoundFile, through real files in temporary folders. A typical test writes
 * streams, commits, lets the writing object go out of scope, then reopens the path and compares
 * content, names or raw bytes, so the result comes from disk and not from memory. The helpers at
 * the top record a failure and hand back null or empty results, which is why callers assert the
 * pointer before using it. Other tests keep one object or stream handle alive across commits,
 * reverts and removals to pin down what a handle may still do. Refusal tests compare the error
 * code and often check that the existing file and its folder are unchanged.
 */
#include "platform/storage/CompoundFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace storage {
namespace {

using storage_test::Bytes;
using storage_test::PatternBytes;

// Uses EXPECT and not ASSERT because a gtest ASSERT returns without a value, which a function with
// a result cannot do. After a failure the caller gets null and must stop with its own ASSERT
// before dereferencing. An existing file at the path is replaced.
std::unique_ptr<CompoundFile> CreateOrFail(const std::filesystem::path& path, std::uint16_t version = 3) {
    auto file = CompoundFile::Create(path, CreateMode::ReplaceExisting, version);
    EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().message);
    return file.ok() ? std::move(*file) : nullptr;
}

std::unique_ptr<CompoundFile> OpenOrFail(const std::filesystem::path& path, OpenMode mode = OpenMode::ReadOnly) {
    auto file = CompoundFile::Open(path, mode);
    EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().message);
    return file.ok() ? std::move(*file) : nullptr;
}

// A failed read gives an empty result, but the recorded failure still fails the test even where
// the expected content is empty too.
Bytes ReadOrFail(const CompoundFile& file, std::u16string_view path) {
    auto bytes = file.ReadStream(path);
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
    return bytes.ok() ? *bytes : Bytes{};
}

// Keeps the order in which List delivers the elements, so comparisons with the result check the
// sort order as well as the names. A failed List gives an empty vector and records nothing here;
// comparing with a non-empty list of names is what reveals it. An empty path lists the root.
std::vector<std::u16string> NamesIn(const CompoundFile& file, std::u16string_view storage = {}) {
    std::vector<std::u16string> names;
    auto list = file.List(storage);
    if (list) {
        for (const EntryInfo& info : *list) names.push_back(info.name);
    }
    return names;
}

// ---- round trips ------------------------------------------------------------------------------

struct RoundTripCase {
    // Length in bytes of the stream named "UX"; the companion stream "Other" keeps a fixed length
    // of 100.
    std::size_t size;
    // Major version passed to Create: 3 means sectors of 512 bytes, 4 means sectors of 4096 bytes.
    std::uint16_t version;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTripCase; without it a failing case would be shown as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.size << " bytes, version " << c.version; }

class StreamRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Sizes around the mini sector, the mini stream cutoff and the sector size, in both versions.
INSTANTIATE_TEST_SUITE_P(Sizes, StreamRoundTrip,
                         testing::Values(RoundTripCase{0, 3}, RoundTripCase{1, 3}, RoundTripCase{63, 3},
                                         RoundTripCase{64, 3}, RoundTripCase{65, 3}, RoundTripCase{511, 3},
                                         RoundTripCase{4095, 3}, RoundTripCase{4096, 3}, RoundTripCase{4097, 3},
                                         RoundTripCase{70000, 3}, RoundTripCase{0, 4}, RoundTripCase{100, 4},
                                         RoundTripCase{4095, 4}, RoundTripCase{4096, 4}, RoundTripCase{300000, 4}));

// With 4095 bytes the stream still belongs in the mini stream, with 4096 it moves to regular
// sectors, so neighbouring cases take different paths through both writing and reading.
TEST_P(StreamRoundTrip, ReadsBackWhatWasWritten) {
    testing_support::TempFolder folder;
    const auto path = folder / "file.uxp";
    const Bytes data = PatternBytes(GetParam().size, 7);
    {
        auto file = CreateOrFail(path, GetParam().version);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"UX", data));
        // At 100 bytes this stream is below the cutoff and needs two mini sectors of 64 bytes.
        // When "UX" is small too, both share the mini stream, and an overlap would show up as
        // wrong bytes in one of them.
        ASSERT_TRUE(file->WriteStream(u"Other", PatternBytes(100, 8)));
        ASSERT_TRUE(file->Commit());
    }
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->MajorVersion(), GetParam().version);
    EXPECT_EQ(ReadOrFail(*file, u"UX"), data);
    EXPECT_EQ(ReadOrFail(*file, u"Other"), PatternBytes(100, 8));
    auto list = file->List();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // "UX" comes first because it has two characters against the five of "Other"; alphabetical
    // order would turn them round.
    EXPECT_EQ((*list)[0].name, u"UX");
    EXPECT_EQ((*list)[0].size, data.size());
}

// The header has room for 109 FAT sector numbers; further ones go into DIFAT sectors. 7,400,000
// bytes take 14,454 sectors of 512 bytes, and at 128 entries per FAT sector that is at least 113
// FAT sectors, four more than the header can list.
TEST(CompoundFile, StreamLargerThanHeaderFatListUsesDifatSectors) {
    testing_support::TempFolder folder;
    const auto path = folder / "large.uxp";
    // 109 FAT sectors map 109 * 128 sectors of 512 bytes (about 6.8 MiB); this needs more.
    const Bytes data = PatternBytes(7'400'000, 3);
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"UX", data));
        // A tiny second stream makes the file need a mini stream as well, so the extra FAT sectors
        // have to map both kinds of storage correctly.
        ASSERT_TRUE(file->WriteStream(u"Small", PatternBytes(10, 1)));
        ASSERT_TRUE(file->Commit());
    }
    // The counts are taken from the raw header, because a correct round trip alone would not prove
    // that the file grew past the header's list.
    const Bytes raw = storage_test::ReadWholeFile(path);
    EXPECT_GT(storage_test::GetU32(raw, 44), 109u) << "FAT sectors";
    EXPECT_GE(storage_test::GetU32(raw, 72), 1u) << "DIFAT sectors";
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadOrFail(*file, u"UX"), data);
    EXPECT_EQ(ReadOrFail(*file, u"Small"), PatternBytes(10, 1));
}

// Fills the directory with hundreds of entries and several levels, so that lookups depend on
// sibling trees and child links spanning many directory sectors.
TEST(CompoundFile, ManyStreamsAndNestedStoragesSurviveReopening) {
    testing_support::TempFolder folder;
    const auto path = folder / "many.uxp";
    std::vector<std::pair<std::u16string, Bytes>> streams;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "Stream" + std::to_string(i);
        // Sizes wrap at 9000: stream 0 is empty, stream 92 has 8924 bytes and stream 93 only 21.
        // The set therefore mixes empty streams, mini stream content and regular sectors. The
        // index also seeds the pattern, which helps to tell one stream's bytes from another's.
        streams.emplace_back(std::u16string(name.begin(), name.end()), PatternBytes((i * 97) % 9000, i));
    }
    // No storage is made beforehand for these paths, so WriteStream has to create "A", "A/B" and
    // "A/B/C" on the way.
    streams.emplace_back(u"A/B/C/Deep", PatternBytes(5000, 1000));
    streams.emplace_back(u"A/B/Leaf", PatternBytes(20, 1001));
    streams.emplace_back(u"A/Leaf", PatternBytes(0, 1002));
    // The name starts with the control character 5, which the format permits. The escape ends
    // before the S, as that is no hexadecimal digit.
    streams.emplace_back(u"\x05SummaryInformation", PatternBytes(200, 1003));
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        // Both levels are missing at this point, so one call must create "Empty" and "Storage". A
        // storage without any stream must also survive the commit.
        ASSERT_TRUE(file->MakeStorage(u"Empty/Storage"));
        for (const auto& [name, data] : streams) ASSERT_TRUE(file->WriteStream(name, data));
        ASSERT_TRUE(file->Commit());
    }
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    for (const auto& [name, data] : streams) {
        EXPECT_EQ(ReadOrFail(*file, name), data) << std::string(name.begin(), name.end());
    }
    EXPECT_EQ(NamesIn(*file, u"A"), (std::vector<std::u16string>{u"B", u"Leaf"}));
    EXPECT_EQ(NamesIn(*file, u"Empty"), (std::vector<std::u16string>{u"Storage"}));
    // The three beside the numbered streams are "A", "Empty" and the summary stream; what lies
    // deeper, such as "A/Leaf", does not count for the root.
    EXPECT_EQ(NamesIn(*file).size(), 300u + 3u);
}

// The format sorts siblings by name length first and then by upper-cased characters. Comparing
// plain character codes would put "B" (66) before "a" (97), and sorting alphabetically would put
// "AAA" ahead of "B". Lookup in the directory tree depends on this same order.
TEST(CompoundFile, ListsElementsShorterNamesFirstThenIgnoringCase) {
    testing_support::TempFolder folder;
    auto file = CreateOrFail(folder / "order.uxp");
    ASSERT_TRUE(file);
    for (const char16_t* name : {u"bb", u"AAA", u"B", u"a", u"Ab", u"aC"}) {
        ASSERT_TRUE(file->WriteStream(name, Bytes{1}));
    }
    EXPECT_EQ(NamesIn(*file), (std::vector<std::u16string>{u"a", u"B", u"Ab", u"aC", u"bb", u"AAA"}));
}

TEST(CompoundFile, NamesCompareIgnoringCaseAndKeepTheirFirstSpelling) {
    testing_support::TempFolder folder;
    const auto path = folder / "case.uxp";
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"Ux", Bytes{1, 2}));
        // Replaces the content but not the stored spelling, so after reopening the name is still
        // "Ux" while the content is the single byte 3.
        ASSERT_TRUE(file->WriteStream(u"UX", Bytes{3}));  // the same stream
        // With false as the second argument an existing name is an error and is not opened or
        // replaced; the clash is found even though this spelling differs from "Ux".
        auto clash = file->Root()->CreateStream(u"ux", false);
        ASSERT_FALSE(clash);
        EXPECT_EQ(clash.error().code, Errc::FileAlreadyExists);
        // Case folding has to reach beyond ASCII: this path uses an accented Latin and a Cyrillic
        // name, and the read after reopening asks for both in capitals.
        ASSERT_TRUE(file->WriteStream(u"\u00e9t\u00e9/\u0434\u043e\u043c", Bytes{4}));
        ASSERT_TRUE(file->Commit());
    }
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(NamesIn(*file), (std::vector<std::u16string>{u"Ux", u"\u00e9t\u00e9"}));
    EXPECT_EQ(ReadOrFail(*file, u"ux"), Bytes{3});
    EXPECT_EQ(ReadOrFail(*file, u"\u00c9T\u00c9/\u0414\u041e\u041c"), Bytes{4});
}

TEST(CompoundFile, RefusesNamesTheFormatCannotHold) {
    testing_support::TempFolder folder;
    auto file = CreateOrFail(folder / "names.uxp");
    ASSERT_TRUE(file);
    // A directory entry holds 64 bytes of name, which is 32 UTF-16 units including the terminating
    // zero. That leaves 31 usable units, so 32 is the shortest name that is too long.
    const std::u16string tooLong(32, u'x');
    for (const std::u16string& name : {std::u16string(), tooLong, std::u16string(u"a/b"), std::u16string(u"a\\b"),
                                       std::u16string(u"a:b"), std::u16string(u"a!b")}) {
        // Goes through the root storage and not through a path, so the slash in "a/b" counts as
        // part of the name and is refused instead of being taken as a separator.
        auto stream = file->Root()->CreateStream(name, true);
        ASSERT_FALSE(stream) << std::string(name.begin(), name.end());
        EXPECT_EQ(stream.error().code, Errc::InvalidName);
    }
    // The longest name that fits, to show that the limit is not drawn one unit too early.
    EXPECT_TRUE(file->Root()->CreateStream(std::u16string(31, u'x'), false));
    // Splitting at slashes leaves an empty part in the middle, at the end or at the start, and an
    // empty name is as invalid in a path as it is alone.
    for (const char16_t* path : {u"A//B", u"A/", u"/A"}) {
        EXPECT_EQ(file->WriteStream(path, Bytes{}).error().code, Errc::InvalidName);
    }
}

// ---- changing an opened file -------------------------------------------------------------------

TEST(CompoundFile, StreamsNotReadBeforeACommitSurviveIt) {
    testing_support::TempFolder folder;
    const auto path = folder / "lazy.uxp";
    // 50,000 bytes live in regular sectors and the 300 bytes below in the mini stream, so a commit
    // has to carry over untouched content of both kinds.
    const Bytes big = PatternBytes(50000, 1);
    const Bytes small = PatternBytes(300, 2);
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"Big", big));
        ASSERT_TRUE(file->WriteStream(u"S/Small", small));
        ASSERT_TRUE(file->WriteStream(u"Changed", Bytes{1}));
        ASSERT_TRUE(file->Commit());
    }
    {
        // Two commits in a row: the second copies the untouched streams from the file the first
        // one wrote.
        auto file = OpenOrFail(path, OpenMode::ReadWrite);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"Changed", Bytes{2, 2}));
        ASSERT_TRUE(file->Commit());
        // Grows from 2 to 6000 bytes and so leaves the mini stream, which changes the layout
        // around the untouched streams in the second commit.
        ASSERT_TRUE(file->WriteStream(u"Changed", PatternBytes(6000, 3)));
        ASSERT_TRUE(file->Commit());
        // Read through the object that made both commits: it must look in the newly written file
        // and not at positions remembered from the one it opened.
        EXPECT_EQ(ReadOrFail(*file, u"Big"), big);
    }
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadOrFail(*file, u"Big"), big);
    EXPECT_EQ(ReadOrFail(*file, u"S/Small"), small);
    EXPECT_EQ(ReadOrFail(*file, u"Changed"), PatternBytes(6000, 3));
}

// A whole stream reads alike wherever its bytes are: on disk, borrowed from the caller (also once
// a commit wrote them to the file and the caller's copy changed), or in memory after a write.
TEST(CompoundFile, WholeStreamReadsFindTheBytesWhereverTheyAre) {
    testing_support::TempFolder folder;
    const auto path = folder / "where.uxp";
    const Bytes stored = PatternBytes(5000, 1);
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"S", stored));
        ASSERT_TRUE(file->Commit());
    }
    auto file = OpenOrFail(path, OpenMode::ReadWrite);
    ASSERT_TRUE(file);
    auto stream = file->FindStream(u"S");
    ASSERT_TRUE(stream);
    // ReadAllInto wants a buffer of exactly the stream's size, so the size is asked anew on each
    // call; it drops from 5000 to 700 bytes once content is borrowed.
    const auto readAll = [&] {
        Bytes out((*stream)->Size());
        const Status read = (*stream)->ReadAllInto(out);
        EXPECT_TRUE(read) << (read ? "" : read.error().message);
        return out;
    };
    EXPECT_EQ(readAll(), stored);
    const Bytes given = PatternBytes(700, 2);
    Bytes borrowed = given;
    // From here until the commit the stream's content is the caller's buffer, which therefore has
    // to stay alive and unchanged for that time.
    ASSERT_TRUE((*stream)->BorrowContent(borrowed));
    EXPECT_EQ(readAll(), given);
    ASSERT_TRUE(file->Commit());
    // Wiping the buffer exposes a stream that still reads from it after the commit: it would
    // return zeros instead of the given pattern.
    std::fill(borrowed.begin(), borrowed.end(), 0);
    EXPECT_EQ(readAll(), given);
    // Changing one byte must keep the other 699, so content that so far lay only in the file has
    // to be brought together with the change.
    ASSERT_TRUE((*stream)->Write(0, Bytes{9}));
    Bytes changed = given;
    changed[0] = 9;
    EXPECT_EQ(readAll(), changed);
    // Three bytes against a stream of 700: a buffer of the wrong size is refused, not partly
    // filled.
    Bytes wrongSize(3);
    const Status refused = (*stream)->ReadAllInto(wrongSize);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, Errc::InvalidParameter);
}

// A stream taken piece by piece gives the bytes of every stretch asked for, from the file or from
// memory once changed, in regular sectors and in the mini stream alike.
TEST(CompoundFile, PieceReadsGiveTheBytesOfEveryStretch) {
    testing_support::TempFolder folder;
    const auto path = folder / "pieces.uxp";
    const Bytes large = PatternBytes(9000, 3), small = PatternBytes(300, 4);
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"L", large));
        ASSERT_TRUE(file->WriteStream(u"S", small));
        ASSERT_TRUE(file->Commit());
    }
    auto file = OpenOrFail(path, OpenMode::ReadWrite);
    ASSERT_TRUE(file);
    // Finds the stream and asks for a new piece reader on every call, so a call made after a write
    // sees the current content. An ASSERT in here leaves only the lambda; the test goes on with
    // the next call.
    const auto expectPieces = [&](const char16_t* name, const Bytes& stored) {
        auto stream = file->FindStream(name);
        ASSERT_TRUE(stream);
        auto read = (*stream)->ReadInPieces();
        ASSERT_TRUE(read);
        const size_t size = stored.size();
        // For the 9000-byte stream the stretches are 0 to 9000, 1 to 4501, 3000 to 7500 and the
        // last 3 bytes. They start and end inside sectors, and for the 300-byte stream inside mini
        // sectors, so the offset within the first one has to be respected.
        for (const auto& [offset, length] :
             {std::pair<size_t, size_t>{0, size}, {1, size / 2}, {size / 3, size / 2}, {size - 3, 3}}) {
            Bytes out(length);
            ASSERT_TRUE((*read)(offset, out)) << offset;
            EXPECT_TRUE(std::equal(out.begin(), out.end(), stored.begin() + static_cast<std::ptrdiff_t>(offset)))
                << offset;
        }
        // One byte of this stretch exists and one does not. A piece read is all or nothing here,
        // unlike Read, which returns a short count at the end of a stream.
        Bytes past(2);
        EXPECT_FALSE((*read)(size - 1, past));
    };
    expectPieces(u"L", large);
    expectPieces(u"S", small);
    auto changed = file->FindStream(u"L");
    ASSERT_TRUE(changed);
    // Moves the stream to its changed state without a commit, so the last call checks piece reads
    // of content that is not yet in the file.
    ASSERT_TRUE((*changed)->Write(0, Bytes{9}));
    Bytes edited = large;
    edited[0] = 9;
    expectPieces(u"L", edited);
}

TEST(CompoundFile, PositionedWritesGrowAndShrinkAcrossTheMiniStreamCutoff) {
    testing_support::TempFolder folder;
    const auto path = folder / "positioned.uxp";
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        auto stream = file->Root()->CreateStream(u"UX", false);
        ASSERT_TRUE(stream);
        ASSERT_TRUE((*stream)->Write(5000, Bytes{9, 9}));  // beyond the end: a gap of zeros
        EXPECT_EQ((*stream)->Size(), 5002u);
        // The 0xFF filling shows which bytes Read leaves alone.
        Bytes out(10, 0xFF);
        // The stream ends at 5002, so from 4995 only 7 of the 10 bytes exist: five zeros from the
        // gap, then the two nines. The last three places of the buffer keep their 0xFF.
        auto got = (*stream)->Read(4995, out);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, 7u);
        EXPECT_EQ(out, (Bytes{0, 0, 0, 0, 0, 9, 9, 0xFF, 0xFF, 0xFF}));
        // Reading from beyond the end succeeds with a count of zero and is not an error.
        EXPECT_EQ(*(*stream)->Read(6000, out), 0u);
        ASSERT_TRUE(file->Commit());
        // The handle stays usable after a commit. Going from 5002 to 3 bytes moves the content
        // from regular sectors to a single mini sector, and what remains are the first zeros of
        // the gap.
        ASSERT_TRUE((*stream)->Resize(3));  // back into the mini stream
        ASSERT_TRUE(file->Commit());
    }
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadOrFail(*file, u"UX"), (Bytes{0, 0, 0}));
}

TEST(CompoundFile, RemovedElementsAreGoneAndTheirHoldersSeeThemReverted) {
    testing_support::TempFolder folder;
    const auto path = folder / "remove.uxp";
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"Keep", Bytes{1}));
        ASSERT_TRUE(file->WriteStream(u"Gone", Bytes{2}));
        ASSERT_TRUE(file->WriteStream(u"Dir/Inner", Bytes{3}));
        // Taken before the removal, to see what a holder experiences when the storage around its
        // stream disappears.
        auto inner = file->FindStream(u"Dir/Inner");
        ASSERT_TRUE(inner);
        ASSERT_TRUE(file->Remove(u"Gone"));
        // Removes "Dir" in spite of the different case, together with the stream inside it. The
        // handle to that stream then fails with Reverted rather than reading removed content.
        ASSERT_TRUE(file->Remove(u"DIR"));
        Bytes out(1);
        EXPECT_EQ((*inner)->Read(0, out).error().code, Errc::Reverted);
        EXPECT_EQ(file->Remove(u"Gone").error().code, Errc::FileNotFound);
        ASSERT_TRUE(file->Commit());
    }
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(NamesIn(*file), (std::vector<std::u16string>{u"Keep"}));
}

TEST(CompoundFile, RenameKeepsContentAndRefusesATakenName) {
    testing_support::TempFolder folder;
    const auto path = folder / "rename.uxp";
    {
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"Old", Bytes{1, 2, 3}));
        ASSERT_TRUE(file->WriteStream(u"Other", Bytes{4}));
        // "OTHER" is taken because "Other" differs only in case. The refused rename must leave
        // "Old" in place, since the later rename starts from it.
        EXPECT_EQ(file->Root()->Rename(u"Old", u"OTHER").error().code, Errc::FileAlreadyExists);
        EXPECT_EQ(file->Root()->Rename(u"Missing", u"X").error().code, Errc::FileNotFound);
        ASSERT_TRUE(file->Root()->Rename(u"Old", u"New"));
        // Old and new name are equal when case is ignored, so the check for a taken name must not
        // count the element being renamed as a clash with itself.
        ASSERT_TRUE(file->Root()->Rename(u"New", u"NEW"));  // a change of case only
        ASSERT_TRUE(file->Commit());
    }
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(NamesIn(*file), (std::vector<std::u16string>{u"NEW", u"Other"}));
    EXPECT_EQ(ReadOrFail(*file, u"new"), (Bytes{1, 2, 3}));
}

TEST(CompoundFile, RevertDropsChangesSinceTheLastCommit) {
    testing_support::TempFolder folder;
    const auto path = folder / "revert.uxp";
    auto file = CreateOrFail(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->WriteStream(u"UX", Bytes{1}));
    ASSERT_TRUE(file->Commit());
    auto stream = file->FindStream(u"UX");
    ASSERT_TRUE(stream);
    // This change and the new stream below are both uncommitted, so the revert has to restore old
    // content as well as drop an added element.
    ASSERT_TRUE((*stream)->Write(0, Bytes{2, 2}));
    ASSERT_TRUE(file->WriteStream(u"New", Bytes{3}));
    ASSERT_TRUE(file->Revert());
    EXPECT_FALSE(file->IsModified());
    // A revert cuts off handles obtained before it; a caller has to find the stream again, as the
    // next read by path does.
    EXPECT_EQ((*stream)->Write(0, Bytes{4}).error().code, Errc::Reverted);
    EXPECT_EQ(ReadOrFail(*file, u"UX"), Bytes{1});
    EXPECT_EQ(NamesIn(*file), (std::vector<std::u16string>{u"UX"}));
}

TEST(CompoundFile, DestroyingWithoutCommitKeepsTheFileAsCommitted) {
    testing_support::TempFolder folder;
    const auto path = folder / "nocommit.uxp";
    {
        // The object goes away at the end of this block with its write still pending. The
        // destructor must not commit, so only the empty file that Create wrote remains.
        auto file = CreateOrFail(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"UX", Bytes{1}));
    }
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    EXPECT_TRUE(NamesIn(*file).empty()) << "Create writes an empty file at once";
}

TEST(CompoundFile, ReadOnlyOpeningRefusesChanges) {
    testing_support::TempFolder folder;
    const auto path = folder / "readonly.uxp";
    // The returned pointer is a temporary and dies at the end of this statement, so the file is
    // closed before it is opened again.
    ASSERT_TRUE(CreateOrFail(path));
    auto file = OpenOrFail(path, OpenMode::ReadOnly);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->WriteStream(u"UX", Bytes{1}).error().code, Errc::AccessDenied);
    EXPECT_EQ(file->MakeStorage(u"S").error().code, Errc::AccessDenied);
    // Refused although nothing is pending, as the two changes before it were refused as well.
    EXPECT_EQ(file->Commit().error().code, Errc::AccessDenied);
}

// ---- creating and opening ----------------------------------------------------------------------

TEST(CompoundFile, CreateReplacesAnExistingFileUnlessToldNotTo) {
    testing_support::TempFolder folder;
    const auto path = folder / "existing.uxp";
    // Four bytes that are no compound file: replacing depends only on whether the path exists, not
    // on what the file holds.
    storage_test::WriteWholeFile(path, Bytes{'t', 'e', 'x', 't'});
    auto refused = CompoundFile::Create(path, CreateMode::FailIfExists);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, Errc::FileAlreadyExists);
    EXPECT_EQ(storage_test::ReadWholeFile(path).size(), 4u);

    ASSERT_TRUE(CreateOrFail(path));
    auto file = OpenOrFail(path);
    ASSERT_TRUE(file);
    // Three sectors of 512 bytes make 1536. With no streams there is neither a mini FAT nor a mini
    // stream to store.
    EXPECT_EQ(std::filesystem::file_size(path), 1536u) << "header, one FAT and one directory sector";
}

TEST(CompoundFile, OpeningWhatIsNotAnIntactCompoundFileFailsWithItsReason) {
    testing_support::TempFolder folder;
    // At 2000 bytes the text is longer than a 512-byte header, so it must be refused for its
    // content; the empty file below is refused for its length.
    storage_test::WriteWholeFile(folder / "text.uxp", Bytes(2000, 'x'));
    storage_test::WriteWholeFile(folder / "empty.uxp", Bytes{});
    std::filesystem::create_directory(folder / "folder.uxp");
    struct Case {
        std::filesystem::path path;
        Errc expected;
    };
    // A missing file and a missing folder give different codes, so a caller can tell a wrong name
    // from a wrong location. A folder at the path exists but cannot be opened as a file, which
    // counts as denied access.
    for (const Case& c :
         {Case{folder / "missing.uxp", Errc::FileNotFound},
          Case{folder / "no-such-folder" / "x.uxp", Errc::PathNotFound}, Case{folder / "text.uxp", Errc::InvalidHeader},
          Case{folder / "empty.uxp", Errc::InvalidHeader}, Case{folder / "folder.uxp", Errc::AccessDenied}}) {
        auto file = CompoundFile::Open(c.path, OpenMode::ReadOnly);
        ASSERT_FALSE(file) << c.path;
        EXPECT_EQ(file.error().code, c.expected) << c.path << ": " << file.error().message;
        EXPECT_FALSE(file.error().message.empty());
    }
    auto created = CompoundFile::Create(folder / "no-such-folder" / "x.uxp");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().code, Errc::PathNotFound);
}

TEST(CompoundFile, SavingThroughASymbolicLinkUpdatesItsTarget) {
    testing_support::TempFolder folder;
    const auto target = folder / "target.uxp";
    const auto link = folder / "link.uxp";
    ASSERT_TRUE(CreateOrFail(target));
    // A save that put a new file at the path it was given would replace the link itself. The link
    // check below would then fail, and the target would keep its old content.
    std::filesystem::create_symlink(target, link);
    {
        auto file = OpenOrFail(link, OpenMode::ReadWrite);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"UX", Bytes{5}));
        ASSERT_TRUE(file->Commit());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    auto file = OpenOrFail(target);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadOrFail(*file, u"UX"), Bytes{5});
}

TEST(CompoundFile, SavingKeepsTheFilePermissions) {
    testing_support::TempFolder folder;
    const auto path = folder / "mode.uxp";
    ASSERT_TRUE(CreateOrFail(path));
    // 0640 differs from the 0644 a new file gets under the common umask of 022, so a save that
    // creates a new file without copying the mode is noticed.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    {
        auto file = OpenOrFail(path, OpenMode::ReadWrite);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"UX", Bytes{5}));
        ASSERT_TRUE(file->Commit());
    }
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the nine permission
    // bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "no temporary file left behind";
}

// The project save writes its file in one step; what it stores must be what a create, a stream
// write and a commit store, but for the root's time of change.
TEST(CompoundFile, WholeFileWriteStoresWhatCreateAndCommitStore) {
    testing_support::TempFolder folder;
    const Bytes small = PatternBytes(100, 1);
    const Bytes large = PatternBytes(70000, 2);
    {
        auto file = CreateOrFail(folder / "committed.uxp");
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteStream(u"UX", small));
        ASSERT_TRUE(file->WriteStream(u"Big", large));
        ASSERT_TRUE(file->Commit());
    }
    // Puts a short foreign file at the destination first, so the write also has to replace
    // existing content of another length.
    storage_test::WriteWholeFile(folder / "whole.uxp", Bytes(3, 7));
    // Same streams in the same order as the writes above, since the files are compared byte by
    // byte.
    const NamedStream streams[] = {{u"UX", small}, {u"Big", large}};
    ASSERT_TRUE(WriteWholeCompoundFile(folder / "whole.uxp", streams));
    Bytes committed = storage_test::ReadWholeFile(folder / "committed.uxp");
    Bytes whole = storage_test::ReadWholeFile(folder / "whole.uxp");
    ASSERT_EQ(committed.size(), whole.size());
    // A directory entry keeps its creation and modification times as two 8-byte values from offset
    // 100. Clearing these 16 bytes of the root in both files removes the one difference allowed.
    const std::size_t rootTimes = storage_test::DirectoryEntryOffset(committed, 0) + 100;
    std::fill_n(committed.begin() + rootTimes, 16, 0);
    std::fill_n(whole.begin() + rootTimes, 16, 0);
    EXPECT_EQ(committed, whole);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(CompoundFile, WholeFileWriteRefusedLeavesTheFile) {
    testing_support::TempFolder folder;
    const auto path = folder / "kept.uxp";
    // These 600 bytes are no compound file, so equality afterwards means that nothing was written
    // at all.
    const Bytes before = PatternBytes(600, 3);
    storage_test::WriteWholeFile(path, before);
    const Bytes content = PatternBytes(10, 4);
    struct Case {
        const char* what;
        std::vector<NamedStream> streams;
        mode_t mode;
        Errc expected;
    };
    // On POSIX systems replacing a file by renaming needs write access to the folder and not to
    // the file, so mode 0444 alone would not stop such a save. The last case shows that two
    // streams clash even when their names differ only in case.
    const Case cases[] = {
        {"read-only file", {{u"UX", content}}, 0444, Errc::AccessDenied},
        {"invalid stream name", {{u"no/such:name", content}}, 0644, Errc::InvalidName},
        {"a name twice", {{u"UX", content}, {u"ux", content}}, 0644, Errc::FileAlreadyExists},
    };
    for (const Case& c : cases) {
        // Set in every round, because the first case leaves the file read-only and the others
        // would then fail for that reason.
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const Status written = WriteWholeCompoundFile(path, c.streams);
        ASSERT_FALSE(written) << c.what;
        EXPECT_EQ(written.error().code, c.expected) << c.what << ": " << written.error().message;
        EXPECT_NE(written.error().message.find("kept.uxp"), std::string::npos) << written.error().message;
        EXPECT_EQ(storage_test::ReadWholeFile(path), before) << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << c.what;
    }
}

// ---- streamed whole-file writes -----------------------------------------------------------------

// Writes `bytes` through the stream in pieces of `piece` bytes; with `patchFront`, writes the
// first 8 bytes as zeros first and puts them back after a seek, as a writer patching a count does.
bool FillInPieces(IStream* stream, const Bytes& bytes, std::size_t piece, bool patchFront) {
    // At most the whole stream, so content shorter than 8 bytes is not made longer by the
    // placeholder.
    const Bytes zeros(std::min<std::size_t>(8, bytes.size()), 0);
    if (patchFront && FAILED(stream->Write(zeros.data(), static_cast<ULONG>(zeros.size()), nullptr))) return false;
    // Starts behind the placeholder if there is one. With 100 bytes in pieces of 7 that leaves 92
    // bytes: 13 full pieces and a last one of 1 byte.
    for (std::size_t at = patchFront ? zeros.size() : 0; at < bytes.size(); at += piece) {
        const auto count = static_cast<ULONG>(std::min(piece, bytes.size() - at));
        if (FAILED(stream->Write(bytes.data() + at, count, nullptr))) return false;
    }
    if (!patchFront) return true;
    LARGE_INTEGER front{};
    // Seeking back to the start overwrites the placeholder in place. The stream's length must stay
    // at its highest point and not shrink to the position after this short write.
    return SUCCEEDED(stream->Seek(front, STREAM_SEEK_SET, nullptr)) &&
           SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(zeros.size()), nullptr));
}

TEST(CompoundFile, StreamedWriteReadsBackAtEverySize) {
    struct Case {
        std::size_t size;
        std::size_t piece;
        bool patchFront;
    };
    // Around the mini stream cutoff, past the writer's buffer, and past the 109 FAT sectors the
    // header lists (extra DIFAT sectors).
    const Case cases[] = {
        {0, 1, false},     {100, 7, true},           {4095, 4095, false},      {4096, 1000, true},
        {5000, 10, false}, {300'000, 300'000, true}, {700'001, 65'536, false}, {7'300'000, 1 << 20, true}};
    testing_support::TempFolder folder;
    const auto path = folder / "streamed.uxp";
    for (const Case& c : cases) {
        const Bytes bytes = PatternBytes(c.size, static_cast<std::uint32_t>(c.size));
        storage_test::WriteWholeFile(path, Bytes(3, 7));
        // The callback fills the stream it is given and reports success or failure by its result.
        // The path already holds 3 bytes, so each round replaces a file.
        const Status written = WriteStreamedCompoundFile(
            path, u"UX", [&](IStream* stream) { return FillInPieces(stream, bytes, c.piece, c.patchFront); });
        ASSERT_TRUE(written) << c.size << ": " << written.error().message;
        const auto file = OpenOrFail(path);
        ASSERT_NE(file, nullptr) << c.size;
        EXPECT_TRUE(ReadOrFail(*file, u"UX") == bytes) << c.size;
        EXPECT_EQ(NamesIn(*file), std::vector<std::u16string>{u"UX"}) << c.size;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// Below the mini stream cutoff the stream goes into the mini stream, as a whole-file write puts it.
TEST(CompoundFile, SmallStreamedWriteIsTheWholeFileWrite) {
    testing_support::TempFolder folder;
    // Half the cutoff of 4096, sent below in six pieces of 300 bytes and one of 200; how the
    // content was cut up must leave no trace in the file.
    const Bytes bytes = PatternBytes(2000, 5);
    const NamedStream streams[] = {{u"UX", bytes}};
    ASSERT_TRUE(WriteWholeCompoundFile(folder / "whole.uxp", streams));
    ASSERT_TRUE(WriteStreamedCompoundFile(folder / "streamed.uxp", u"UX",
                                          [&](IStream* stream) { return FillInPieces(stream, bytes, 300, false); }));
    Bytes whole = storage_test::ReadWholeFile(folder / "whole.uxp");
    Bytes streamed = storage_test::ReadWholeFile(folder / "streamed.uxp");
    ASSERT_EQ(whole.size(), streamed.size());
    const std::size_t rootTimes = storage_test::DirectoryEntryOffset(whole, 0) + 100;
    std::fill_n(whole.begin() + rootTimes, 16, 0);
    std::fill_n(streamed.begin() + rootTimes, 16, 0);
    EXPECT_EQ(whole, streamed);
}

TEST(CompoundFile, StreamedWriteRefusedLeavesTheFile) {
    testing_support::TempFolder folder;
    const auto path = folder / "kept.uxp";
    const Bytes before = PatternBytes(600, 3);
    storage_test::WriteWholeFile(path, before);
    const Bytes content = PatternBytes(20000, 4);
    struct Case {
        const char* what;
        std::u16string name;
        // What the callback reports once it has written the full content; false stands for a
        // writer that fails at the end.
        bool fills;
        mode_t mode;
        Errc expected;
    };
    const Case cases[] = {
        {"read-only file", u"UX", true, 0444, Errc::AccessDenied},
        {"invalid stream name", u"no/such:name", true, 0644, Errc::InvalidName},
        {"the writer gives up", u"UX", false, 0644, Errc::WriteFault},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        // FillInPieces comes first in the condition, so with fills set to false all 20,000 bytes
        // have already been handed over when the failure is reported. Giving up that late must
        // still leave the old file untouched.
        const Status written = WriteStreamedCompoundFile(
            path, c.name, [&](IStream* stream) { return FillInPieces(stream, content, 4096, false) && c.fills; });
        ASSERT_FALSE(written) << c.what;
        EXPECT_EQ(written.error().code, c.expected) << c.what << ": " << written.error().message;
        EXPECT_NE(written.error().message.find("kept.uxp"), std::string::npos) << written.error().message;
        EXPECT_EQ(storage_test::ReadWholeFile(path), before) << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << c.what;
    }
}

}  // namespace
}  // namespace storage
