// The archive, the parameter lists, the records and a block, at the level of their bytes: hand-
// worked byte counts and prefixes, and what each class does to its own arrays when it stores.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>

#include "app/technics/records/Archive.h"
#include "app/technics/records/OutputRecordList.h"
#include "tests/support/TempFolder.h"

namespace technics {
namespace {

// The archive is closed before its bytes are taken, so the string covers the whole of what the
// callback wrote. The callback may also change the record it stores, which some tests look at
// afterwards.
std::string Stored(const std::function<void(Archive&)>& write) {
    auto archive = Archive::StoreInMemory();
    write(*archive);
    archive->Close();
    return archive->StoredBytes();
}

// The span only views the string, so a caller must keep the bytes alive while it reads. A
// temporary lasts until the end of the full expression, which is enough for calls such as
// Read(*Loading(Stored(...)), 10001).
std::unique_ptr<Archive> Loading(const std::string& bytes) {
    return Archive::LoadFrom(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Copies the value's memory as it is, so the expected bytes are little-endian only on a
// little-endian machine. The template argument sets the width and is written out for that reason:
// Raw<std::int16_t>(2) gives two bytes where a plain int would give four.
template <class T>
std::string Raw(T value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// ---------------------------------------------------------------------------------------- archive

TEST(OutputArchive, StringLengthsTakeOneThreeOrSevenBytesOfPrefix) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // A length up to 254 is its own byte. From 255 on, an FF byte comes first and 16 bits follow;
    // from 65534 on, FF FF FF comes first and 32 bits follow, so 70000 = 0x00011170 ends in 70 11
    // 01 00. Prefixes holding zero bytes are built with an explicit size, since a plain literal
    // would end at the first zero.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {65533, "\xFF\xFD\xFF"},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        const std::string bytes = Stored([&](Archive& out) { out.WriteString(text); });
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Loading(bytes)->ReadString(), text) << c.length;
    }
}

TEST(OutputArchive, NumbersAreRawLittleEndianWithoutGaps) {
    const std::string bytes = Stored([](Archive& out) {
        out.WriteInt16(-10000);
        out.WriteInt32(0x01020304);
        out.WriteDouble(1.0);
    });
    // -10000 is 0xD8F0 and is stored as F0 D8. The double 1.0 is six zero bytes, then F0 3F.
    // Together 2 + 4 + 8 = 14 bytes, with no padding to align the wider values.
    EXPECT_EQ(bytes, std::string("\xF0\xD8\x04\x03\x02\x01\x00\x00\x00\x00\x00\x00\xF0\x3F", 14));
    const auto in = Loading(bytes);
    EXPECT_EQ(in->ReadInt16(), -10000);
    EXPECT_EQ(in->ReadInt32(), 0x01020304);
    EXPECT_EQ(in->ReadDouble(), 1.0);
    EXPECT_EQ(in->BytesLeft(), 0u);
}

TEST(OutputArchive, DamageThrowsByKindAndNeverAllocatesFromACount) {
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(Archive&)> read;
        ArchiveError::Kind kind;
    };
    // The oversized string announces 0xFFFFFFFF characters with three bytes left. The count case
    // announces 3 items of at least 8 bytes, 24 in all, with 23 left. Both must be refused by
    // comparing with the bytes left, before any memory is taken for them.
    const Case cases[] = {
        {"short number", "\x01", [](Archive& in) { in.ReadInt16(); }, ArchiveError::Kind::ShortRead},
        {"string longer than the bytes left", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7) + "abc",
         [](Archive& in) { in.ReadString(); }, ArchiveError::Kind::Oversized},
        {"count beyond the bytes left", Raw<std::int32_t>(3) + std::string(23, 'x'),
         [](Archive& in) { in.ReadCount(8); }, ArchiveError::Kind::Oversized},
        {"negative count", Raw<std::int32_t>(-1), [](Archive& in) { in.ReadCount(1); }, ArchiveError::Kind::Oversized},
        {"skip beyond the end", "abc", [](Archive& in) { in.Skip(4); }, ArchiveError::Kind::ShortRead},
        {"store into a load archive", "", [](Archive& in) { in.WriteInt32(1); }, ArchiveError::Kind::WrongDirection},
    };
    for (const Case& c : cases) {
        const auto in = Loading(c.bytes);
        try {
            c.read(*in);
            // Reached only when the read did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
        }
    }
    // The counterpart of the refused count: with exactly 24 bytes left, 3 items of 8 fit and the
    // count is returned.
    EXPECT_EQ(Loading(Raw<std::int32_t>(3) + std::string(24, 'x'))->ReadCount(8), 3u);
}

TEST(OutputArchive, AFileArchiveBuffersPastItsBufferBothWays) {
    const testing_support::TempFolder folder;
    const auto file = folder / "values.G00";
    constexpr int kValues = 100000;  // 800 KB, many times the buffer
    {
        auto out = Archive::OpenFile(file, Archive::Mode::Store);
        ASSERT_TRUE(out);
        // With its 7-byte prefix the string ends at offset 70007, so the doubles start at an odd
        // offset and one can straddle the edge of a buffer.
        out->WriteString(std::string(70000, 'z'));
        for (int i = 0; i < kValues; ++i) out->WriteDouble(i * 0.5);
        out->Close();
    }
    auto in = Archive::OpenFile(file, Archive::Mode::Load);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadString(), std::string(70000, 'z'));
    // Multiples of 0.5 in this range are exact in a double, so plain equality holds. The assertion
    // stops at the first wrong value, as one lost byte would spoil every later one.
    for (int i = 0; i < kValues; ++i) ASSERT_EQ(in->ReadDouble(), i * 0.5) << i;
    EXPECT_EQ(in->BytesLeft(), 0u);
    EXPECT_THROW(in->ReadInt16(), ArchiveError);
    std::filesystem::remove(file);
    // A file that cannot be opened gives a null archive and not an exception, so callers must
    // check the pointer.
    EXPECT_FALSE(Archive::OpenFile(file, Archive::Mode::Load));
    EXPECT_FALSE(Archive::OpenFile("", Archive::Mode::Store));
}

// ------------------------------------------------------------------------------------ parameters

TEST(OutputParamList, SetParamUpperCasesAllThreeAndReplacesTheFirstEqualPair) {
    ParamList list;
    list.SetParam("techpath_laser", "uplen", "one");
    list.SetParam("TECHPATH_LASER", "UPLEN", "Two");
    list.SetParam("techpath_laser", "other", "x");
    // The second call names the same pair in another case, so it replaces the first value in
    // place; only "other" adds a triple.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Triples()[0].section, "TECHPATH_LASER");
    EXPECT_EQ(list.Triples()[0].key, "UPLEN");
    EXPECT_EQ(list.Triples()[0].value, "TWO");
    // Letters outside ASCII are kept byte for byte.
    list.SetParam("激光", "ä", "é");
    EXPECT_EQ(list.Triples()[2].section, "激光");
    EXPECT_EQ(list.Triples()[2].key, "ä");
}

TEST(OutputParamList, GetParamOfAMissingPairStoresTheUpperCasedDefaultAndReturnsItAsGiven) {
    ParamList list;
    // The first call returns the default as passed, "no", but stores "NO". The next call finds the
    // stored pair whatever the case of its arguments, and so returns "NO" and adds nothing.
    EXPECT_EQ(list.GetParam("Orvane", "UpLen", "no"), "no");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Triples()[0].section, "ORVANE");
    EXPECT_EQ(list.Triples()[0].value, "NO");
    EXPECT_EQ(list.GetParam("orvane", "uplen", "other"), "NO");
    EXPECT_EQ(list.Count(), 1);
}

TEST(OutputParamList, ReadKeepsWhatIsStoredSoALowerCaseKeyIsNeverFound) {
    ParamList stored;
    stored.SetParam("G", "K", "V");
    std::string bytes = Stored([&](Archive& out) { stored.Write(out); });
    EXPECT_EQ(bytes, Raw<std::int32_t>(1) + "\x01G\x01K\x01V");
    // The count takes bytes 0 to 3, then each string is a length byte and its text: G is at 5, K
    // at 7 and V at 9. Changing byte 7 makes a key that SetParam could not have stored.
    bytes[7] = 'k';
    ParamList list;
    list.SetParam("OLD", "OLD", "OLD");
    // Reading replaces the list, so the OLD triple is gone afterwards.
    list.Read(*Loading(bytes), 10001);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Triples()[0].key, "k");
    // The lookup upper-cases its key to K, which does not equal the stored k. The pair counts as
    // missing and the default is added as a second triple.
    EXPECT_EQ(list.GetParam("G", "k", "default"), "default");
    EXPECT_EQ(list.Count(), 2);
}

// --------------------------------------------------------------------------------------- records

TEST(OutputRecords, TheBaseBlockIsTheParamsAnd44BytesAndReadsPastAnyReservedCount) {
    OutputRecord record;
    record.pointIndex = 9;
    const std::string bytes = Stored([&](Archive& out) { record.Write(out); });
    ASSERT_EQ(bytes.size(), 4u + 44u);
    // The 4 bytes in front are the count of the empty parameter list. Then come the point index, a
    // zero and the reserved count 4, 12 bytes in all, and 4 reserved values of 8 bytes: 12 + 32 =
    // 44.
    EXPECT_EQ(bytes.substr(4, 12), Raw<std::int32_t>(9) + Raw<std::int32_t>(0) + Raw<std::int32_t>(4));
    EXPECT_EQ(bytes.substr(16), std::string(32, '\0'));

    // Another writer's base block with seven reserved values: 56 bytes passed over.
    const std::string seven = Raw<std::int32_t>(0) + Raw<std::int32_t>(3) + Raw<std::int32_t>(77) +
                              Raw<std::int32_t>(7) + std::string(56, '\x55') + Raw<double>(2.5);
    // The value lies behind the reserved ones, so 2.5 comes out only if the reader skips by the
    // stored count, 7 * 8 = 56. Skipping a fixed 32 bytes would read it from the 0x55 filler.
    OutputValueRecord value;
    const auto in = Loading(seven);
    value.Read(*in, 10001);
    EXPECT_EQ(value.pointIndex, 3);
    EXPECT_EQ(value.value, 2.5);
    EXPECT_EQ(in->BytesLeft(), 0u);
}

TEST(OutputRecords, AssignPointIndexCountsTheFitPointsOfPolylinesOnly) {
    OutputPolylineRecord path;
    path.polyline = std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>(5));
    // The record keeps the index passed in and returns the next free one: five points from 10 take
    // 10 to 14, so the next record starts at 15. Records without points, or without a polyline,
    // return the index unchanged.
    EXPECT_EQ(path.AssignPointIndex(10), 15);
    EXPECT_EQ(path.pointIndex, 10);
    OutputPolyline3dRecord path3d;
    path3d.polyline = std::make_unique<ge::Polyline3d>(std::vector<ge::Point3d>(2));
    EXPECT_EQ(path3d.AssignPointIndex(10), 12);
    EXPECT_EQ(OutputPolylineRecord().AssignPointIndex(10), 10);
    OutputCommandRecord command;
    EXPECT_EQ(command.AssignPointIndex(10), 10);
    EXPECT_EQ(command.pointIndex, 10);
}

TEST(OutputRecords, StoringMakesThePerVertexValuesMatchThePoints) {
    OutputPolylineRecord path;
    path.polyline = std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    path.vertexValues = {7, 8, 9};
    const std::string withValues = Stored([&](Archive& out) { path.Write(out); });
    // Three values for five points are not padded: the old 7, 8 and 9 are dropped and all five
    // become zero. Write changes the record itself here, not only the bytes.
    EXPECT_EQ(path.vertexValues, std::vector<double>(5, 0.0));
    // Without any values: the same bytes, and no values made.
    path.vertexValues.clear();
    EXPECT_EQ(Stored([&](Archive& out) { path.Write(out); }), withValues);
    EXPECT_TRUE(path.vertexValues.empty());

    OutputPolyline3dRecord path3d;
    path3d.value = 2.5;
    path3d.polyline = std::make_unique<ge::Polyline3d>(std::vector<ge::Point3d>{{1, 2, 3}, {4, 5, 6}});
    path3d.valuesB = {1.0};
    OutputPolyline3dRecord read3d;
    read3d.Read(*Loading(Stored([&](Archive& out) { path3d.Write(out); })), 10001);
    // valuesA was never set and comes back filled with the record's own value, 2.5. valuesB had
    // one value for two points and comes back as zeros.
    EXPECT_EQ(read3d.valuesA, std::vector<double>(2, 2.5));
    EXPECT_EQ(read3d.valuesB, std::vector<double>(2, 0.0));

    OutputVertexListRecord vertices;
    vertices.vertices.resize(3);
    vertices.vertexValues = {1.0};
    const std::string bytes = Stored([&](Archive& out) { vertices.Write(out); });
    // 48 is the base block with its empty parameter list, as counted in the base block test. With
    // three vertices the total is 48 + 8 + 4 + 102 = 162 bytes.
    EXPECT_EQ(bytes.size(), 48u + 8u + 4u + 3u * 34u);
    EXPECT_EQ(vertices.vertexValues, std::vector<double>(3, 0.0));

    // A path without a polyline stores no points, and reads back with an empty one.
    OutputPolylineRecord empty;
    empty.vertexValues = {1.0};
    OutputPolylineRecord readEmpty;
    readEmpty.Read(*Loading(Stored([&](Archive& out) { empty.Write(out); })), 10001);
    ASSERT_TRUE(readEmpty.polyline);
    EXPECT_EQ(readEmpty.polyline->numFitPoints(), 0);
    EXPECT_TRUE(empty.vertexValues.empty());
}

TEST(OutputRecords, SyncVertexValuesGivesEveryFitPointAZero) {
    OutputPolylineRecord path;
    path.vertexValues = {3.0};
    path.SyncVertexValues();
    // Without a polyline there are no points, so the value already there is dropped.
    EXPECT_TRUE(path.vertexValues.empty());
    path.polyline = std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>(4));
    path.SyncVertexValues();
    EXPECT_EQ(path.vertexValues, std::vector<double>(4, 0.0));
}

TEST(OutputRecords, EveryTypeIdMakesItsClassAndNoOtherIdMakesOne) {
    for (const std::int16_t id : {kBareRecord, kValueRecord, kCommandRecord, kCommand2Record, kIntRecord, kPointRecord,
                                  kPolylineRecord, kPolyline3dRecord, kPointListRecord, kVertexListRecord}) {
        const auto record = CreateOutputRecord(id);
        ASSERT_TRUE(record) << id;
        EXPECT_EQ(record->typeId, id);
    }
    // An unknown id gives a null pointer, so whoever reads records must check it before use.
    for (const std::int16_t id : {0, 100, 105, 999, -2}) EXPECT_FALSE(CreateOutputRecord(id)) << id;
    EXPECT_EQ(OutputCommand2Record().code, -1);
}

// ----------------------------------------------------------------------------------------- block

TEST(OutputRecordLists, AnEmptyHeaderListWithOneBare102RecordIs68Bytes) {
    OutputRecordList list;
    list.coordSystemId = 1;
    list.blockKind = OutputRecordList::kPathBlock;
    list.records.push_back(std::make_unique<OutputCommandRecord>());
    const std::string bytes = Stored([&](Archive& out) { list.Write(out); });
    // The block's own fields take 2 + 2 + 4 + 4 = 12 bytes and the record's type id 2 more. The
    // command then takes its 48-byte base and 6 bytes of its own: 14 + 48 + 6 = 68.
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes.substr(0, 14), Raw<std::int16_t>(1) + Raw<std::int16_t>(2) + Raw<std::int32_t>(0) +
                                       Raw<std::int32_t>(1) + Raw<std::int16_t>(102));

    OutputRecordList read;
    read.Read(*Loading(bytes), 10001);
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0]->typeId, kCommandRecord);
    EXPECT_EQ(read.Clear(), 1);
    EXPECT_TRUE(read.records.empty());
}

TEST(OutputRecordLists, TheBlockKindIsSignExtendedOnLoad) {
    const std::string bytes =
        Raw<std::int16_t>(0) + Raw<std::int16_t>(-3) + Raw<std::int32_t>(0) + Raw<std::int32_t>(0);
    OutputRecordList list;
    list.Read(*Loading(bytes), 10001);
    // -3 is stored in 16 bits as 0xFFFD. Widened without its sign it would become 65533.
    EXPECT_EQ(list.blockKind, -3);
}

}  // namespace
}  // namespace technics
